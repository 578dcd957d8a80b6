// Any bytes as a settings file: reading never fails, and a key written into the content reads
// back as written while a key of another section keeps its value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile/ProfileText.h"

namespace {

[[noreturn]] void Crash(const char* what) {
    std::fprintf(stderr, "profile_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const auto top = profile::FindValue(content, "Form", "Top");
    if (top) profile::ParseInteger(*top);
    if (const auto path = profile::FindValue(content, "Data", "Path"))
        if (path->size() > profile::kMaxValueLength * 4) Crash("value not cut");

    const std::string written = profile::SetValue(content, "Data", "File", "x y.cds");
    if (profile::FindValue(written, "Data", "File") != std::optional<std::string>("x y.cds"))
        Crash("written value does not read back");
    if (profile::FindValue(written, "Form", "Top") != top) Crash("another section changed");

    const std::string twice = profile::SetValue(written, "Data", "File", "z");
    if (profile::FindValue(twice, "Data", "File") != std::optional<std::string>("z"))
        Crash("second write does not read back");
    return 0;
}
