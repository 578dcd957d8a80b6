// Reading the XML form as a stream: the parser hands over elements and text as it meets them,
// each record is encoded into the record area as soon as it ends, and nothing of the document is
// kept but the record being read. The record area is one block that grows in place, so a large
// packet needs its records' size in memory and little beside them.
#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "packet/Base64.h"
#include "packet/XmlPacket.h"
#include "store/EngineError.h"
#include "store/RecordArena.h"
#include "text/Cp1250.h"

namespace midas::packet {

namespace {

using store::FieldDef;
using store::Property;
using store::RecordArena;
using store::Schema;

// The parser reads this much at a time; the text before it may then be given back.
constexpr size_t kSlice = size_t{4} << 20;
constexpr size_t kFirstArea = size_t{1} << 20;
// The form nests five deep; more room is left for elements it does not know, but not without end.
constexpr int kMostDepth = 64;

[[noreturn]] void Bad(const std::string& message) {
    Fail(kBadPacket, "XML packet: " + message);
}

std::string FromUtf8(const char* utf8, const std::string& what) {
    std::string out;
    char32_t bad = 0;
    if (!text::cp1250::FromUtf8(utf8, out, bad)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
        Bad(what + " holds the character " + code + ", which Windows-1250 cannot store");
    }
    return out;
}

// A text value's character data is converted a piece at a time, each cut after a whole UTF-8
// character, so that a huge value is never held as UTF-8 and as stored bytes at once.
constexpr size_t kTextPiece = size_t{1} << 20;

// The length of `text` up to its last whole UTF-8 character (all of it when it ends whole or is
// no UTF-8 there: the conversion then names the fault).
size_t WholeCharacters(std::string_view text) {
    const size_t end = text.size();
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
    Attributes(const char* element, const XML_Char** list) : element_(element), list_(list) {}

    const char* Find(const char* name) const {
        for (const XML_Char** a = list_; *a; a += 2)
            if (std::strcmp(a[0], name) == 0) return a[1];
        return nullptr;
    }
    const char* Text(const char* name) const {
        const char* v = Find(name);
        return v ? v : "";
    }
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
    bool Flag(const char* name) const {
        const char* v = Find(name);
        return v && (*v == '1' || *v == 't' || *v == 'T' || *v == 'y' || *v == 'Y');
    }

  private:
    const char* element_;
    const XML_Char** list_;
};

std::string Unhex(const char* text, const std::string& what) {
    const size_t n = std::strlen(text);
    if (n % 2 != 0) Bad(what + " has an odd number of hex digits");
    std::string out(n / 2, '\0');
    for (size_t i = 0; i < n; i += 2) {
        unsigned v = 0;
        const auto r = std::from_chars(text + i, text + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != text + i + 2) Bad(what + " is not hex");
        out[i / 2] = static_cast<char>(v);
    }
    return out;
}

std::string ReadName(const Attributes& a, const std::string& what) {
    if (const char* hex = a.Find("nameHex"); hex && !a.Find("name")) return Unhex(hex, what);
    return FromUtf8(a.Text("name"), what);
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
    if (const char* text = a.Find("text"); text && p.LengthPrefixed()) {
        p.value = FromUtf8(text, what);
        p.value.push_back('\0');
    } else if (a.Find("int") && !p.LengthPrefixed() && p.width <= 8) {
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

// Where the reader is: the elements of the form it follows, by depth.
enum class Place { Top, Packet, Fields, Field, Properties, Records, Record, Value };

class StreamReader {
  public:
    explicit StreamReader(std::shared_ptr<const order::KeyCollator> collator)
        : collator_(std::move(collator)) {}
    ~StreamReader() {
        if (area_) RecordArena::UnmapBlock(area_, capacity_);
    }

    void Start(const char* name, const XML_Char** list) {
        if (++depth_ > kMostDepth)
            Bad("elements are nested deeper than " + std::to_string(kMostDepth));
        const Attributes a(name, list);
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
                ReadField(a);
                return Enter(Place::Field);
            case Place::Field:
            case Place::Properties:
                if (!is("property")) break;
                if (place_ == Place::Field)
                    schema_.fields.back().properties.push_back(ReadProperty(a));
                else
                    schema_.properties.push_back(ReadProperty(a));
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
                BeginValue(a);
                return Enter(Place::Value);
            case Place::Value:
                Bad(Where() + ": a value holds the element <" + std::string(name) + ">");
        }
        ++skipping_;  // an element the form does not know, and all inside it
    }

    void End() {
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
                store::Classify(schema_.fields.back());
                break;
            default:
                break;
        }
        place_ = stack_.back();
        stack_.pop_back();
    }

    void Text(const char* s, int length) {
        if (place_ != Place::Value || skipping_ != 0) return;
        // A blob is decoded as it arrives: its text and its bytes are never both whole in memory.
        if (null_) return;
        if (base64_) {
            piece_.clear();
            base64Decoder_.Feed(std::string_view(s, static_cast<size_t>(length)), piece_);
            Append(piece_);
            return;
        }
        text_.append(s, static_cast<size_t>(length));
        if (text_.size() >= kTextPiece) ConvertText(WholeCharacters(text_));
    }

    void Finish(store::Collection& target) {
        if (place_ != Place::Top) Bad("the packet ends inside <packet>");
        if (!loader_) BeginRecords();  // a packet without records
        if (area_) {
            loader_->AdoptBlock(area_, capacity_);
            area_ = nullptr;  // the collection's own now
        }
        loader_->Finish(target);
    }

  private:
    void Enter(Place next) {
        stack_.push_back(place_);
        place_ = next;
    }
    void Before(const char* what) {
        if (loader_) Bad(std::string("<") + what + "> must come before <records>");
    }
    std::string Where() const { return where_ + ", field '" + schema_.fields[values_].name + "'"; }

    void ReadField(const Attributes& a) {
        FieldDef f;
        f.name = ReadName(a, "a field name");
        f.lengthWidth = static_cast<uint16_t>(a.Number("lengthWidth", 0xFFFF));
        f.type = static_cast<uint16_t>(a.Number("type", 0xFFFF));
        f.attributes = static_cast<uint16_t>(a.Number("attributes", 0xFFFF));
        schema_.fields.push_back(std::move(f));
    }

    void BeginRecords() {
        if (schema_.fields.empty()) Bad("the packet defines no fields");
        store::CheckSchema(schema_, kBadPacket);
        codec_.emplace(schema_);
        loader_.emplace(collator_, schema_, 0);
        values_ = 0;
    }

    void BeginValue(const Attributes& a) {
        if (values_ == codec_->FieldCount()) Bad(where_ + " has more values than there are fields");
        null_ = a.Flag("null");
        const char* encoding = a.Find("encoding");
        if (!null_ && encoding && std::strcmp(encoding, "base64") != 0)
            Bad(Where() + " has the unknown encoding '" + encoding + "'");
        base64_ = encoding != nullptr;
        text_.clear();
        base64Decoder_ = Base64Decoder();
        if (null_) return;
        // The value is written straight into the record area behind room for its length.
        const uint16_t width = schema_.fields[values_].lengthWidth;
        Reserve(width);
        lengthAt_ = used_;
        used_ += width;
        valueStart_ = used_;
    }

    // A record is encoded in place as its values arrive: the null bitmap first, then each value
    // that is not null, its length and its bytes (store/RecordCodec.h).
    void BeginRecord() {
        const size_t bitmap = codec_->BitmapSize();
        Reserve(bitmap);
        recordStart_ = used_;
        std::memset(area_ + used_, 0, bitmap);
        used_ += bitmap;
    }

    void Reserve(size_t bytes) {
        if (used_ + bytes > capacity_) Grow(used_ + bytes);
    }

    void Append(std::string_view bytes) {
        Reserve(bytes.size());
        if (!bytes.empty()) std::memcpy(area_ + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }

    void EndValue() {
        const FieldDef& field = schema_.fields[values_];
        if (null_) {
            area_[recordStart_ + values_ / 8] |= static_cast<uint8_t>(1u << (values_ % 8));
            ++values_;
            return;
        }
        if (!base64_) {
            ConvertText(text_.size());
        } else if (!base64Decoder_.Finish()) {
            Bad(Where() + " is not valid base64");
        }
        const size_t length = used_ - valueStart_;
        if (length > field.maxLength ||
            (field.lengthWidth < 4 && length >= (size_t{1} << (8 * field.lengthWidth))))
            Bad(Where() + ": the value is longer than the field allows");
        for (uint16_t i = 0; i < field.lengthWidth; ++i)
            area_[lengthAt_ + i] = static_cast<uint8_t>(length >> (8 * i));
        ++values_;
    }

    // Converts the first `length` bytes of the value's text and appends them to the value.
    void ConvertText(size_t length) {
        char32_t bad = 0;
        if (!text::cp1250::FromUtf8(std::string_view(text_).substr(0, length), piece_, bad)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
            Bad(Where() + " holds the character " + code + ", which Windows-1250 cannot store");
        }
        Append(piece_);
        text_.erase(0, length);
    }

    void EndRecord() {
        if (values_ != codec_->FieldCount())
            Bad(where_ + " has fewer values than there are fields");
        if (records_ == 0xFFFFFFFFu) Bad("too many records");
        loader_->Keep(area_ + recordStart_, used_ - recordStart_);
        ++records_;
    }

    void Grow(size_t atLeast) {
        const size_t wanted = std::max({atLeast, capacity_ * 2, kFirstArea});
        if (!area_) {
            area_ = RecordArena::MapBlock(wanted);
        } else {
            uint8_t* moved = RecordArena::GrowBlock(area_, capacity_, wanted);
            if (moved != area_) loader_->Moved(area_, capacity_, moved);
            area_ = moved;
        }
        capacity_ = wanted;
    }

    std::shared_ptr<const order::KeyCollator> collator_;
    Place place_ = Place::Top;
    std::vector<Place> stack_;
    int skipping_ = 0;
    int depth_ = 0;
    bool seenFields_ = false, seenProperties_ = false;
    Schema schema_;
    std::optional<store::RecordCodec> codec_;
    std::optional<store::Collection::Loader> loader_;
    uint8_t* area_ = nullptr;
    size_t capacity_ = 0, used_ = 0;
    uint64_t records_ = 0;
    std::string where_;
    uint32_t values_ = 0;
    bool null_ = false, base64_ = false;
    std::string text_;   // UTF-8 of a text value not yet converted
    std::string piece_;  // the last piece converted or decoded
    Base64Decoder base64Decoder_;
    size_t recordStart_ = 0;  // where the record being read begins in the area
    size_t lengthAt_ = 0;     // where the value being read keeps its length
    size_t valueStart_ = 0;   // where its bytes begin
};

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

// The parser is C: nothing may be thrown through it. A failure stops it and is thrown again
// once it has returned.
struct Session {
    XML_Parser parser;
    StreamReader& reader;
    std::exception_ptr error;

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
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& s = *static_cast<Session*>(data);
    s.Guarded([&] { s.reader.Start(name, attributes); });
}
void XMLCALL OnEnd(void* data, const XML_Char*) {
    auto& s = *static_cast<Session*>(data);
    s.Guarded([&] { s.reader.End(); });
}
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& s = *static_cast<Session*>(data);
    s.Guarded([&] { s.reader.Text(text, length); });
}
// A document type could declare entities that grow without bound; the form has none.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& s = *static_cast<Session*>(data);
    s.Guarded([] { Bad("a document type declaration is not part of the form"); });
}

}  // namespace

