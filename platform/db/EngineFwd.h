// The engine's types that the store's own headers name, declared without the engine's interface
// header: only the files that talk to the engine include that (midas/dsintf.h).
#pragma once

#include <cstdint>

namespace midas {

struct Guid;
class IDSBase;
class IDSCursor;
using Result = int32_t;
enum class PacketForm : int32_t;

}  // namespace midas
