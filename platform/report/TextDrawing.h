// A laid-out text already drawn as PDF content, line by line, and what draws texts as they are
// measured: so that a report written straight to PDF lays each text out once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace report {

class RichTextLayout;

struct TextDrawing {
    struct Line {
        double topDots, bottomDots;  // of the measuring device, from the text's top
        size_t begin, end;           // its operators in `content`
    };
    double heightMm = 0;
    std::vector<Line> lines;  // in the order of the text, so tops ascend
    std::string content;
};

class TextDrawer {
  public:
    // Draws on one thread.
    class Pen {
      public:
        virtual ~Pen() = default;
        virtual std::shared_ptr<const TextDrawing> Draw(const RichTextLayout& text) = 0;
    };

    virtual ~TextDrawer() = default;
    // A pen for the calling thread; thread-safe.
    virtual std::unique_ptr<Pen> NewPen() const = 0;
};

// The lines of `lines` (tops ascending, each with topDots and bottomDots) that the part
// [from, to) of their text shows, as [first, last): those whose tops lie in it, so that a text
// split across pages has each line on one page only, and a line taller than a page on each page
// it reaches.
template <typename Line>
std::pair<size_t, size_t> LinesShown(const std::vector<Line>& lines, double from, double to) {
    // A break lies at a line's bottom, which is the next line's top or above it; half a dot
    // absorbs the rounding of millimetres.
    constexpr double kSlack = 0.5;
    const auto above = [&](double y) {
        return static_cast<size_t>(
            std::partition_point(lines.begin(), lines.end(),
                                 [&](const Line& line) { return line.topDots < y; }) -
            lines.begin());
    };
    size_t first = above(from - kSlack);
    // Splits lie at line bottoms, except inside a line taller than a page.
    if (first > 0 && lines[first - 1].bottomDots > from + kSlack) --first;
    return {first, std::max(first, above(to - kSlack))};
}

}  // namespace report
