// The one-shot timers that clear the child windows' guard flags, for as long
// as the main window's timer form does not take them over (an ArmTimer hook).
// Each fires once, clears its flag and disables itself.
#pragma once

#include <string>

#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace child {

class GuardTimersForm : public ui::Form {
public:
    GuardTimersForm();
    // Sets the interval of the named timer and enables it (restarting it).
    void Arm(const std::string& name, long ms);

    ui::Timer Timer5;   // record navigation guard gfDBNav, 2000 ms
    ui::Timer Timer6;   // page-load watchdog: gfImportTimedOut
    ui::Timer Timer11;  // one-call guard of the factory, 3000 ms
    ui::Timer Timer14;  // page mouse-downs ignored after an unload, 1000 ms
    ui::Timer Timer19;  // page menu blocked after a page copy, 5000 ms
    ui::Timer Timer30;  // activations held off after a slot mismatch, 200 ms
    ui::Timer Timer31;  // end of a new child's set-up, 500 ms
    ui::Timer Timer34;  // end of a child's unload, 500 ms
};

GuardTimersForm& GuardTimers();

// The named timer where ArmTimer arms it: the main window's timer form's
// while it is loaded, else ours (null for a name neither has).
ui::Timer* ArmedTimer(const std::string& name);
// Stops that timer; whether it is running.
void StopTimer(const std::string& name);
bool TimerRunning(const std::string& name);

}  // namespace child
