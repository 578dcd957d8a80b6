/*
 * Turns a base and its changes into checksummed byte frames and back. The encoders collect a
 * payload in a Writer, and Framed puts its length and CRC in front. Read walks the frames in
 * order, checks each before decoding it, and tells a write that was cut short at the end from
 * damage elsewhere. The decoders must read the fields in exactly the order in which the encoders
 * write them.
 */
#include "Journal.h"

#include <array>
#include <optional>

namespace db::journal {

namespace {

constexpr std::string_view kMagic("ZBJ1\r\n\x1a\n", 8);
// No field value of the store comes near this; a larger length is damage, not data.
constexpr uint32_t kMaxPayload = 1u << 30;
constexpr uint32_t kMaxValues = 4096;

// Entry i is byte i taken through eight shifts, low bit first. For i = 128, seven shifts bring the
// bit down to 1 and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

class Writer {
  public:
    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>(v >> (8 * i)));
    }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void Text(std::string_view s) {
        U32(static_cast<uint32_t>(s.size()));
        out_.append(s);
    }
    void Optional(const std::optional<std::string>& s) {
        U8(s ? 1 : 0);
        if (s) Text(*s);
    }
    // Consumes the writer. The CRC covers the payload but not the length, so a payload of 5 bytes
    // becomes 13: the length 5, the CRC, then the 5 bytes.
    std::string Framed() && {
        std::string framed;
        framed.reserve(out_.size() + 8);
        Writer head;
        head.U32(static_cast<uint32_t>(out_.size()));
        head.U32(Crc32(out_));
        framed = std::move(head.out_);
        framed += out_;
        return framed;
    }

  private:
    std::string out_;
};

