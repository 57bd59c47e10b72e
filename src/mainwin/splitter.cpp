/*
 * Moves a splitter bar by dragging an outline and placing the bar itself only on release.
 * SplitterMouseDown fixes the drag limits in screen pixels and shows the first outline,
 * SplitterFormMouseMove redraws it held within those limits, and SplitterFormMouseUp hides it and
 * sets the bar's Top or Left. Pointer positions arrive in twips, are compared as screen pixels and
 * go back to twips for the controls. The bar has to be attached through SplitObject before
 * Orientation is set, because without a bar Orientation stores its value but leaves the borders
 * alone.
 */
#include "mainwin/splitter.h"

#include <cmath>

#include "app/boxes.h"
#include "app/globals.h"
#include "mainwin/flags.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/screen.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// The window system's border width and height (SM_CXBORDER, SM_CYBORDER).
constexpr long kBorderPx = 1;

// Rounds to the nearest pixel: at 15 twips a pixel, 1000 twips give 67.
long Px(float twips, float tpp) { return std::lround(twips / tpp); }

// The offset of a control's top-left corner in its form's client area.
void ClientOffset(const ui::Control& c, float& x, float& y) {
    x = 0;
    y = 0;
    for (const ui::Control* p = &c; p; p = p->Container()) {
        x += p->Left();
        y += p->Top();
    }
}

}  // namespace

// The row comes from the two flags and the column from the screen width, each width limit
// belonging to the narrower column. A 1024-pixel screen with the header hidden and flat menus
// reads row 3, column 1: 125.
long SplitterTopOffset(long screenWidthPx, bool headerShown, bool flatMenus) {
    int column = screenWidthPx <= 800 ? 0 : screenWidthPx <= 1024 ? 1 : screenWidthPx <= 1280 ? 2 : 3;
    static const long table[4][4] = {
        {230, 230, 233, 236},  // header shown
        {116, 116, 117, 118},  // header hidden
        {239, 240, 241, 242},  // header shown, flat menus
        {124, 125, 126, 127},  // header hidden, flat menus
    };
    return table[(flatMenus ? 2 : 0) + (headerShown ? 0 : 1)][column];
}

// Null detaches the bar. The pointer is kept before the styling starts, so a bar whose styling
// fails is still attached.
void cSplitDDC::SplitObject(ui::PictureBox* bar) {
    bar_ = bar;
    if (!bar_) return;
    try {
        bar_->BorderStyle(0);
        bar_->MousePointer(orientation_ == 2 ? ui::vbSizeNS : ui::vbSizeWE);
    } catch (...) {
        app::PassOver();
    }
}

// The index runs from 1 to 4: left, top, right, bottom. Each is the distance in pixels the bar
// keeps from that edge of the drag area.
long cSplitDDC::Border(int index) const {
    if (index < 1 || index > 4) vb::Raise(vb::err::SubscriptOutOfRange);
    return border_[index - 1];
}

void cSplitDDC::Border(int index, long px) {
    if (index < 1 || index > 4) vb::Raise(vb::err::SubscriptOutOfRange);
    border_[index - 1] = px;
}

// Value 2 is a bar that moves up and down; any other value is one that moves left and right. Only
// the two borders along the direction of travel are 64, and values set earlier through Border are
// overwritten.
void cSplitDDC::Orientation(int value) {
    orientation_ = value;
    if (!bar_) return;
    if (value == 2) {
        bar_->MousePointer(ui::vbSizeNS);
        border_[0] = 0, border_[1] = 64, border_[2] = 0, border_[3] = 64;
    } else {
        bar_->MouseIcon(ui::LoadPicture(gsAppPath + "/split.ico"));
        bar_->MousePointer(ui::vbCustom);
        border_[0] = 64, border_[1] = 0, border_[2] = 64, border_[3] = 0;
    }
}

PixelRect cSplitDDC::WindowRect() const {
    const float tx = ui::Screen().TwipsPerPixelX(), ty = ui::Screen().TwipsPerPixelY();
    PixelRect r;
    r.Left = Px(window_->Left(), tx);
    r.Top = Px(window_->Top(), ty);
    // The far edges add a rounded size to the rounded corner, so the pixel size does not vary with
    // the window's position.
    r.Right = r.Left + Px(window_->Width(), tx);
    r.Bottom = r.Top + Px(window_->Height(), ty);
    return r;
}

// The pointer's screen position for a point in the window's client area:
// the client area starts at the window's own top-left corner here.
void cSplitDDC::CursorAt(long X, long Y, long& x, long& y) const {
    PixelRect w = WindowRect();
    x = w.Left + Px(static_cast<float>(X), ui::Screen().TwipsPerPixelX());
    y = w.Top + Px(static_cast<float>(Y), ui::Screen().TwipsPerPixelY());
}

