/*
 * Turns the tag and text events of an XML packet into records encoded one after another in a
 * single growing block. Start follows place_ down through the known elements, Text adds bytes to
 * the open value, and End completes a value or hands a finished record to the loader. The schema
 * must be whole before the first record, because the codec and loader are built from it. Positions
 * within the block are kept as offsets, since growing may move it. Finish comes after the root
 * element has closed and gives the block to the loader.
 */
#include "packet/XmlBuilder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/EngineError.h"
#include "store/RecordArena.h"
#include "text/Cp1250.h"

namespace midas::packet {

namespace {

using store::FieldDef;
using store::Property;
using store::RecordArena;

// The least that Grow maps, so that the first few small values do not each resize the block.
constexpr size_t kFirstArea = size_t{1} << 20;
// The form nests five deep; more room is left for elements it does not know, but not without end.
constexpr int kMostDepth = 64;

[[noreturn]] void Bad(const std::string& message) {
    Fail(kBadPacket, "XML packet: " + message);
}

std::string NotCp1250(const std::string& what, char32_t bad) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
    return what + " holds the character " + code + ", which Windows-1250 cannot store";
}

// For attribute values, which arrive whole, so a fault can be thrown at once. Element text goes
// through ConvertText instead, where the fault has to wait for the next tag.
std::string FromUtf8(const char* utf8, const std::string& what) {
    std::string out;
    char32_t bad = 0;
    if (!text::cp1250::FromUtf8(utf8, out, bad)) Bad(NotCp1250(what, bad));
    return out;
}

// The length of `text` up to its last whole UTF-8 character (all of it when it ends whole or is
// no UTF-8 there: the conversion then names the fault).
size_t WholeCharacters(std::string_view text) {
    const size_t end = text.size();
    // Steps back to the lead byte of the last character and compares the bytes present with those
    // it needs. Text ending in E2 82 finds E2 at back = 2, needs 3 and is cut before E2; text
    // ending in C5 82 needs 2, has 2 and is kept whole.
    for (size_t back = 1; back <= 4 && back <= end; ++back) {
        const auto c = static_cast<unsigned char>(text[end - back]);
        if (c < 0x80) return end;
        if (c >= 0xC0) {
            const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return back >= need ? end : end - back;
        }
    }
    return end;
}

// The attributes of an element as the parser gives them: name, value, ..., null.
class Attributes {
  public:
    // Keeps the pointers without copying, so neither this object nor a result of Find may outlive
    // the parser's list.
    Attributes(const char* element, const char* const* list) : element_(element), list_(list) {}

    const char* Find(const char* name) const {
        for (const char* const* a = list_; *a; a += 2)
            if (std::strcmp(a[0], name) == 0) return a[1];
        return nullptr;
    }
    const char* Text(const char* name) const {
        const char* v = Find(name);
        return v ? v : "";
    }
    // Takes decimal, or hex after 0x: "0x1F" gives 31. The whole text must be used up, so blanks,
    // signs and trailing characters are refused, and so is a bare "0x", which is tried as decimal
    // and stops at the x.
    uint64_t Number(const char* name, uint64_t max) const {
        const char* text = Find(name);
        if (!text) Bad(std::string("<") + element_ + "> lacks the attribute " + name);
        const size_t length = std::strlen(text);
        uint64_t v = 0;
        std::from_chars_result r{};
        if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
            r = std::from_chars(text + 2, text + length, v, 16);
        else
            r = std::from_chars(text, text + length, v, 10);
        if (r.ec != std::errc() || r.ptr != text + length || length == 0 || v > max)
            Bad(std::string("attribute ") + name + "=\"" + text + "\" is not a number up to " +
                std::to_string(max));
        return v;
    }
    // The first character decides: "1", "true" and "Yes" are set, while "0", an empty value and a
    // missing attribute are not.
    bool Flag(const char* name) const {
        const char* v = Find(name);
        return v && (*v == '1' || *v == 't' || *v == 'T' || *v == 'y' || *v == 'Y');
    }

