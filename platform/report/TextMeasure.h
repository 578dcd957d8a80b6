// What the layout pass needs of a laid-out text: its height and where it may be split.
#pragma once

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace report {

struct TextDrawing;

struct TextMeasure {
    double heightMm = 0;
    std::vector<double> lineBottomsMm;  // ascending
    // The text drawn as it was measured, when the pass was asked to.
    std::shared_ptr<const TextDrawing> drawing;

    // The last line bottom at or above `limitMm`, or 0 when even the first line does not fit.
    double BreakAtOrBefore(double limitMm) const {
        auto it = std::upper_bound(lineBottomsMm.begin(), lineBottomsMm.end(), limitMm + 1e-9);
        return it == lineBottomsMm.begin() ? 0.0 : *std::prev(it);
    }
};

}  // namespace report
