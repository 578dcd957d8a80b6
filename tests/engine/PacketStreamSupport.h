// Reading a packet whole (Read) and in pieces (PacketStream), for tests that compare the two.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "midas/dsintf.h"
#include "order/KeyCollator.h"
#include "store/Collection.h"

namespace enginetest {

std::shared_ptr<const midas::order::KeyCollator> StreamCollator();

// The collection read, or the refusal's code and message.
struct Outcome {
    std::unique_ptr<midas::store::Collection> collection;
    midas::Result code = midas::kOk;
    std::string error;
    bool inPlace = false;  // read in pieces: the records were taken where they arrived
};

Outcome ReadWhole(const std::string& bytes);
// Announces `expected` bytes, then commits `piece` bytes at a time (0: whatever room is lent).
Outcome ReadInPieces(const std::string& bytes, uint64_t expected, size_t piece);

// Both accepted with the same written packet, or both refused with the same code and message.
void ExpectSameOutcome(const Outcome& whole, const Outcome& pieces, const std::string& why);

}  // namespace enginetest
