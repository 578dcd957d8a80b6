/*
 * Feeds damaged packets, binary and XML, to the packet reader and checks that they are refused
 * without harm to the collection being loaded. SetUp fills target with two records and keeps their
 * binary form in withRecords; the tests cut, patch or randomize that form, or the empty packet, or
 * build XML by hand. ExpectRejected then reads the bytes into the same target, checks that its
 * records survived, and compares the refusal with that of reading in pieces. Since target is
 * reused from case to case, one load that slips through also disturbs the cases after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Fixtures.h"
#include "PacketStreamSupport.h"
#include "packet/Packet.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace {

using namespace enginetest;
using midas::EngineError;
using midas::FieldValue;
using midas::store::Collection;

class BadPacket : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reading the empty packet gives target its field definitions, which the inserts below
        // rely on.
        midas::packet::Read(BuiltInEmptyPacket().data(), 130, target);
        const SampleEntry e = Sample();
        const FieldValue v[] = {Bytes(e.key), Bytes(e.rtf), Bytes(e.picture)};
        target.Insert(v, 3, true);
        // Inserted second, this record still ends up at position 0, because the collection orders
        // by key and "abc" sorts before the sample's key. ExpectRejected and the record offsets
        // used below depend on that.
        const FieldValue w[] = {Bytes("abc"), Null(), Bytes("")};
        target.Insert(w, 3, true);
        StringSink sink;
        midas::packet::Write(target, midas::PacketForm::Binary, sink);
        withRecords = sink.bytes;
    }

    // Loading must fail with kBadPacket and a message, and leave the target as it was.
    void ExpectRejected(const std::string& bytes, const std::string& why) {
        try {
            midas::packet::Read(bytes.data(), bytes.size(), target);
            // This failure is not fatal, so the checks on target below still run and show what the
            // load did to it.
            ADD_FAILURE() << why << ": loaded";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), midas::kBadPacket) << why;
            EXPECT_GT(std::string(e.what()).size(), 10u) << why;
        }
        // Fatal, because the next check reads record 0 and needs it to exist.
        ASSERT_EQ(target.Count(), 2u) << why;
        EXPECT_EQ(AsString(target.Value(0, 0)), "abc") << why;
        // Read in pieces, it is refused alike, with the same message.
        const Outcome whole = ReadWhole(bytes);
        // A piece of 1 commits single bytes, so a boundary falls at each offset; 0 fills whatever
        // room the stream lends.
        for (const size_t piece : {size_t{1}, size_t{0}})
            ExpectSameOutcome(whole, ReadInPieces(bytes, bytes.size(), piece), why);
    }

    // Overwrites as many bytes as `with` holds and keeps the length, provided the patch ends
    // within the packet: four bytes at 14 replace bytes 14 to 17. A patch containing a zero byte
    // needs a std::string with an explicit length, since conversion from a plain literal stops at
    // the first zero.
    static std::string Patch(std::string bytes, size_t at, std::string with) {
        return bytes.replace(at, with.size(), with);
    }

    static inline auto collator = std::make_shared<const midas::order::KeyCollator>();
    Collection target{collator};
    std::string withRecords;
};

TEST_F(BadPacket, EveryTruncationIsRejected) {
    const std::string empty = BuiltInEmptyPacket();
    // The loop ends before the full size, because the whole packet is valid.
    for (size_t n = 0; n < empty.size(); ++n)
        ExpectRejected(empty.substr(0, n), "130 bytes cut at " + std::to_string(n));
    // The cut at 130 leaves the descriptors complete but no records, while the header still counts
    // two.
    for (size_t n = 0; n < withRecords.size(); ++n)
        ExpectRejected(withRecords.substr(0, n), "records cut at " + std::to_string(n));
}

TEST_F(BadPacket, DamagedHeadersAndRecords) {
    const std::string empty = BuiltInEmptyPacket();
    // The first record is "abc": its null flags are at 130, its key length at 131, its key at 132
    // to 134, and a blob length starts at 135. Hence the offsets +1 and +5 below; 0x29 makes the
    // key 41 bytes long where the field allows 40.
    const size_t records = 130;  // records begin where the built-in descriptors end
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"huge record count", Patch(empty, 14, "\xFF\xFF\xFF\xFF")},
        {"record count past the bytes", Patch(withRecords, 14, std::string("\x03\x00", 2))},
        {"huge field count", Patch(empty, 12, "\xFF\xFF")},
        {"no fields", Patch(empty, 12, std::string("\x00\x00", 2))},
        {"other version", Patch(empty, 4, "\x02")},
        {"other header length", Patch(empty, 8, "\x19")},
        {"other packet kind", Patch(empty, 18, "\x04")},
        {"records offset wrong", Patch(empty, 22, "\x81")},
        {"length width 3", Patch(empty, 30, "\x03")},
        {"width 0", Patch(empty, 48, std::string("\x00", 1))},
        {"width past the length width", Patch(empty, 48, "\xFF\x01")},
        {"property length past the end", Patch(empty, 117, "\xFF\xFF")},
        {"field name longer than the packet", Patch(empty, 24, "\xFF")},
        {"zero byte in a field name", Patch(empty, 27, std::string(1, '\0'))},
        {"zero byte in a property name", Patch(empty, 106, std::string(1, '\0'))},
        {"key value longer than its width", Patch(withRecords, records + 1, "\x29")},
        {"blob length past the end", Patch(withRecords, records + 5, "\xFF\xFF\xFF\x7F")},
        {"null flags for missing fields", Patch(withRecords, records, "\x08")},
        {"bytes after the last record", withRecords + "x"},
        {"random bytes", "\x13\x37\x00\xFF garbage"},
        {"signature only", "\x96\x19\xE0\xBD"},
    };
    for (const auto& c : cases) ExpectRejected(c.bytes, c.why);
}

TEST_F(BadPacket, RandomBytesAfterTheSignature) {
    // A fixed seed makes each run produce the same bytes, so a failure can be repeated from the
    // number in its message.
    uint32_t seed = 99;
    for (int i = 0; i < 2000; ++i) {
        std::string bytes = "\x96\x19\xE0\xBD";
        // Lengths run from 0 to 299, so even the bare signature is tried.
        const size_t n = i % 300;
        for (size_t k = 0; k < n; ++k) {
            seed = seed * 1664525 + 1013904223;
            // The high byte is taken because the low bits of such a generator repeat after short
            // periods.
            bytes.push_back(static_cast<char>(seed >> 24));
        }
        // Mutating a real packet reaches deeper than pure noise.
        std::string mutated = withRecords;
        // The position starts at 4 to spare the signature, and the mask runs from 1 to 255, so the
        // byte really changes. In the first round seed is still 99: byte 103 is XORed with 1.
        mutated[4 + seed % (mutated.size() - 4)] ^= static_cast<char>(1 + (seed >> 9) % 255);
        ExpectRejected(bytes, "random " + std::to_string(i));
        try {
            // Some mutations leave a valid packet, for instance a changed letter in a text, so
            // both loading and kBadPacket are accepted. A separate collection is needed because a
            // successful load into target would break the checks in ExpectRejected.
            Collection scratch{collator};
            midas::packet::Read(mutated.data(), mutated.size(), scratch);
        } catch (const EngineError& e) {
            EXPECT_EQ(e.code(), midas::kBadPacket);
        }
    }
}

TEST_F(BadPacket, BrokenXml) {
    // Defines two fields and leaves the records element open, so a case adds its records and then
    // tail. The number cases cut head just before int="40" and close the elements themselves; if
    // that text changes here, find no longer matches and those cases are refused for a different
    // reason.
    const std::string head =
        "<packet version=\"1\"><fields>"
        "<field name=\"Kluce\" lengthWidth=\"1\" type=\"0x0049\" attributes=\"0\">"
        "<property name=\"WIDTH\" width=\"2\" type=\"0x0002\" int=\"40\"/></field>"
        "<field name=\"Pokecy\" lengthWidth=\"4\" type=\"0x004B\" attributes=\"0\"/>"
        "</fields><records>";
    const std::string tail = "</records></packet>";
    // With two fields, one value is too few and three are too many; 41 letters exceed the key's
    // width of 40. The duplicate names differ only in letter case.
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"not closed", "<packet version=\"1\"><fields>"},
        {"other root", "<collection/>"},
        {"no fields", "<packet version=\"1\"><fields/></packet>"},
        {"version 2", "<packet version=\"2\"/>"},
        {"bad number",
         head.substr(0, head.find("int=\"40\"")) + "int=\"4x\"/></field></fields></packet>"},
        {"width too big",
         head.substr(0, head.find("int=\"40\"")) + "int=\"70000\"/></field></fields></packet>"},
        {"bad base64",
         head + "<record><value>a</value><value encoding=\"base64\">@@@@</value></record>" + tail},
        {"unknown encoding",
         head + "<record><value>a</value><value encoding=\"hex\">00</value></record>" + tail},
        {"too few values", head + "<record><value>a</value></record>" + tail},
        {"too many values", head + "<record><value>a</value><value/><value/></record>" + tail},
        {"key longer than width",
         head + "<record><value>" + std::string(41, 'k') + "</value><value/></record>" + tail},
        {"character outside the code page",
         head + "<record><value>\xE4\xB8\xAD</value><value/></record>" + tail},
        {"broken utf-8", head + "<record><value>\xC3</value><value/></record>" + tail},
        {"duplicate field names",
         "<packet version=\"1\"><fields><field name=\"Kluce\" lengthWidth=\"4\" type=\"0x004B\" "
         "attributes=\"0\"/><field name=\"KLUCE\" lengthWidth=\"4\" type=\"0x004B\" "
         "attributes=\"0\"/>"
         "</fields></packet>"},
        {"xml declaration only", "<?xml version=\"1.0\"?>"},
        // A value cannot hold a null character: refused, not cut short at it.
        {"null character", head + "<record><value>al&#0;fa</value><value/></record>" + tail},
        {"element inside a value",
         head + "<record><value>al<b>x</b>fa</value><value/></record>" + tail},
        {"document type with entities",
         "<?xml version=\"1.0\"?><!DOCTYPE packet [<!ENTITY a \"aaaa\">]>" + head +
             "<record><value>&a;</value><value/></record>" + tail},
        {"properties after the records", head + "</records><properties/></packet>"},
        {"unknown elements nested 70 deep",
         [&] {
             std::string nested = head + "</records>";
             // Opening and closing tags balance, so the XML is well formed and cannot be refused
             // for an unclosed element.
             for (int i = 0; i < 70; ++i) nested += "<a>";
             for (int i = 0; i < 70; ++i) nested += "</a>";
             return nested + "</packet>";
         }()},
    };
    for (const auto& c : cases) ExpectRejected(c.bytes, c.why);
}

}  // namespace
