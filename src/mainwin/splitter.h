// The main window's splitter: the bar between the navigation pane and the
// child windows. A press on the bar starts a drag; while the mouse moves
// over the window an outline shows where the bar will land, kept inside the
// window less its margins; the release moves the bar there.
//
// The drag works in screen pixels, as the window system reports the
// pointer; the bar's position is set back in twips.
#pragma once

#include <functional>

namespace ui {
class Form;
class PictureBox;
class Shape;
}  // namespace ui

namespace mainwin {

struct PixelRect {
    long Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Pixels the drag range starts below the window's top edge, by screen width,
// header shown or hidden, and flat menus.
long SplitterTopOffset(long screenWidthPx, bool headerShown, bool flatMenus);

class cSplitDDC {
public:
    cSplitDDC() = default;

    ui::PictureBox* SplitObject() const { return bar_; }
    // Takes the bar: no border, and the sizing pointer of the orientation.
    void SplitObject(ui::PictureBox* bar);
    long Border(int index) const;
    void Border(int index, long px);
    int Orientation() const { return orientation_; }
    // 2: a horizontal bar with margins 0, 64, 0, 64; otherwise a vertical
    // bar with margins 64, 0, 64, 0 and the pointer "split.ico" of the
    // program folder (raises 53 when the file is missing).
    void Orientation(int value);

    // The outline shown during a drag, and whether the header counts as
    // shown (it moves the top of the drag range).
    ui::Shape* Outline = nullptr;
    std::function<bool()> HeaderShown;

    // A press on the bar at (X, Y) twips inside the bar.
    void SplitterMouseDown(ui::Form& window, long X, long Y);
    // The pointer at (X, Y) twips in the window's client area.
    void SplitterFormMouseMove(long X, long Y);
    bool SplitterFormMouseUp(long X, long Y);

    bool Dragging() const { return dragging_; }
    const PixelRect& Bounds() const { return bounds_; }
    const PixelRect& OutlineRect() const { return previous_; }

private:
    PixelRect WindowRect() const;
    void CursorAt(long X, long Y, long& x, long& y) const;
    void Draw(const PixelRect& r);
    void Erase();

    bool dragging_ = false;
    PixelRect previous_, next_, bounds_;
    ui::Form* window_ = nullptr;
    int orientation_ = 1;
    long border_[4] = {64, 0, 64, 0};
    ui::PictureBox* bar_ = nullptr;
};

}  // namespace mainwin
