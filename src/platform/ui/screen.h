// The screen: its size, twips per pixel, the active form and control, and the
// program-wide mouse pointer.
#pragma once

namespace ui {

class Form;
class Control;

class ScreenObject {
public:
    // Size in twips.
    float Width() const { return static_cast<float>(widthPx_) * tppX_; }
    float Height() const { return static_cast<float>(heightPx_) * tppY_; }
    int WidthPx() const { return widthPx_; }
    int HeightPx() const { return heightPx_; }
    // 15 at normal font size, 12 with large fonts.
    float TwipsPerPixelX() const { return tppX_; }
    float TwipsPerPixelY() const { return tppY_; }
    // The active form: the active MDI child when the frame is the active
    // window, else the active window; null when none.
    Form* ActiveForm() const;
    // The control with the focus anywhere in the program, or null.
    Control* ActiveControl() const;
    int MousePointer() const { return mousePointer_; }
    void MousePointer(int v);

    // Set by the view from the real screen, or by a test.
    void SetSize(int widthPx, int heightPx) {
        widthPx_ = widthPx;
        heightPx_ = heightPx;
    }
    void SetTwipsPerPixel(float x, float y) {
        tppX_ = x;
        tppY_ = y;
    }
    // How far the pointer moves with a button down before that is a drag
    // and no longer a click, in pixels: the desktop's own distance.
    int DragDistancePx() const { return dragPx_; }
    void SetDragDistance(int px) { dragPx_ = px > 0 ? px : 1; }

private:
    int widthPx_ = 1920;
    int heightPx_ = 1080;
    float tppX_ = 15;
    float tppY_ = 15;
    int mousePointer_ = 0;
    int dragPx_ = 10;
};

ScreenObject& Screen();

}  // namespace ui