// Takes screen pixels and places the outline relative to the window, in twips. Without an outline
// control the drag still works, unseen.
void cSplitDDC::Draw(const PixelRect& r) {
    if (!Outline || !window_) return;
    const float tx = ui::Screen().TwipsPerPixelX(), ty = ui::Screen().TwipsPerPixelY();
    PixelRect w = WindowRect();
    Outline->Move(static_cast<float>((r.Left - w.Left) * tx), static_cast<float>((r.Top - w.Top) * ty),
                  static_cast<float>((r.Right - r.Left) * tx), static_cast<float>((r.Bottom - r.Top) * ty));
    Outline->Visible(true);
    Outline->ZOrder(0);
}

void cSplitDDC::Erase() {
    if (Outline) Outline->Visible(false);
}

void cSplitDDC::SplitterMouseDown(ui::Form& window, long X, long Y) {
    window_ = &window;
    bounds_ = WindowRect();
    const long screenPx = std::lround(ui::Screen().Width() / ui::Screen().TwipsPerPixelX());
    bounds_.Left += kBorderPx;
    bounds_.Right -= kBorderPx;
    bounds_.Bottom -= kBorderPx + 22;
    // With no HeaderShown callback the header counts as shown.
    bool header = HeaderShown ? HeaderShown() : true;
    bool flat = vb::InStr(1, gOS, "XP", vb::vbTextCompare) > 0 && gfFlatMenu;
    bounds_.Top += SplitterTopOffset(screenPx, header, flat);
    dragging_ = true;
    previous_ = PixelRect{};
    float ox = 0, oy = 0;
    if (bar_) ClientOffset(*bar_, ox, oy);
    // X and Y are relative to the bar here, while the move handler expects form coordinates, so
    // the bar's offset is added. The outline thus appears on the press, before any movement.
    SplitterFormMouseMove(X + std::lround(ox), Y + std::lround(oy));
}

void cSplitDDC::SplitterFormMouseMove(long X, long Y) {
    if (!dragging_) return;
    Erase();
    long x = 0, y = 0;
    CursorAt(X, Y, x, y);
    if (orientation_ == 2) {
        next_.Left = bounds_.Left + border_[0];
        next_.Right = bounds_.Right - border_[2];
        long lo = bounds_.Top + border_[1], hi = bounds_.Bottom - border_[3];
        // Between the limits the outline is centred on the pointer; beyond them it stays at the
        // nearer limit.
        if (lo <= y && y < hi) {
            next_.Top = y - 2, next_.Bottom = y + 2;
        } else if (y < lo) {
            next_.Top = lo - 2, next_.Bottom = lo + 3;
        } else {
            next_.Top = hi - 2, next_.Bottom = hi + 3;
        }
    } else {
        next_.Top = bounds_.Top + border_[1];
        next_.Bottom = bounds_.Bottom - border_[3];
        long lo = bounds_.Left + border_[0], hi = bounds_.Right - border_[2];
        if (lo <= x && x <= hi) {
            next_.Left = x - 2, next_.Right = x + 2;
        } else if (x < lo) {
            next_.Left = lo - 2, next_.Right = lo + 3;
        } else {
            next_.Left = hi - 2, next_.Right = hi + 3;
        }
    }
    Draw(next_);
    previous_ = next_;
}

// Takes form coordinates, as the move handler does. Returns true only when a drag was in progress,
// so a stray release moves nothing.
bool cSplitDDC::SplitterFormMouseUp(long X, long Y) {
    if (!dragging_) return false;
    dragging_ = false;
    Erase();
    long x = 0, y = 0;
    CursorAt(X, Y, x, y);
    // With the window at pixel 100 the left bound is 101 and, with a border of 64, the limit is
    // 165. A release at 120 becomes 165, which is 65 within the window, and the bar's Left is set
    // to 63 pixels, converted to twips.
    x = std::max(x, bounds_.Left + border_[0]);
    x = std::min(x, bounds_.Right - border_[2]);
    y = std::max(y, bounds_.Top + border_[1]);
    y = std::min(y, bounds_.Bottom - border_[3]);
    PixelRect w = WindowRect();
    x -= w.Left;
    y -= w.Top;
    if (bar_) {
        if (orientation_ == 2)
            bar_->Top(static_cast<float>((y - 2) * ui::Screen().TwipsPerPixelY()));
        else
            bar_->Left(static_cast<float>((x - 2) * ui::Screen().TwipsPerPixelX()));
    }
    return true;
}

}  // namespace mainwin
