// The message loop. The program runs on one thread: events, timers and work
// posted by other layers all run from this loop, either at the top level or
// inside a DoEvents, a modal form or a popup menu.
//
// Two loops answer this interface: the headless loop here (tests and any run
// without windows), which keeps a virtual clock that moves only when the
// program sleeps or a test advances it, and the desktop view's Qt loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

class Form;

class Loop {
public:
    virtual ~Loop() = default;

    // Runs everything that is waiting (posted work, due timers, input) and
    // returns without waiting for more.
    virtual void DoEvents() = 0;
    // The same between the steps of a long task (each file of a capture):
    // a loop whose turns cost something (the desktop's, where the browser
    // engine's work runs in them) may take a turn only now and then, often
    // enough that the windows paint each frame and a click answers at once.
    virtual void DoEventsBetweenSteps() { DoEvents(); }
    // A pause that processes nothing.
    virtual void Sleep(std::uint32_t ms) = 0;
    // Waits `ms` while running what arrives meanwhile (events, posted work,
    // timers): short pauses between turns of the loop, unless a loop can
    // wake as soon as something arrives.
    virtual void Wait(std::uint32_t ms);
    // Milliseconds since an arbitrary start, 32 bits, wrapping.
    virtual std::uint32_t GetTickCount() = 0;
    // How many times shorter than asked the program's pauses are: 1 but in
    // a test program that shortens them (gui/qt_loop.h).
    virtual int PauseScale() const { return 1; }
    // Work to run at the next turn of the loop.
    virtual void Post(std::function<void()> work) = 0;

    // A window timer: `tick` runs every `intervalMs` (never re-entered while it
    // is still running; a tick may stop its own timer, or start others).
    // Returns an id for StopTimer. An interval of 0 is refused by the Timer
    // control before it gets here.
    virtual int StartTimer(std::uint32_t intervalMs, std::function<void()> tick) = 0;
    virtual void StopTimer(int id) = 0;

    // A nested loop that runs until `done` answers true: the modal Show of
    // `form` and the popup menus. `form` may be null.
    virtual void RunUntil(const std::function<bool()>& done, Form* form) = 0;

    // Runs `ready` from the loop whenever the file descriptor `fd` has
    // something to read (a socket another process connects to), until
    // StopWatching. Returns an id for StopWatching. The watch is no work
    // waiting: a nested loop with nothing else to run still counts as blocked.
    virtual int WatchReadable(int fd, std::function<void()> ready) = 0;
    virtual void StopWatching(int id) = 0;
};

// The loop the program runs on. Until one is set, a headless loop of the
// process's own is used.
Loop& CurrentLoop();
void SetCurrentLoop(Loop* loop);  // nullptr goes back to the built-in headless loop

void DoEvents();
void DoEventsBetweenSteps();
// How many turns of the loop the program is inside at this moment (a
// DoEvents, a wait, a modal window or a box it shows): 0 when what runs was
// started by the loop at its top level, with no routine of the program
// waiting beneath it.
int TurnsInside();
// Counts one such turn for as long as it lives.
class TurnInside {
public:
    TurnInside();
    ~TurnInside();
    TurnInside(const TurnInside&) = delete;
    TurnInside& operator=(const TurnInside&) = delete;
};
void Sleep(std::uint32_t ms);
void Wait(std::uint32_t ms);
std::uint32_t GetTickCount();
void Post(std::function<void()> work);
// Whether the program is inside one of its own waits (DoEvents, a pause):
// work posted to run once the routine that posted it is over can tell that
// the routine is still on its way.
bool InsideAWait();
// Work to run once, `ms` from now (on a timer of the current loop).
void PostAfter(std::uint32_t ms, std::function<void()> work);
// A pause of the program's of `ms` as the current loop makes it (shorter in
// a test program that shortens pauses), at least 1 ms: for a timer that
// stands for such a pause.
std::uint32_t PauseAsRun(std::uint32_t ms);

// Raised by the headless loop when a modal form or nested loop would wait for
// ever: nothing is scripted to close it and no timer is left to run. It is not
// a vb::Error, so the program's own error handling does not swallow it.
class WouldBlock : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The headless loop on a virtual clock.
class HeadlessLoop : public Loop {
public:
    HeadlessLoop();
    ~HeadlessLoop() override;

    void DoEvents() override;
    void Sleep(std::uint32_t ms) override { Advance(ms); }
    std::uint32_t GetTickCount() override;
    void Post(std::function<void()> work) override;
    int StartTimer(std::uint32_t intervalMs, std::function<void()> tick) override;
    void StopTimer(int id) override;
    void RunUntil(const std::function<bool()>& done, Form* form) override;
    // Looked at whenever the virtual clock has moved since the last look,
    // and at every turn of a nested loop.
    int WatchReadable(int fd, std::function<void()> ready) override;
    void StopWatching(int id) override;

    // Moves the clock without running anything; timers that fall due in the
    // span fire (once each, in due order) at the next DoEvents.
    void Advance(std::uint64_t ms);
    // Runs the program for `ms` milliseconds: the clock moves from one due
    // timer to the next, each firing at its own time, then the loop is
    // drained once more at the end.
    void RunFor(std::uint64_t ms);
    // Sets the tick count the clock shows now (to test wrapping).
    void SetTickCount(std::uint32_t tick);
    // Forgets every timer, posted work and modal script, and starts the clock again.
    void Reset();
    // Milliseconds of virtual time since the loop was made.
    std::uint64_t Now() const { return now_; }
    bool HasPendingWork() const { return !posted_.empty(); }
    std::size_t ActiveTimerCount() const { return timers_.size(); }

    // What a user does while a modal form is up: the action runs inside the
    // form's modal loop, in the order scripted, for the form of that name
    // (case ignored). An action that leaves the form open is followed by the
    // next one scripted for it.
    void OnModal(std::string formName, std::function<void(Form&)> action);
    std::size_t PendingModalScripts() const { return modal_.size(); }
    // Takes the first action scripted for the form of that name (case
    // ignored); empty when none is. Another loop running the same scripts
    // (the desktop view's, in tests) takes them from here.
    std::function<void(Form&)> TakeModalScript(const std::string& formName);
    // Longest virtual wait a nested loop may make for timers before it counts
    // as blocked (default one hour).
    void SetModalTimeLimit(std::uint64_t ms) { modalLimit_ = ms; }

private:
    struct TimerEntry {
        std::uint32_t interval = 0;
        std::uint64_t due = 0;
        std::uint64_t order = 0;
        std::function<void()> tick;
        bool running = false;
    };
    bool FireDueTimers();
    bool RunPosted();
    void LookAtWatches(bool always);
    std::uint64_t NextDue() const;

    std::uint64_t now_ = 0;
    std::uint32_t tickBase_ = 0;
    std::vector<std::function<void()>> posted_;
    std::map<int, TimerEntry> timers_;
    int nextTimerId_ = 1;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::pair<std::string, std::function<void(Form&)>>> modal_;
    std::uint64_t modalLimit_ = 3600ull * 1000ull;
    std::map<int, std::pair<int, std::function<void()>>> watches_;  // id: fd, ready
    int nextWatchId_ = 1;
    std::uint64_t watchesLookedAt_ = ~0ull;
};

// The built-in headless loop (also the current loop until another is set).
HeadlessLoop& DefaultHeadlessLoop();

}  // namespace ui
