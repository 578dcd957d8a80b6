// Each measurement runs in a fresh process of the runner, so that one side's memory, caches and
// allocator state never colour another's figures. The child prints "name value" lines.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

using Figures = std::map<std::string, double>;

struct ChildTimedOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs this program again with `args`, waits, and returns the figures it printed. Throws when the
// child fails (its own error text went to stderr); with a time limit (seconds, 0: none) the child
// is killed when it runs longer, and ChildTimedOut is thrown.
Figures runChild(const std::vector<std::string>& args, double timeLimit = 0);

// The value of `name`, or an error naming what is missing.
double figure(const Figures& figures, const std::string& name);

}  // namespace bench
