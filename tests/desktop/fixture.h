// The child windows as the desktop program shows them: a Qt application on
// the offscreen platform, the Qt loop, the desktop view installed, an MDI
// frame standing in for the main window, and children made as the child
// factory makes them. Message boxes stay scripted (a box nobody answers
// fails the test instead of waiting for a click).
#pragma once

#include <QApplication>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "gui/qt_loop.h"
#include "gui/view.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"
#include "support/standins/record_store.h"

namespace desktoptest {

class DesktopTest : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A shown child of that kind ("rtb", "online", ...) for record tag
    // `textTag` (a record number, "online" for the live browser); it
    // becomes the current and active child. `place` (twips: left, top,
    // width, height) is where it opens; empty leaves the form's own.
    child::frmChildForm& MakeChild(const std::string& kind, const std::string& textTag,
                                   std::vector<float> place = {});
    // Lets Qt run until `done` holds or `ms` have passed; answers `done`.
    static bool WaitFor(const std::function<bool()>& done, int ms = 10000);
    static void Settle(int ms = 0);

    // The program's one loop: the child windows' guard timers are forms
    // that live to the end of the process, and their timers stop on it then.
    static gui::QtLoop& Loop();
    std::map<std::string, vb::Variant> prefs;
    std::vector<std::string> notes;
    // The record store behind the main window's hooks: word-processor
    // records, the current one, and the header's title box.
    standin::RecordStore store;
    std::string address;
    ui::FormRef<standin::MainFrame> frame;
    std::vector<std::shared_ptr<child::frmChildForm>> keep;
};

}  // namespace desktoptest
