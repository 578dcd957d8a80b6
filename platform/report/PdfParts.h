// How the pages of one report are shared out among the threads that paint them.
#pragma once

#include <vector>

namespace report {

// The first page of each part when `pages` pages are split into parts of at least `leastPages`
// pages (at most kMostParts of them), as even as can be. The split depends on nothing else.
std::vector<int> PartStarts(int pages, int leastPages);
inline constexpr int kMostParts = 128;

}  // namespace report
