// What the layout pass needs of a laid-out text: its height and where it may be split.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

namespace report {

struct TextMeasure {
    double heightMm = 0;
    std::vector<double> lineBottomsMm;  // ascending

    // The last line bottom at or above `limitMm`, or 0 when even the first line does not fit.
    double BreakAtOrBefore(double limitMm) const {
        auto it = std::upper_bound(lineBottomsMm.begin(), lineBottomsMm.end(), limitMm + 1e-9);
        return it == lineBottomsMm.begin() ? 0.0 : *std::prev(it);
    }
};

}  // namespace report
