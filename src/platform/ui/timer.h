// The window timer control. It runs while its form is loaded, it is Enabled
// and its Interval is above 0: an Interval of 0 never fires (it is not a
// zero-delay timer). Setting Interval on a running timer starts its count
// again; enabling a timer that runs already changes nothing. Ticks arrive on
// the loop, also inside DoEvents, and never nest in a running handler.
#pragma once

#include <cstdint>

#include "platform/ui/control.h"
#include "platform/ui/loop.h"

namespace ui {

class Timer : public Control {
public:
    Timer(Form* form, std::string name, std::uint32_t interval = 0, bool enabled = true);
    ~Timer() override;
    std::string TypeName() const override { return "Timer"; }
    bool CanTakeFocus() const override { return false; }

    std::uint32_t Interval() const { return interval_; }
    // 0..65535 ms; other values raise 380.
    void Interval(long ms);
    bool Running() const { return timerId_ != 0; }
    // Whether the user gave a control the focus since the timer last
    // started its count.
    bool UserGaveFocusSinceStart() const { return UserFocusCount() != focusCountAtStart_; }

    Event<> Tick;  // the runtime's Timer event (Timer1_Timer)

    void FormLoaded() override { Restart(); }
    void FormUnloaded() override { Stop(); }

protected:
    void OnEnabledChanged() override { Restart(); }

private:
    void Restart();
    void Stop();
    std::uint32_t interval_ = 0;
    int timerId_ = 0;
    std::uint64_t focusCountAtStart_ = 0;
    Loop* loop_ = nullptr;  // the loop the timer runs on
};

}  // namespace ui
