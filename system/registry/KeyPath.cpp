/*
 * Translates registry key paths into folder names. A path is first split at its backslashes into
 * names; each name is then escaped into one legal folder name, and SameKeyName matches names that
 * differ only in case.
 */
#include "registry/KeyPath.h"

#include <algorithm>

namespace registry {

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view keyPath) {
    std::vector<std::string> names;
    while (true) {
        const auto cut = keyPath.find('\\');
        const std::string_view name = keyPath.substr(0, cut);
        if (name.empty()) return std::nullopt;
        names.emplace_back(name);
        if (cut == std::string_view::npos) return names;
        keyPath.remove_prefix(cut + 1);
    }
}

namespace {

std::string Escaped(char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    return {'%', kHex[byte >> 4], kHex[byte & 0xF]};
}

char FoldedLetter(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string FolderNameForKey(std::string_view keyName) {
    // Plain "." and ".." would name the folder itself or its parent; they become "%2E" and
    // "%2E%2E".
    if (keyName == "." || keyName == "..") {
        std::string all;
        for (char c : keyName) all += Escaped(c);
        return all;
    }
    std::string folder;
    for (char c : keyName) {
        // "%" is escaped too, or a key named "%2F" would share a folder with "/"; "a/b" becomes
        // "a%2Fb".
        if (c == '%' || c == '/' || c == '\0')
            folder += Escaped(c);
        else
            folder += c;
    }
    return folder;
}

bool SameKeyName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b,
                              [](char x, char y) { return FoldedLetter(x) == FoldedLetter(y); });
}

}  // namespace registry