struct XmlStream::State {
    explicit State(std::shared_ptr<const order::KeyCollator> collator)
        : parser(XML_ParserCreate_MM("UTF-8", &kParserMemory, nullptr)),
          reader(std::move(collator)),
          session{parser, reader, {}} {
        if (!parser) throw std::bad_alloc();
        XML_SetUserData(parser, &session);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
    }
    ~State() { XML_ParserFree(parser); }

    void Parse(const uint8_t* data, size_t size, bool last) {
        // The parser takes an int's worth at a time.
        do {
            const size_t piece = std::min(size, kSlice);
            const bool end = last && piece == size;
            const XML_Status status =
                XML_Parse(parser, reinterpret_cast<const char*>(data), static_cast<int>(piece),
                          end ? XML_TRUE : XML_FALSE);
            if (session.error) std::rethrow_exception(session.error);
            if (status != XML_STATUS_OK)
                Bad(std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                    std::to_string(XML_GetCurrentColumnNumber(parser) + 1));
            data += piece;
            size -= piece;
        } while (size > 0);
    }

    XML_Parser parser;
    StreamReader reader;
    Session session;
};

XmlStream::XmlStream(std::shared_ptr<const order::KeyCollator> collator)
    : state_(std::make_unique<State>(std::move(collator))) {}

XmlStream::~XmlStream() = default;

void XmlStream::Feed(const uint8_t* data, size_t size) {
    if (size > 0) state_->Parse(data, size, false);
}

void XmlStream::Finish(store::Collection& target) {
    state_->Parse(nullptr, 0, true);
    state_->reader.Finish(target);
}

size_t XmlStart(const uint8_t* data, size_t size) {
    size_t at = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
    while (at < size &&
           (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n'))
        ++at;
    return at;
}

void ReadXml(const uint8_t* data, size_t size, store::Collection& target) {
    size_t at = XmlStart(data, size);
    XmlStream stream(target.collator());
    while (at < size) {
        const size_t piece = std::min(kSlice, size - at);
        stream.Feed(data + at, piece);
        at += piece;
    }
    stream.Finish(target);
}

}  // namespace midas::packet
