// A packet read in pieces must give what the whole packet gives to Read: the same collection, or
// the same refusal with the same message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Fixtures.h"
#include "PacketStreamSupport.h"
#include "packet/Packet.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace {

using namespace enginetest;
using midas::FieldValue;
using midas::PacketForm;
using midas::store::Collection;

std::string Write(const Collection& c, PacketForm form) {
    StringSink sink;
    midas::packet::Write(c, form, sink);
    return sink.bytes;
}

// A collection of the built-in fields with `count` records; every fifth has a picture.
std::unique_ptr<Collection> Filled(int count, bool keyOrder) {
    auto c = std::make_unique<Collection>(StreamCollator());
    midas::packet::Read(BuiltInEmptyPacket().data(), 130, *c);
    if (!keyOrder) c->SetKeyField(-1);  // records stay in the order they are added
    const SampleEntry e = Sample();
    for (int i = 0; i < count; ++i) {
        const std::string key = "k\xE8" + std::to_string((i * 7919) % (count + 13));
        const std::string rtf = e.rtf + std::string(static_cast<size_t>(i % 300), 'x');
        const FieldValue v[] = {Bytes(key), i % 3 ? Bytes(rtf) : Null(),
                                i % 5 ? Null() : Bytes(e.picture)};
        c->Insert(v, 3, false);
    }
    return c;
}

struct Way {
    const char* name;
    size_t piece;     // bytes committed at a time (0: as much as the room holds)
    double expected;  // the size announced, as a share of the real one
};

constexpr Way kWays[] = {
    {"byte by byte, size known", 1, 1.0},   {"odd pieces, size unknown", 997, 0.0},
    {"whole rooms, size known", 0, 1.0},    {"whole rooms, file grew to 40 times", 0, 0.025},
    {"odd pieces, file shrank", 4093, 3.0},
};

TEST(PacketStream, AnyPiecesGiveTheSameCollection) {
    for (const bool ordered : {true, false})
        for (const PacketForm form : {PacketForm::Binary, PacketForm::Xml}) {
            const std::string bytes = Write(*Filled(ordered ? 3000 : 300, ordered), form);
            const std::string expected = Write(*ReadWhole(bytes).collection, PacketForm::Binary);
            for (const Way& way : kWays) {
                if (way.piece == 1 && bytes.size() > 200000) continue;
                const auto size = static_cast<uint64_t>(way.expected * double(bytes.size()));
                const Outcome got = ReadInPieces(bytes, size, way.piece);
                ASSERT_TRUE(got.collection) << way.name << ": " << got.error;
                EXPECT_EQ(Write(*got.collection, PacketForm::Binary), expected) << way.name;
                EXPECT_EQ(got.inPlace, form == PacketForm::Binary) << way.name;
            }
        }
}

// Read in pieces, a large XML packet gives its pages back as it is read; what it held comes back
// as the same text.
TEST(PacketStream, LargeXmlPacketComesBackByteForByte) {
    const std::string xml = Write(*Filled(30000, true), PacketForm::Xml);
    ASSERT_GT(xml.size(), size_t{9} << 20);  // several of the reader's slices
    for (const double expected : {1.0, 0.0}) {
        const Outcome got =
            ReadInPieces(xml, static_cast<uint64_t>(expected * double(xml.size())), 0);
        ASSERT_TRUE(got.collection) << got.error;
        EXPECT_EQ(got.collection->Count(), 30000u);
        EXPECT_TRUE(Write(*got.collection, PacketForm::Xml) == xml);
    }
}

TEST(PacketStream, RecordsStayValidWhenTheirMemoryGrows) {
    // Announced as tiny, the block grows (and may move) many times after records were indexed.
    auto original = Filled(4000, true);
    const std::string bytes = Write(*original, PacketForm::Binary);
    const Outcome got = ReadInPieces(bytes, 200, 0);
    ASSERT_TRUE(got.collection) << got.error;
    EXPECT_TRUE(got.inPlace);
    ASSERT_EQ(got.collection->Count(), 4000u);
    for (uint64_t i = 0; i < 4000; i += 37)
        for (uint32_t f = 0; f < 3; ++f)
            EXPECT_EQ(AsString(got.collection->Value(i, f)), AsString(original->Value(i, f)));
}

// The seeds of the packet fuzz target: those it accepts and those it refuses.
TEST(PacketStream, FuzzSeedsAreTakenOrRefusedAsWhole) {
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZB_PACKET_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const Outcome whole = ReadWhole(bytes);
        for (const size_t piece : {size_t{1}, size_t{5}, size_t{0}}) {
            const Outcome got = ReadInPieces(bytes, bytes.size(), piece);
            ExpectSameOutcome(whole, got, entry.path().filename().string());
        }
        ++seen;
    }
    EXPECT_GT(seen, 5u);
}

}  // namespace
