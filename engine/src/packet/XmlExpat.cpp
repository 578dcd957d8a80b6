#include "packet/XmlExpat.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "store/EngineError.h"

namespace midas::packet {

namespace {

// The parser takes an int's worth at a time; less keeps its buffer small.
constexpr size_t kSlice = size_t{4} << 20;

[[noreturn]] void Bad(const std::string& message) {
    Fail(kBadPacket, "XML packet: " + message);
}

// The parser's memory comes through operator new, as all of the engine's does, so that what a
// read allocates is one account. Each block keeps its size in front, for realloc.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

void* ParserAllocate(size_t size) {
    auto* p = static_cast<unsigned char*>(::operator new(size + kBlockHeader, std::nothrow));
    if (!p) return nullptr;
    std::memcpy(p, &size, sizeof size);
    return p + kBlockHeader;
}

void ParserFree(void* block) {
    if (block) ::operator delete(static_cast<unsigned char*>(block) - kBlockHeader);
}

void* ParserReallocate(void* block, size_t size) {
    if (!block) return ParserAllocate(size);
    size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(block) - kBlockHeader, sizeof old);
    void* grown = ParserAllocate(size);
    if (!grown) return nullptr;
    std::memcpy(grown, block, std::min(old, size));
    ParserFree(block);
    return grown;
}

constexpr XML_Memory_Handling_Suite kParserMemory{ParserAllocate, ParserReallocate, ParserFree};

}  // namespace

// The parser is C: nothing may be thrown through it. A failure stops it and is thrown again once
// it has returned. Events from the bytes of a resumption (before `quiet`) are not passed on.
struct ExpatReader::State {
    explicit State(XmlEvents& e)
        : parser(XML_ParserCreate_MM("UTF-8", &kParserMemory, nullptr)), events(e) {
        if (!parser) throw std::bad_alloc();
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    }
    ~State() { XML_ParserFree(parser); }

    template <typename Fn>
    void Guarded(Fn fn) {
        if (error) return;
        try {
            fn();
        } catch (...) {
            error = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }

    // How many of the bytes at the current event are still the resumption's.
    uint64_t Quiet() {
        if (quiet == 0) return 0;
        const auto at = static_cast<uint64_t>(XML_GetCurrentByteIndex(parser));
        if (at >= quiet) {
            quiet = 0;
            return 0;
        }
        return quiet - at;
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        if (s.Quiet() == 0) s.Guarded([&] { s.events.Start(name, attributes); });
    }
    static void XMLCALL OnEnd(void* data, const XML_Char*) {
        auto& s = *static_cast<State*>(data);
        if (s.Quiet() == 0) s.Guarded([&] { s.events.End(); });
    }
    static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
        auto& s = *static_cast<State*>(data);
        const uint64_t skip = std::min<uint64_t>(s.Quiet(), static_cast<uint64_t>(length));
        if (skip == static_cast<uint64_t>(length)) return;
        s.Guarded([&] { s.events.Text(text + skip, static_cast<size_t>(length) - skip); });
    }
    // A document type could declare entities that grow without bound; the form has none.
    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        auto& s = *static_cast<State*>(data);
        s.Guarded([] { Bad("a document type declaration is not part of the form"); });
    }

    void Parse(const char* data, size_t size, bool last) {
        do {
            const size_t piece = std::min(size, kSlice);
            const bool end = last && piece == size;
            const XML_Status status =
                XML_Parse(parser, data, static_cast<int>(piece), end ? XML_TRUE : XML_FALSE);
            if (error) std::rethrow_exception(error);
            if (status != XML_STATUS_OK)
                Bad(std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                    std::to_string(XML_GetCurrentColumnNumber(parser) + 1));
            data += piece;
            size -= piece;
        } while (size > 0);
    }

    XML_Parser parser;
    XmlEvents& events;
    std::exception_ptr error;
    uint64_t quiet = 0;  // bytes of the resumption
};

ExpatReader::ExpatReader(XmlEvents& events) : state_(std::make_unique<State>(events)) {}

ExpatReader::~ExpatReader() = default;

// The parser is given the open elements as bare start tags and then as many line ends and
// blanks as put it on the same line and column: a root that has ended as an empty element, white
// space inside the innermost element or before the root. The tags fit on the first line: the
// real ones were at least as long.
void ExpatReader::Resume(const XmlResume& at) {
    std::string tags;
    for (const std::string& name : at.open) tags += "<" + name + ">";
    if (at.open.empty() && at.rootClosed) tags = "<a/>";
    uint64_t blanks = at.column;
    if (at.line == 1) blanks -= std::min<uint64_t>(blanks, tags.size());
    state_->quiet = tags.size() + (at.line - 1) + blanks;
    // After the root nothing can be passed on, and the end of the stand-in root is told at its
    // last byte
    if (at.rootClosed) state_->quiet = ~uint64_t{0};
    state_->Parse(tags.data(), tags.size(), false);
    const std::string lineEnds(std::min<uint64_t>(at.line - 1, kSlice), '\n');
    for (uint64_t left = at.line - 1; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, lineEnds.size()));
        state_->Parse(lineEnds.data(), n, false);
        left -= n;
    }
    const std::string spaces(std::min<uint64_t>(blanks, kSlice), ' ');
    for (uint64_t left = blanks; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, spaces.size()));
        state_->Parse(spaces.data(), n, false);
        left -= n;
    }
}

void ExpatReader::Feed(const uint8_t* data, size_t size, bool last) {
    state_->Parse(reinterpret_cast<const char*>(data), size, last);
}

}  // namespace midas::packet
