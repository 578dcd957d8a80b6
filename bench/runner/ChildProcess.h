// Each measurement runs in a fresh process of the runner, so that one side's memory, caches and
// allocator state never colour another's figures. The child prints "name value" lines.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

using Figures = std::map<std::string, double>;

// Runs this program again with `args`, waits, and returns the figures it printed. Throws when the
// child fails (its own error text went to stderr).
Figures runChild(const std::vector<std::string>& args);

// The value of `name`, or an error naming what is missing.
double figure(const Figures& figures, const std::string& name);

}  // namespace bench
