/*
 * Ties a control to a timer on the current loop, which runs only while the form is loaded, the
 * control is enabled and the interval is above 0. Each change of these conditions goes through
 * Restart, which stops the old loop timer before it may start another.
 */
#include "platform/ui/timer.h"

#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/vb/error.h"

namespace ui {

Timer::Timer(Form* form, std::string name, std::uint32_t interval, bool enabled)
    : Control(form, std::move(name)), interval_(interval) {
    Visible(false);
    if (!enabled) Enabled(false);
    Restart();
}

// The loop's callback captures this, so it must be stopped before the object goes.
Timer::~Timer() { Stop(); }

void Timer::Interval(long ms) {
    if (ms < 0 || ms > 65535) vb::Raise(vb::err::InvalidPropertyValue);
    interval_ = static_cast<std::uint32_t>(ms);
    Changed("Interval");
    Restart();  // a new interval counts from now
}

void Timer::Stop() {
    if (timerId_ && loop_) loop_->StopTimer(timerId_);
    timerId_ = 0;
    loop_ = nullptr;
}

void Timer::Restart() {
    Stop();
    Form* f = Parent();
    if (!Enabled() || interval_ == 0 || !f || !f->Loaded()) return;
    // The loop is remembered because Stop must hand the id back to the loop that gave it.
    loop_ = &CurrentLoop();
    focusCountAtStart_ = UserFocusCount();
    timerId_ = loop_->StartTimer(interval_, [this] { Tick(); });
}

}  // namespace ui
