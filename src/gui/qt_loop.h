// The message loop of the desktop program: the ui loop over Qt's own event
// loop. Posted work and timers are Qt events, so they run wherever Qt runs
// events: at the top level, in DoEvents, in a modal form's nested loop and
// while a Qt dialog or menu is open.
//
// The program's clock runs at the speed of the wall clock. The environment
// variable ENOTRA_PAUSE_SCALE (a whole number from 1 to 20, read when the
// loop is made) shortens the program's pure pauses, which wait for nothing
// the program could see the end of (the splash, the flash of a saved box,
// the pause after a backup, a notice's time to be read), that many times:
// the test programs set it so that these cost them less. Timers, the tick
// count and every wait for a page keep the wall clock's pace, for users
// and tests alike. Left unset, as for every user, pauses last what they ask.
#pragma once

#include <QObject>
#include <chrono>
#include <map>

#include "platform/ui/loop.h"

class QSocketNotifier;
class QTimer;

namespace gui {

class QtLoop : public QObject, public ui::Loop {
    Q_OBJECT
public:
    QtLoop();
    ~QtLoop() override;

    void DoEvents() override;
    // A turn at most every kStepTurnMs: a capture of thousands of files
    // asks after each, and each turn also runs the browser engine's work.
    void DoEventsBetweenSteps() override;
    static constexpr int kStepTurnMs = 15;
    void Sleep(std::uint32_t ms) override;
    void Wait(std::uint32_t ms) override;
    std::uint32_t GetTickCount() override;
    void Post(std::function<void()> work) override;
    int StartTimer(std::uint32_t intervalMs, std::function<void()> tick) override;
    void StopTimer(int id) override;
    void RunUntil(const std::function<bool()>& done, ui::Form* form) override;
    int WatchReadable(int fd, std::function<void()> ready) override;
    void StopWatching(int id) override;

    std::size_t ActiveTimerCount() const { return timers_.size(); }
    // How many times shorter than asked the program's pauses are.
    int PauseScale() const override { return scale_; }

private:
    struct Entry {
        QTimer* timer = nullptr;
        std::function<void()> tick;
        bool running = false;
    };
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastTurn_{};
    int scale_ = 1;
    std::map<int, Entry> timers_;
    int nextId_ = 1;
    std::map<int, QSocketNotifier*> watches_;
};

}  // namespace gui
