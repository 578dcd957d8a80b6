/*
 * Writes one byte into each 4 KiB page of a fresh anonymous mapping and divides the time taken by
 * the number of pages.
 */
#include "PageFaults.h"

#include <sys/mman.h>

#include <cstddef>
#include <stdexcept>

#include "Stats.h"

namespace bench {

double firstTouchSecondsPerPage(unsigned mebibytes) {
    constexpr size_t kPage = 4096;
    const size_t size = static_cast<size_t>(mebibytes) << 20;
    void* memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map memory for the probe");
    // volatile keeps the compiler from dropping writes that nothing reads back.
    auto* bytes = static_cast<volatile char*>(memory);
    Stopwatch watch;
    for (size_t at = 0; at < size; at += kPage) bytes[at] = 1;
    const double seconds = watch.seconds();
    ::munmap(memory, size);
    return seconds / static_cast<double>(size / kPage);
}

}  // namespace bench
