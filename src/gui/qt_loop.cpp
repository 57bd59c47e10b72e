#include "gui/qt_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace gui {

namespace {
int PauseScaleFromEnvironment() {
    const QByteArray v = qgetenv("ENOTRA_PAUSE_SCALE");
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n >= 1 && n <= 20 ? n : 1;
}
}  // namespace

QtLoop::QtLoop() : start_(std::chrono::steady_clock::now()), scale_(PauseScaleFromEnvironment()) {}

QtLoop::~QtLoop() {
    for (auto& [id, e] : timers_) delete e.timer;
}

void QtLoop::DoEvents() {
    // Posted work may post more; what is waiting now runs, and the deferred
    // deletions Qt keeps for the top level are left to it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastTurn_ = std::chrono::steady_clock::now();
}

void QtLoop::DoEventsBetweenSteps() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTurn_ < std::chrono::milliseconds(kStepTurnMs)) return;
    DoEvents();
}

void QtLoop::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::microseconds(std::uint64_t{ms} * 1000 / static_cast<std::uint64_t>(PauseScale())));
}

void QtLoop::Wait(std::uint32_t ms) {
    // The browser engine's own work runs on this thread as Qt events, each
    // of a page's requests and answers in a turn of the loop: short sleeps
    // between turns held every one of them back by up to 10 ms. Here the
    // loop wakes for each event as it arrives, and for the end of the wait.
    if (ms == 0) return;
    const std::uint32_t start = GetTickCount();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QCoreApplication::sendPostedEvents();
    for (;;) {
        const std::uint32_t spent = GetTickCount() - start;
        if (spent >= ms || QCoreApplication::closingDown()) return;
        // A timer may come due a moment before the clock shows it, or be
        // taken by a loop nested in an event: each turn has one to wake it.
        if (!deadline.isActive()) deadline.start(static_cast<int>(ms - spent));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

std::uint32_t QtLoop::GetTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    return static_cast<std::uint32_t>(ms);
}

void QtLoop::Post(std::function<void()> work) {
    QMetaObject::invokeMethod(this, [w = std::move(work)] { w(); }, Qt::QueuedConnection);
}

int QtLoop::StartTimer(std::uint32_t intervalMs, std::function<void()> tick) {
    int id = nextId_++;
    auto* t = new QTimer(this);
    t->setInterval(static_cast<int>(std::max<std::uint32_t>(1, intervalMs)));
    t->setTimerType(Qt::PreciseTimer);
    timers_[id] = Entry{t, std::move(tick), false};
    connect(t, &QTimer::timeout, this, [this, id] {
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.running) return;  // a tick never nests in a running one
        it->second.running = true;
        auto tick = it->second.tick;  // the handler may stop this timer
        try {
            tick();
        } catch (...) {
            if (auto again = timers_.find(id); again != timers_.end()) again->second.running = false;
            throw;
        }
        if (auto again = timers_.find(id); again != timers_.end()) again->second.running = false;
    });
    t->start();
    return id;
}

void QtLoop::StopTimer(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second.timer->stop();
    it->second.timer->deleteLater();  // it may be the timer whose tick is running
    timers_.erase(it);
}

int QtLoop::WatchReadable(int fd, std::function<void()> ready) {
    const int id = nextId_++;
    auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    watches_[id] = n;
    connect(n, &QSocketNotifier::activated, this, [ready = std::move(ready)] { ready(); });
    return id;
}

void QtLoop::StopWatching(int id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    it->second->setEnabled(false);
    it->second->deleteLater();
    watches_.erase(it);
}

void QtLoop::RunUntil(const std::function<bool()>& done, ui::Form*) {
    // The condition changes through events run here; a short wake-up keeps
    // the check going when it changes through something else.
    QEventLoop nested;
    QTimer wake;
    wake.setInterval(20);
    wake.start();
    while (!done()) {
        nested.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        if (QCoreApplication::closingDown()) break;
    }
}

}  // namespace gui
