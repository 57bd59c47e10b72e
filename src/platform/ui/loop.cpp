#include "platform/ui/loop.h"

#include <poll.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/text_compare.h"

namespace ui {

namespace {
Loop* gCurrent = nullptr;
}

HeadlessLoop& DefaultHeadlessLoop() {
    // Never destroyed: forms held in globals stop their timers on it at exit.
    static HeadlessLoop* loop = new HeadlessLoop;
    return *loop;
}

Loop& CurrentLoop() { return gCurrent ? *gCurrent : DefaultHeadlessLoop(); }
void SetCurrentLoop(Loop* loop) { gCurrent = loop; }

namespace {
int gInsideWaits = 0;
struct Inside {
    Inside() { ++gInsideWaits; }
    ~Inside() { --gInsideWaits; }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
};
}  // namespace

void DoEvents() {
    Inside inside;
    CurrentLoop().DoEvents();
}
void DoEventsBetweenSteps() {
    Inside inside;
    CurrentLoop().DoEventsBetweenSteps();
}
void Sleep(std::uint32_t ms) {
    Inside inside;
    CurrentLoop().Sleep(ms);
}
void Wait(std::uint32_t ms) {
    Inside inside;
    CurrentLoop().Wait(ms);
}
bool InsideAWait() { return gInsideWaits > 0; }

namespace {
int gInsideWindows = 0;  // modal windows and boxes of the program's
}  // namespace
int TurnsInside() { return gInsideWaits + gInsideWindows; }
TurnInside::TurnInside() { ++gInsideWindows; }
TurnInside::~TurnInside() { --gInsideWindows; }

void Loop::Wait(std::uint32_t ms) {
    const std::uint32_t start = GetTickCount();
    while (static_cast<std::uint32_t>(GetTickCount() - start) < ms) {
        Sleep(10);
        DoEvents();
    }
}
std::uint32_t GetTickCount() { return CurrentLoop().GetTickCount(); }
void Post(std::function<void()> work) { CurrentLoop().Post(std::move(work)); }

std::uint32_t PauseAsRun(std::uint32_t ms) {
    return std::max<std::uint32_t>(1, ms / static_cast<std::uint32_t>(std::max(1, CurrentLoop().PauseScale())));
}

void PostAfter(std::uint32_t ms, std::function<void()> work) {
    Loop& loop = CurrentLoop();
    auto id = std::make_shared<int>(0);
    *id = loop.StartTimer(ms, [&loop, id, work = std::move(work)] {
        loop.StopTimer(*id);  // once only; the work may start other timers
        work();
    });
}

// A start well away from zero, like a machine that has been up for a while.
HeadlessLoop::HeadlessLoop() : tickBase_(1000000u) {}
HeadlessLoop::~HeadlessLoop() = default;

std::uint32_t HeadlessLoop::GetTickCount() {
    return static_cast<std::uint32_t>(tickBase_ + now_);  // wraps modulo 2^32
}

void HeadlessLoop::SetTickCount(std::uint32_t tick) {
    tickBase_ = static_cast<std::uint32_t>(tick - static_cast<std::uint32_t>(now_));
}

void HeadlessLoop::Post(std::function<void()> work) {
    if (work) posted_.push_back(std::move(work));
}

int HeadlessLoop::StartTimer(std::uint32_t intervalMs, std::function<void()> tick) {
    int id = nextTimerId_++;
    TimerEntry e;
    e.interval = std::max<std::uint32_t>(intervalMs, 1);
    e.due = now_ + e.interval;
    e.order = nextOrder_++;
    e.tick = std::move(tick);
    timers_.emplace(id, std::move(e));
    return id;
}

void HeadlessLoop::StopTimer(int id) { timers_.erase(id); }

void HeadlessLoop::Advance(std::uint64_t ms) { now_ += ms; }

bool HeadlessLoop::RunPosted() {
    if (posted_.empty()) return false;
    // Only what was waiting when this turn began; work posted by that work
    // waits for the next turn, so a handler that posts itself cannot spin.
    std::vector<std::function<void()>> batch;
    batch.swap(posted_);
    for (auto& w : batch) w();
    return true;
}

bool HeadlessLoop::FireDueTimers() {
    // Every timer due now fires once, earliest due first (ties in the order
    // they were started). A timer stopped or restarted by an earlier handler
    // in the same turn is looked up afresh.
    std::vector<std::pair<std::uint64_t, std::pair<std::uint64_t, int>>> due;
    for (auto& [id, t] : timers_)
        if (t.due <= now_ && !t.running) due.push_back({t.due, {t.order, id}});
    if (due.empty()) return false;
    std::sort(due.begin(), due.end());
    for (auto& d : due) {
        int id = d.second.second;
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.order != d.second.first || it->second.due > now_ ||
            it->second.running)
            continue;
        // A late timer does not catch up: the next tick is one interval on.
        it->second.due = now_ + it->second.interval;
        it->second.running = true;
        auto tick = it->second.tick;
        tick();
        auto again = timers_.find(id);
        if (again != timers_.end()) again->second.running = false;
    }
    return true;
}

