// A folder of entries: every .md, .txt, .rtf and .html (or .htm) file is one, its key the file
// name without its extension; an image beside it with the same name (any format Qt reads) is its
// picture. Files are taken in order of their names; other files and sub-folders are left out.
#pragma once

#include <filesystem>
#include <vector>

#include "Item.h"

namespace exchange {

class FolderSource : public ItemSource {
  public:
    // SourceError when the folder cannot be listed.
    explicit FolderSource(const std::filesystem::path& folder);
    bool Next(Item& item) override;

  private:
    std::vector<std::filesystem::path> texts_;
    std::vector<std::filesystem::path> images_;
    std::size_t next_ = 0;
};

}  // namespace exchange