  private:
    const char* element_;
    const char* const* list_;
};

std::string Unhex(const char* text, const std::string& what) {
    const size_t n = std::strlen(text);
    if (n % 2 != 0) Bad(what + " has an odd number of hex digits");
    std::string out(n / 2, '\0');
    for (size_t i = 0; i < n; i += 2) {
        unsigned v = 0;
        // The end pointer is checked as well, because "4G" would otherwise pass as 4.
        const auto r = std::from_chars(text + i, text + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != text + i + 2) Bad(what + " is not hex");
        out[i / 2] = static_cast<char>(v);
    }
    return out;
}

std::string ReadName(const Attributes& a, const std::string& what) {
    // nameHex counts only when there is no name attribute, and its bytes are stored as they are,
    // without conversion from UTF-8.
    if (const char* hex = a.Find("nameHex"); hex && !a.Find("name")) return Unhex(hex, what);
    return FromUtf8(a.Text("name"), what);
}

FieldDef ReadField(const Attributes& a) {
    FieldDef f;
    f.name = ReadName(a, "a field name");
    f.lengthWidth = static_cast<uint16_t>(a.Number("lengthWidth", 0xFFFF));
    f.type = static_cast<uint16_t>(a.Number("type", 0xFFFF));
    f.attributes = static_cast<uint16_t>(a.Number("attributes", 0xFFFF));
    return f;
}

Property ReadProperty(const Attributes& a) {
    Property p;
    p.name = ReadName(a, "a property name");
    if (p.name.empty() || p.name.size() > 255) Bad("a property name must have 1 to 255 characters");
    p.width = static_cast<uint16_t>(a.Number("width", 0xFFFF));
    p.type = static_cast<uint16_t>(a.Number("type", 0xFFFF));
    const std::string what = "property '" + p.name + "'";
    if (p.LengthPrefixed() && p.width != 1 && p.width != 2 && p.width != 4)
        Bad(what + " has a length width of " + std::to_string(p.width));
    // The closing null is part of the stored value and counts towards its length. With a length
    // width of 1, 254 characters make 255 bytes and fit; 255 characters make 256 and are refused
    // below.
    if (const char* text = a.Find("text"); text && p.LengthPrefixed()) {
        p.value = FromUtf8(text, what);
        p.value.push_back('\0');
    } else if (a.Find("int") && !p.LengthPrefixed() && p.width <= 8) {
        // Width 8 is handled apart because shifting a 64-bit value by 64 is undefined. The bytes
        // are stored lowest first: 258 at width 2 becomes 02 01.
        const uint64_t max = p.width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * p.width)) - 1;
        uint64_t n = a.Number("int", max);
        for (uint16_t i = 0; i < p.width; ++i, n >>= 8)
            p.value.push_back(static_cast<char>(n & 0xFF));
    } else if (const char* hex = a.Find("hex")) {
        p.value = Unhex(hex, what);
        if (!p.LengthPrefixed() && p.value.size() != p.width)
            Bad(what + " needs exactly " + std::to_string(p.width) + " bytes");
    } else {
        Bad(what + " has no value that fits its type");
    }
    if (p.LengthPrefixed() && p.width < 4 && p.value.size() >= (size_t{1} << (8 * p.width)))
        Bad(what + " is too long for its length width");
    return p;
}

}  // namespace

XmlBuilder::XmlBuilder(std::shared_ptr<const order::KeyCollator> collator)
    : collator_(std::move(collator)) {}

// area_ is still set only when the block was never handed to the loader, as after a fault or an
// abandoned document.
XmlBuilder::~XmlBuilder() {
    if (area_) RecordArena::UnmapBlock(area_, capacity_);
}

void XmlBuilder::Start(const char* name, const char* const* list) {
    if (!textFault_.empty()) Bad(textFault_);
    if (++depth_ > kMostDepth) Bad("elements are nested deeper than " + std::to_string(kMostDepth));
    const Attributes a(name, list);
    // Inside a skipped element only the nesting is counted; place_ and stack_ stay put until End
    // has brought the count back to zero.
    if (skipping_ > 0) {
        ++skipping_;
        return;
    }
    const auto is = [&](const char* n) { return std::strcmp(name, n) == 0; };
    switch (place_) {
        case Place::Top:
            if (!is("packet")) Bad("the root element is not <packet>");
            if (a.Number("version", 0xFFFFFFFF) != 1) Bad("only version 1 is supported");
            return Enter(Place::Packet);
        case Place::Packet:
            // Only the first of each section is read. A repeated one falls through to the skip at
            // the bottom, together with its contents.
            if (is("fields") && !seenFields_) {
                seenFields_ = true;
                return Before("fields"), Enter(Place::Fields);
            }
            if (is("properties") && !seenProperties_) {
                seenProperties_ = true;
                return Before("properties"), Enter(Place::Properties);
            }
            if (is("records") && !loader_) {
                BeginRecords();
                return Enter(Place::Records);
            }
            break;
        case Place::Fields:
            if (!is("field")) break;
            // Added before its child properties arrive, so that fields.back() is the open field
            // until its end tag.
            schema_.fields.push_back(ReadField(a));
            return Enter(Place::Field);
        case Place::Field:
        case Place::Properties:
            if (!is("property")) break;
            if (place_ == Place::Field)
                schema_.fields.back().properties.push_back(ReadProperty(a));
            else
                schema_.properties.push_back(ReadProperty(a));
            // Counting it as skipped instead of calling Enter means its end tag lowers skipping_
            // and pops nothing from stack_.
            ++skipping_;  // nothing inside a property counts
            return;
        case Place::Records:
            if (!is("record")) break;
            where_ = "record " + std::to_string(records_ + 1);
            values_ = 0;
            BeginRecord();
            return Enter(Place::Record);
        case Place::Record:
            if (!is("value")) break;
            BeginValue(a.Flag("null"), a.Find("encoding"));
            return Enter(Place::Value);
        case Place::Value:
            // Elsewhere below the root an unknown element is skipped; within a value it is a
            // fault.
            Bad(Where() + ": a value holds the element <" + std::string(name) + ">");
    }
    ++skipping_;  // an element the form does not know, and all inside it
}

