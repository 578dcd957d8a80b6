/*
 * Runs a packet read, whole or in pieces, and records how it ended, so that tests can compare the
 * two ways. Catching supplies a fresh collection and turns an EngineError into a code and message.
 * Collections are compared through the binary packet they write.
 */
#include "PacketStreamSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Fixtures.h"
#include "packet/Packet.h"
#include "packet/PacketStream.h"
#include "store/EngineError.h"

namespace enginetest {

namespace {

std::string Written(const midas::store::Collection& c) {
    StringSink sink;
    midas::packet::Write(c, midas::PacketForm::Binary, sink);
    return sink.bytes;
}

// The collection is handed over only when `read` returns normally, so a null one in the outcome
// means a refusal. Exceptions other than EngineError pass through to the test.
template <typename Fn>
Outcome Catching(Fn&& read) {
    Outcome out;
    auto c = std::make_unique<midas::store::Collection>(StreamCollator());
    try {
        read(*c, out);
        out.collection = std::move(c);
    } catch (const midas::EngineError& e) {
        out.code = e.code();
        out.error = e.what();
    }
    return out;
}

}  // namespace

std::shared_ptr<const midas::order::KeyCollator> StreamCollator() {
    // Built on the first call and then shared by the collections and streams made here.
    static auto collator = std::make_shared<const midas::order::KeyCollator>();
    return collator;
}

Outcome ReadWhole(const std::string& bytes) {
    return Catching([&](midas::store::Collection& c, Outcome&) {
        midas::packet::Read(bytes.data(), bytes.size(), c);
    });
}

Outcome ReadInPieces(const std::string& bytes, uint64_t expected, size_t piece) {
    return Catching([&](midas::store::Collection& c, Outcome& out) {
        midas::packet::PacketStream stream(StreamCollator(), expected);
        for (size_t at = 0; at < bytes.size();) {
            size_t room = 0;
            uint8_t* to = stream.Room(&room);
            // Takes the smallest of the room lent, the bytes left and the piece size. With 10
            // bytes left, a piece of 4 and ample room, the commits are 4, 4 and 2. Room must lend
            // at least one byte, or the loop would not advance.
            const size_t n = std::min({room, bytes.size() - at, piece ? piece : room});
            std::memcpy(to, bytes.data() + at, n);
            stream.Commit(n);
            at += n;
        }
        // Stored before Finish, so the answer is kept even if Finish throws.
        out.inPlace = stream.Taken();
        stream.Finish(c, nullptr);
    });
}

void ExpectSameOutcome(const Outcome& whole, const Outcome& pieces, const std::string& why) {
    // ASSERT leaves this function on a mismatch. Past it both collections exist or neither does,
    // so testing one is enough.
    ASSERT_EQ(bool(whole.collection), bool(pieces.collection))
        << why << ": whole \"" << whole.error << "\", in pieces \"" << pieces.error << "\"";
    if (whole.collection) {
        EXPECT_EQ(Written(*whole.collection), Written(*pieces.collection)) << why;
    } else {
        EXPECT_EQ(whole.code, pieces.code) << why;
        EXPECT_EQ(whole.error, pieces.error) << why;
    }
}

}  // namespace enginetest
