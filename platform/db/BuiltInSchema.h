// The built-in collection: its three fields, its key field and the packet of its empty form.
// The field names are also the names the editor's layouts and the reports bind to.
#pragma once

#include <string>
#include <vector>

#include "Field.h"

namespace db {

inline constexpr const char* kKeyField = "Kluce";           // string of 40
inline constexpr const char* kDescriptionField = "Pokecy";  // formatted memo (RTF)
inline constexpr const char* kPictureField = "Obrazky";     // graphic

// Kluce string 40, Pokecy formatted memo, Obrazky graphic.
std::vector<FieldDef> BuiltInFieldDefs();
// The 130-byte packet of the built-in empty collection.
std::string BuiltInEmptyPacket();

}  // namespace db
