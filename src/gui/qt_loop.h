// The message loop of the desktop program: the ui loop over Qt's own event
// loop. Posted work and timers are Qt events, so they run wherever Qt runs
// events: at the top level, in DoEvents, in a modal form's nested loop and
// while a Qt dialog or menu is open.
#pragma once

#include <QObject>
#include <chrono>
#include <map>

#include "platform/ui/loop.h"

class QTimer;

namespace gui {

class QtLoop : public QObject, public ui::Loop {
    Q_OBJECT
public:
    QtLoop();
    ~QtLoop() override;

    void DoEvents() override;
    void Sleep(std::uint32_t ms) override;
    std::uint32_t GetTickCount() override;
    void Post(std::function<void()> work) override;
    int StartTimer(std::uint32_t intervalMs, std::function<void()> tick) override;
    void StopTimer(int id) override;
    void RunUntil(const std::function<bool()>& done, ui::Form* form) override;

    std::size_t ActiveTimerCount() const { return timers_.size(); }

private:
    struct Entry {
        QTimer* timer = nullptr;
        std::function<void()> tick;
        bool running = false;
    };
    std::chrono::steady_clock::time_point start_;
    std::map<int, Entry> timers_;
    int nextId_ = 1;
};

}  // namespace gui
