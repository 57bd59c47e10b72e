// Range rendering for the printer: a text laid out at the width of a
// drawing rectangle and placed on the printer's pages a rectangle at a
// time, each call saying where the next page goes on.
#pragma once

#include <memory>
#include <string>

namespace ui {
class PrinterObject;
}

namespace rtf {

class RangePrinter {
public:
    // `rtf`: the text (RTF, or plain text) to print.
    explicit RangePrinter(std::string rtf);

    // Characters in the text, counted as positions (a paragraph break is one).
    int Length() const { return length_; }

    // Places on the printer's current page, inside the rectangle (twips,
    // relative to the printable area), the lines of the text that fit from
    // character `start` on. Returns the first character that did not fit,
    // Length() when the rest did; `start` itself when not even one line
    // fits, so that a caller looping over pages can see it has stalled.
    int Render(ui::PrinterObject& printer, int start, float left, float top, float right, float bottom);

private:
    std::shared_ptr<const std::string> rtf_;
    int length_ = 0;
};

}  // namespace rtf