// Reads within `bytes` only; any read past the end makes ok() false and returns zeros.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }
    // Takes at most 8 bytes. A failed read does not move the position, and the failure sticks, so
    // a decoder can read all its fields and ask ok() once at the end.
    uint64_t Uint(int size) {
        if (!Have(size)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += size;
        return v;
    }
    std::string Text() {
        const auto n = Uint(4);
        // Checked before the copy, so a damaged length cannot cause a huge allocation.
        if (!Have(n)) return {};
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    std::optional<std::string> Optional() {
        const auto flag = Uint(1);
        // A flag other than 0 or 1 is damage. A missing value and an empty text stay distinct.
        if (flag > 1) ok_ = false;
        if (flag != 1) return std::nullopt;
        return Text();
    }

  private:
    bool Have(uint64_t n) {
        // Compares with what is left instead of adding to pos_, which a huge n could overflow;
        // pos_ never passes the end, so the subtraction cannot wrap.
        if (!ok_ || n > bytes_.size() - pos_) ok_ = false;
        return ok_;
    }
    std::string_view bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

std::optional<Base> DecodeBase(std::string_view payload) {
    Reader r(payload);
    Base b;
    const auto exists = r.Uint(1);
    b.fileExists = exists == 1;
    b.device = r.Uint(8);
    b.inode = r.Uint(8);
    b.size = r.Uint(8);
    b.mtimeNs = static_cast<int64_t>(r.Uint(8));
    b.contentHash = r.Uint(8);
    b.records = static_cast<int64_t>(r.Uint(8));
    b.fields = r.Text();
    b.path = r.Text();
    // Bytes left over are refused too: a payload must be used up exactly.
    if (!r.ok() || !r.AtEnd() || exists > 1) return std::nullopt;
    return b;
}

std::optional<StoreChange> DecodeChange(std::string_view payload) {
    Reader r(payload);
    StoreChange c;
    const auto kind = r.Uint(1);
    // Checked before the cast. An empty payload reads as kind 0 and is refused here as well.
    if (kind < 1 || kind > 4) return std::nullopt;
    c.kind = static_cast<StoreChange::Kind>(kind);
    if (c.kind == StoreChange::Kind::Modify || c.kind == StoreChange::Kind::Delete) {
        c.position = static_cast<int64_t>(r.Uint(8));
        c.oldKey = r.Optional();
        if (c.position < 0) return std::nullopt;
    }
    if (c.kind == StoreChange::Kind::Insert || c.kind == StoreChange::Kind::Modify) {
        c.newPosition = static_cast<int64_t>(r.Uint(8));
        const auto count = r.Uint(4);
        if (count > kMaxValues || c.newPosition < 0) return std::nullopt;
        // Stops at the first failed read, so a false count cannot fill the vector with empty
        // values.
        for (uint64_t i = 0; i < count && r.ok(); ++i) c.values.push_back(r.Optional());
    }
    if (!r.ok() || !r.AtEnd()) return std::nullopt;
    return c;
}

bool AllZero(std::string_view bytes) {
    return bytes.find_first_not_of('\0') == std::string_view::npos;
}

uint32_t Le32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

Contents Unreadable(std::string problem) {
    Contents c;
    c.status = Contents::Status::Unreadable;
    c.problem = std::move(problem);
    return c;
}

}  // namespace

// Empty input gives 0, which is why Read must look for zeros before it reads a frame.
uint32_t Crc32(std::string_view bytes) {
    static constexpr std::array<uint32_t, 256> kTable = MakeCrcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = kTable[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The fixed fields take 49 bytes. With 3 bytes of field names and an 8-byte path the payload is 49
// + 7 + 12 = 68 bytes, and the whole header 8 + 8 + 68 = 84.
std::string EncodeHeader(const Base& base) {
    Writer w;
    w.U8(base.fileExists ? 1 : 0);
    w.U64(base.device);
    w.U64(base.inode);
    w.U64(base.size);
    w.I64(base.mtimeNs);
    w.U64(base.contentHash);
    w.I64(base.records);
    w.Text(base.fields);
    w.Text(base.path);
    return std::string(kMagic) + std::move(w).Framed();
}

// A Delete with the old key "7" has a payload of 1 + 8 + 1 + 4 + 1 = 15 bytes, so its record takes
// 23.
std::string EncodeRecord(const StoreChange& change) {
    Writer w;
    w.U8(static_cast<uint8_t>(change.kind));
    if (change.kind == StoreChange::Kind::Modify || change.kind == StoreChange::Kind::Delete) {
        w.I64(change.position);
        w.Optional(change.oldKey);
    }
    if (change.kind == StoreChange::Kind::Insert || change.kind == StoreChange::Kind::Modify) {
        w.I64(change.newPosition);
        w.U32(static_cast<uint32_t>(change.values.size()));
        for (const auto& v : change.values) w.Optional(v);
    }
    return std::move(w).Framed();
}

Contents Read(std::string_view bytes) {
    if (bytes.size() < kMagic.size() + 8 || bytes.substr(0, kMagic.size()) != kMagic)
        return Unreadable("not a journal");
    size_t pos = kMagic.size();
    const uint32_t headerLength = Le32(bytes, pos);
    const uint32_t headerCrc = Le32(bytes, pos + 4);
    pos += 8;
    // A short header is not treated as a torn tail: without the base there is nothing to replay
    // the records onto.
    if (headerLength > bytes.size() - pos) return Unreadable("the header is cut short");
    const std::string_view headerPayload = bytes.substr(pos, headerLength);
    if (Crc32(headerPayload) != headerCrc) return Unreadable("the header's checksum is wrong");
    const std::optional<Base> base = DecodeBase(headerPayload);
    if (!base) return Unreadable("the header is malformed");
    pos += headerLength;

    Contents c;
    c.status = Contents::Status::Ok;
    c.base = *base;
    while (pos < bytes.size()) {
        const std::string_view rest = bytes.substr(pos);
        // Must come before the frame is read: eight zeros would pass as an empty payload with the
        // right CRC, 0, and then fail as a malformed record.
        if (AllZero(rest)) break;  // the room written ahead
        // A kill during the append leaves a short record.
        if (rest.size() < 8) {
            c.tornTail = true;
            break;
        }
        const uint32_t length = Le32(rest, 0);
        const uint32_t crc = Le32(rest, 4);
        // This limit also keeps 8 + length below from wrapping in 32 bits.
        if (length > kMaxPayload) return Unreadable("a record's length is impossible");
        if (length > rest.size() - 8) {
            c.tornTail = true;
            break;
        }
        const std::string_view payload = rest.substr(8, length);
        if (Crc32(payload) != crc) {
            // Cut short by a kill or a power loss: nothing but the zeros ahead follows it.
            if (AllZero(rest.substr(8 + length))) {
                c.tornTail = true;
                break;
            }
            return Unreadable("a record's checksum is wrong");
        }
        std::optional<StoreChange> change = DecodeChange(payload);
        // The checksum was right, so this is no interrupted write, and the journal is refused
        // whole.
        if (!change) return Unreadable("a record is malformed");
        c.changes.push_back(std::move(*change));
        pos += 8 + length;
    }
    // Leaves out a torn record and the zeros. An 84-byte header and one 23-byte record give 107,
    // whatever follows.
    c.wholeLength = pos;
    return c;
}

}  // namespace db::journal
