// Shared test data: the built-in fields, their empty packet as the byte table gives it, a sample
// entry, and the sink that collects bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "midas/StringSink.h"
#include "midas/dsintf.h"

namespace enginetest {

std::vector<midas::FieldDesc> BuiltInFields();

// The 130 bytes of the built-in empty collection, spelled out independently of the writer.
std::string BuiltInEmptyPacket();

// A key of exactly 40 Windows-1250 characters, an RTF description with formatting, and a picture
// value (8-byte header, then a 2x2 bitmap file).
struct SampleEntry {
    std::string key, rtf, picture;
};
SampleEntry Sample();

// A value over bytes that outlive it (a string literal or a named string).
midas::FieldValue Bytes(std::string_view s);
midas::FieldValue Null();
std::string AsString(const midas::FieldValue& v);

using midas::StringSink;

}  // namespace enginetest
