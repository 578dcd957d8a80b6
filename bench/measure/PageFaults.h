// The cost of the first touch of fresh memory on this machine. Every load into memory pays it once
// per page, so it sets the floor for the load figures; on virtual machines it can dominate.
#pragma once

namespace bench {

// Seconds per 4 KiB page for the first write to `mebibytes` of newly mapped memory.
double firstTouchSecondsPerPage(unsigned mebibytes = 256);

}  // namespace bench