void HeadlessLoop::DoEvents() {
    RunPosted();
    FireDueTimers();
    LookAtWatches(false);
}

int HeadlessLoop::WatchReadable(int fd, std::function<void()> ready) {
    const int id = nextWatchId_++;
    watches_[id] = {fd, std::move(ready)};
    return id;
}

void HeadlessLoop::StopWatching(int id) { watches_.erase(id); }

void HeadlessLoop::LookAtWatches(bool always) {
    // A look costs a call into the system: at a turn whose clock stands
    // where the last look found it, nothing new can be due but input.
    if (watches_.empty() || (!always && watchesLookedAt_ == now_)) return;
    watchesLookedAt_ = now_;
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& [id, w] : watches_) {
        fds.push_back({w.first, POLLIN, 0});
        ids.push_back(id);
    }
    if (::poll(fds.data(), fds.size(), 0) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto it = watches_.find(ids[i]);
        if (it == watches_.end()) continue;  // stopped by an earlier one
        auto ready = it->second.second;
        ready();
    }
}

std::uint64_t HeadlessLoop::NextDue() const {
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    for (const auto& [id, t] : timers_)
        if (!t.running) next = std::min(next, t.due);
    return next;
}

void HeadlessLoop::RunFor(std::uint64_t ms) {
    const std::uint64_t end = now_ + ms;
    DoEvents();
    for (;;) {
        std::uint64_t next = NextDue();
        if (next > end) break;
        if (next > now_) now_ = next;
        DoEvents();
    }
    now_ = end;
    DoEvents();
    while (RunPosted()) {
    }
}

void HeadlessLoop::Reset() {
    posted_.clear();
    timers_.clear();
    watches_.clear();
    modal_.clear();
    now_ = 0;
    tickBase_ = 1000000u;
}

void HeadlessLoop::OnModal(std::string formName, std::function<void(Form&)> action) {
    modal_.emplace_back(std::move(formName), std::move(action));
}

std::function<void(Form&)> HeadlessLoop::TakeModalScript(const std::string& formName) {
    auto it = std::find_if(modal_.begin(), modal_.end(), [&](const auto& m) { return TextEquals(m.first, formName); });
    if (it == modal_.end()) return {};
    auto action = std::move(it->second);
    modal_.erase(it);
    return action;
}

void HeadlessLoop::RunUntil(const std::function<bool()>& done, Form* form) {
    const std::uint64_t limit = now_ + modalLimit_;
    for (;;) {
        DoEvents();
        LookAtWatches(true);
        if (done()) return;
        if (posted_.size()) continue;
        if (form) {
            if (auto action = TakeModalScript(form->Name())) {
                action(*form);
                continue;
            }
        }
        std::uint64_t next = NextDue();
        if (next != std::numeric_limits<std::uint64_t>::max() && next <= limit) {
            if (next > now_) now_ = next;
            continue;
        }
        throw WouldBlock(form ? "modal form \"" + form->Name() + "\" is waiting for input nobody scripted"
                              : std::string("a nested loop is waiting for input nobody scripted"));
    }
}

}  // namespace ui
