#include "packet/XmlParser.h"

#include <algorithm>

namespace midas::packet {

namespace {

// A construct longer than this (a start tag with huge attributes) is left to expat.
constexpr size_t kMostCut = size_t{1} << 20;

}  // namespace

XmlParser::XmlParser(XmlEvents& events, bool quick) : events_(events), scanner_(events) {
    if (!quick) expat_ = std::make_unique<ExpatReader>(events_);
}

void XmlParser::Feed(const uint8_t* bytes, size_t size) {
    if (expat_) return expat_->Feed(bytes, size, false);
    const auto* data = reinterpret_cast<const char*>(bytes);
    if (!cut_.empty()) {
        // The cut construct is completed from the new piece, then the piece is read in place.
        const size_t had = cut_.size();
        const size_t added = std::min(size, kMostCut);
        cut_.append(data, added);
        const size_t taken = scanner_.Scan(cut_.data(), cut_.size(), false);
        if (!scanner_.GaveUp() && taken < had && added == size) {
            cut_.erase(0, taken);  // still cut: wait for more
            return;
        }
        if (scanner_.GaveUp() || taken < had) {
            // expat is given the bytes in the pieces they came in: where its buffers end can
            // change which fault it names first.
            const std::string old = std::move(cut_);
            cut_ = std::string();
            if (taken >= had) return HandOver(data + (taken - had), size - (taken - had));
            HandOver(old.data() + taken, had - taken);
            return expat_->Feed(bytes, size, false);
        }
        cut_.clear();
        data += taken - had;
        size -= taken - had;
    }
    const size_t taken = scanner_.Scan(data, size, false);
    if (scanner_.GaveUp() || size - taken > kMostCut) return HandOver(data + taken, size - taken);
    cut_.assign(data + taken, size - taken);
}

void XmlParser::Finish() {
    if (!expat_) {
        const size_t taken = scanner_.Scan(cut_.data(), cut_.size(), true);
        if (!scanner_.GaveUp()) return;
        HandOver(cut_.data() + taken, cut_.size() - taken);
        cut_.clear();
    }
    expat_->Feed(nullptr, 0, true);
}

void XmlParser::HandOver(const char* rest, size_t size) {
    expat_ = std::make_unique<ExpatReader>(events_);
    expat_->Resume(scanner_.Where());
    expat_->Feed(reinterpret_cast<const uint8_t*>(rest), size, false);
}

}  // namespace midas::packet
