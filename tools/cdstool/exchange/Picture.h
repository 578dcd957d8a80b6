// Pictures of imported entries, stored as the editor stores a pasted picture: a bitmap file kept
// as it is, any other image Qt reads turned into a bitmap file, behind the picture header.
#pragma once

#include <string>
#include <string_view>

namespace exchange {

// The picture value for an image file's bytes; empty when Qt cannot read the image.
std::string StoredPicture(std::string_view imageFile);

// The PNG file of a stored picture value; empty when the value holds no readable picture.
std::string PngOfStoredPicture(std::string_view value);

}  // namespace exchange
