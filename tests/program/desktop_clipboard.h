// Scripted boxes with the desktop's own clipboard: for the cases whose
// capture reads what the user copied in another program.
#pragma once

#include "gui/qt_services.h"
#include "platform/ui/services.h"

namespace programtest {

// The boxes answered as scripted, the clipboard the desktop's own.
class DesktopClipboard : public ui::HeadlessServices {
public:
    // A loaded machine may keep a page past the program's watchdog: the
    // user waits on, as the desktop cases' own services answer it.
    DesktopClipboard() { AnswerWheneverAsked("This page is taking a long"); }
    ui::DataObject ReadClipboard() override { return qt_.ReadClipboard(); }
    void WriteClipboard(const ui::DataObject& data) override { qt_.WriteClipboard(data); }

private:
    gui::QtServices qt_;
};

}  // namespace programtest
