// Paints each top-level window at most once a frame. A capture lets the
// loop run after every file it saves, and each turn would repaint its
// progress window: thousands of paints a second, more than a screen shows.
// A window's paint request that comes sooner than a frame after its last
// paint waits for the rest of the frame; the updates asked for meanwhile
// join it, so what the window shows is at most one frame old.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>

namespace gui {

class FramePacer : public QObject {
public:
    static constexpr int kFrameMs = 16;
    // Paces every window of the application from now on.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Window {
        QElapsedTimer sincePaint;
        bool held = false;
    };
    void Release(QWidget* w);
    std::map<QWidget*, Window> windows_;
};

}  // namespace gui