void XmlBuilder::End() {
    if (!textFault_.empty()) Bad(textFault_);
    --depth_;
    if (skipping_ > 0) {
        --skipping_;
        return;
    }
    switch (place_) {
        case Place::Value:
            EndValue();
            break;
        case Place::Record:
            EndRecord();
            break;
        case Place::Field:
            // Waits for the end tag so that the field's properties have all been collected.
            store::Classify(schema_.fields.back());
            break;
        default:
            break;
    }
    // Reached only for elements that went through Enter, so stack_ has an entry to pop.
    place_ = stack_.back();
    stack_.pop_back();
}

void XmlBuilder::Text(const char* s, size_t length) {
    if (place_ != Place::Value || skipping_ != 0) return;
    // A blob is decoded as it arrives: its text and its bytes are never both whole in memory.
    if (null_) return;
    if (base64_) {
        // Reserve must come first: it may move the block, and area_ + used_ is worked out
        // afterwards.
        Reserve(Base64Decoder::MostBytes(length));
        used_ += base64Decoder_.Feed(std::string_view(s, length), area_ + used_);
        return;
    }
    // Text is converted as it arrives but for a character cut at the end, so that a huge value
    // is never held as UTF-8 and as stored bytes at once.
    if (!textFault_.empty()) return;
    const std::string_view piece(s, length);
    // If C5 82 is cut after C5, text_ holds C5; the next piece is joined to it, the whole
    // characters are converted, and at most three bytes of a new cut character stay behind.
    if (!text_.empty()) {  // the last piece ended inside a character
        text_.append(piece);
        const size_t whole = WholeCharacters(text_);
        ConvertText(std::string_view(text_).substr(0, whole));
        text_.erase(0, whole);
        return;
    }
    const size_t whole = WholeCharacters(piece);
    ConvertText(piece.substr(0, whole));
    text_.assign(piece.substr(whole));
}

void XmlBuilder::Finish(store::Collection& target) {
    if (place_ != Place::Top) Bad("the packet ends inside <packet>");
    // This also applies the schema checks, so a document without fields is refused here too.
    if (!loader_) BeginRecords();  // a packet without records
    if (area_) {
        loader_->AdoptBlock(area_, capacity_);
        area_ = nullptr;  // the collection's own now
    }
    loader_->Finish(target);
}

void XmlBuilder::Enter(Place next) {
    stack_.push_back(place_);
    place_ = next;
}

void XmlBuilder::Before(const char* what) const {
    if (loader_) Bad(std::string("<") + what + "> must come before <records>");
}

// values_ must index an existing field, so this is called only once BeginValue has checked the
// count.
std::string XmlBuilder::Where() const {
    return where_ + ", field '" + schema_.fields[values_].name + "'";
}

// Closes the schema: once loader_ is set, Before refuses a late section. The loader gets a count
// of 0 because the number of records is not known in advance.
void XmlBuilder::BeginRecords() {
    if (schema_.fields.empty()) Bad("the packet defines no fields");
    store::CheckSchema(schema_, kBadPacket);
    codec_.emplace(schema_);
    loader_.emplace(collator_, schema_, 0);
    values_ = 0;
}

