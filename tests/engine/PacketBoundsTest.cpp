// Packets that claim huge counts or lengths: the reader must refuse them having allocated only in
// proportion to the bytes it was given, never to what they claim. This binary counts every
// allocation made through operator new, where the XML parser's allocations go too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "Fixtures.h"
#include "packet/Packet.h"
#include "store/Collection.h"
#include "store/EngineError.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};

void* Allocate(size_t size) {
    if (counting) {
        total += size;
        size_t seen = largest;
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](size_t size) {
    return AllocateOrThrow(size);
}
// The engine's XML parser asks for its memory without exceptions: it must be counted too, and
// come from the same heap that the delete below returns it to.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using namespace enginetest;
using midas::EngineError;
using midas::FieldValue;
using midas::store::Collection;

struct Work {
    size_t largest;
    size_t total;
};

// Reads `bytes`, which must be refused with kBadPacket, and says what was allocated meanwhile.
Work RefusedWork(const std::string& bytes, const char* why) {
    static const auto collator = std::make_shared<const midas::order::KeyCollator>();
    Collection target{collator};
    largest = 0;
    total = 0;
    counting = true;
    try {
        midas::packet::Read(bytes.data(), bytes.size(), target);
        ADD_FAILURE() << why << ": loaded";
    } catch (const EngineError& e) {
        counting = false;
        EXPECT_EQ(e.code(), midas::kBadPacket) << why;
    }
    counting = false;
    return {largest, total};
}

std::string Patch(std::string bytes, size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
}

std::string WithRecords() {
    static const auto collator = std::make_shared<const midas::order::KeyCollator>();
    Collection c{collator};
    midas::packet::Read(BuiltInEmptyPacket().data(), 130, c);
    const FieldValue v[] = {Bytes("abc"), Null(), Bytes("")};
    c.Insert(v, 3, true);
    StringSink sink;
    midas::packet::Write(c, midas::PacketForm::Binary, sink);
    return sink.bytes;
}

TEST(PacketBounds, HugeClaimsAreRefusedWithoutAllocatingForThem) {
    const std::string empty = BuiltInEmptyPacket();
    const std::string records = WithRecords();
    const size_t first = 130;  // the first record: null flags, key length, key, ...
    const std::string xmlHead =
        "<packet version=\"1\"><fields>"
        "<field name=\"Kluce\" lengthWidth=\"4\" type=\"0x0049\" attributes=\"0\">"
        "<property name=\"WIDTH\" width=\"4\" type=\"0x0002\" int=\"4294967295\"/></field>"
        "</fields><records>";
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"4 294 967 295 records in an empty packet", Patch(empty, 14, "\xFF\xFF\xFF\xFF")},
        {"4 294 967 295 records after one", Patch(records, 14, "\xFF\xFF\xFF\xFF")},
        {"65 535 fields", Patch(empty, 12, "\xFF\xFF")},
        {"a key of 255 bytes in 4", Patch(records, first + 1, "\xFF")},
        {"a description of 4 GB", Patch(records, first + 5, "\xFF\xFF\xFF\xFF")},
        {"a property of 64 KB", Patch(empty, 117, "\xFF\xFF")},
        {"a text field 4 GB wide with a value past the end",
         xmlHead + "<record><value>" + std::string(100000, 'a') + "</value><value/></record>" +
             "</records></packet>"},
        {"300 000 nested elements", "<packet version=\"1\"><fields>" +
                                        [] {
                                            std::string nested;
                                            for (int i = 0; i < 300000; ++i) nested += "<a>";
                                            return nested;
                                        }()},
        {"a number of a thousand digits",
         "<packet version=\"1" + std::string(1000, '9') + "\"></packet>"},
    };
    for (const auto& c : cases) {
        const Work work = RefusedWork(c.bytes, c.why);
        // The XML parser keeps its text and its open elements (some tens of bytes each);
        // nothing may come near the claim.
        const size_t slack = 64 * 1024;
        EXPECT_LE(work.largest, slack + 2 * c.bytes.size()) << c.why;
        EXPECT_LE(work.total, slack + 32 * c.bytes.size()) << c.why;
    }
}

}  // namespace
