// The hidden form that holds the program's timers. Each does one piece of
// deferred work: an action sets a guard flag, sets the timer's interval and
// enables it; when the interval has passed the handler runs once, clears
// the flag or finishes the step, and disables the timer again.
#pragma once

#include <cstdint>

#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace mainwin {

class Form1aForm : public ui::Form {
public:
    Form1aForm();
    ~Form1aForm() override;

    ui::Timer Timer5, Timer6, Timer7, Timer8, Timer9, Timer10, Timer11, Timer14, Timer15, Timer17, Timer18, Timer19,
        Timer20, Timer21, Timer28, Timer30, Timer31, Timer32, Timer33, Timer34, Timer36, Timer38, Timer39, Timer40,
        Timer41;
    rtf::RichTextBox txtHtml, txtTmp;
    ui::TextBox txtPlain;
    ui::Label Label1;

    void Timer7_Timer();
    void Timer15_Timer();
    void Timer18_Timer();
    void Timer31_Timer();
    void Timer32_Timer();
    void Timer33_Timer();
    void Timer34_Timer();
    void Timer38_Timer();
    void Timer39_Timer();
    void Timer41_Timer();

    // Disables every timer (the shutdown's StopAllTimers does so too).
    void StopAll();
};

extern ui::FormRef<Form1aForm> Form1a;

// Arms a timer: its interval, then enabled. A running timer starts its
// count again.
void Arm(ui::Timer& timer, long ms);

}  // namespace mainwin