void XmlBuilder::BeginValue(bool null, const char* encoding) {
    // Must precede any use of schema_.fields[values_], including the one in Where.
    if (values_ == codec_->FieldCount()) Bad(where_ + " has more values than there are fields");
    null_ = null;
    if (!null_ && encoding && std::strcmp(encoding, "base64") != 0)
        Bad(Where() + " has the unknown encoding '" + encoding + "'");
    base64_ = encoding != nullptr;
    text_.clear();
    base64Decoder_ = Base64Decoder();
    if (null_) return;
    // The value is written straight into the record area behind room for its length.
    const uint16_t width = schema_.fields[values_].lengthWidth;
    // The length is filled in by EndValue once it is known. With width 2 and used_ at 10,
    // lengthAt_ is 10 and valueStart_ 12; after "abc" used_ is 15, and the length 3 is written at
    // 10 as 03 00. A null value takes no room here.
    Reserve(width);
    lengthAt_ = used_;
    used_ += width;
    valueStart_ = used_;
}

// A record is encoded in place as its values arrive: the null bitmap first, then each value that
// is not null, its length and its bytes (store/RecordCodec.h).
void XmlBuilder::BeginRecord() {
    const size_t bitmap = codec_->BitmapSize();
    Reserve(bitmap);
    recordStart_ = used_;
    // EndValue only sets bits for nulls and never clears one, so the bitmap has to start at zero.
    std::memset(area_ + used_, 0, bitmap);
    used_ += bitmap;
}

void XmlBuilder::Reserve(size_t bytes) {
    if (used_ + bytes > capacity_) Grow(used_ + bytes);
}

void XmlBuilder::Append(std::string_view bytes) {
    Reserve(bytes.size());
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) std::memcpy(area_ + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void XmlBuilder::EndValue() {
    const FieldDef& field = schema_.fields[values_];
    if (null_) {
        // One bit per field, lowest first: field index 10 sets bit 2 of byte 1.
        area_[recordStart_ + values_ / 8] |= static_cast<uint8_t>(1u << (values_ % 8));
        ++values_;
        return;
    }
    if (!base64_) {
        // Anything left in text_ is a character whose last bytes never came. Its fault is thrown
        // here, as this is already the tag at which it would be told.
        ConvertText(text_);
        if (!textFault_.empty()) Bad(textFault_);
    } else if (!base64Decoder_.Finish()) {
        Bad(Where() + " is not valid base64");
    }
    const size_t length = used_ - valueStart_;
    // Both limits apply: the field's own and what the length bytes can express, which is 255 for
    // width 1 and 65535 for width 2.
    if (length > field.maxLength ||
        (field.lengthWidth < 4 && length >= (size_t{1} << (8 * field.lengthWidth))))
        Bad(Where() + ": the value is longer than the field allows");
    for (uint16_t i = 0; i < field.lengthWidth; ++i)
        area_[lengthAt_ + i] = static_cast<uint8_t>(length >> (8 * i));
    ++values_;
}

// Appends the text's stored bytes to the value. A fault found while the text still arrives is
// told at the next tag: the parser may yet find one of its own before it, and which comes first
// must not depend on how the text was cut into pieces.
void XmlBuilder::ConvertText(std::string_view utf8) {
    char32_t bad = 0;
    if (!text::cp1250::FromUtf8(utf8, piece_, bad)) {
        textFault_ = NotCp1250(Where(), bad);
        return;
    }
    Append(piece_);
}

void XmlBuilder::EndRecord() {
    // BeginValue has already refused a surplus value, so a mismatch here means too few.
    if (values_ != codec_->FieldCount()) Bad(where_ + " has fewer values than there are fields");
    if (records_ == 0xFFFFFFFFu) Bad("too many records");
    // The loader is given a place inside the block, which is why Grow has to report a move.
    loader_->Keep(area_ + recordStart_, used_ - recordStart_);
    ++records_;
}

void XmlBuilder::Grow(size_t atLeast) {
    // At least doubles, so the number of moves stays small: a full 1 MiB block grows to 2 MiB for
    // one more byte, while a need of 5 MiB is met exactly.
    const size_t wanted = std::max({atLeast, capacity_ * 2, kFirstArea});
    if (!area_) {
        area_ = RecordArena::MapBlock(wanted);
    } else {
        uint8_t* moved = RecordArena::GrowBlock(area_, capacity_, wanted);
        // loader_ is set by now, because the first Reserve comes from BeginRecord, after
        // BeginRecords. Moved needs the old address and size, so area_ and capacity_ are updated
        // only afterwards.
        if (moved != area_) loader_->Moved(area_, capacity_, moved);
        area_ = moved;
    }
    capacity_ = wanted;
}

}  // namespace midas::packet
