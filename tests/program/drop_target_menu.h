// The drop target's menu as the user works it, for the tests of its
// commands: the toolbar opens the drop target (its first-use notice
// declined), a press on its pad opens the menu and an item is chosen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "capture/droptarget/form4.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"
#include "program_fixture.h"

namespace programtest {

class DropTargetMenu : public ProgramStart {
protected:
    // The first start, its main window in f_; closed again at the end.
    void SetUp() override {
        ProgramStart::SetUp();
        StartFirstRun();
        if (HasFatalFailure()) return;
        f_ = mainwin::Form1.IfLoaded();
        ASSERT_NE(f_, nullptr);
    }
    void TearDown() override {
        CloseProgram();
        ForgetProblems();
        ProgramStart::TearDown();
    }
    // The drop target, opened by toolbar button 15 unless it is open.
    capture::form4Form& Open() {
        if (capture::form4.IsLoaded()) return *capture::form4;
        AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Toolbar1.UserClickButton(15);
        RunFor(500);
        EXPECT_TRUE(capture::form4.IsLoaded());
        return *capture::form4;
    }
    // The press on the drop target and the item chosen from its menu.
    void Choose(const std::string& item, int ms = 3000) {
        capture::form4Form& pad = Open();
        ChoosePopupItem(item);
        pad.DropPad.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
        RunFor(ms);
    }
    // What the user copied last.
    static void CopyText(const std::string& text) {
        ui::Clipboard().Clear();
        ui::Clipboard().SetText(text);
    }

    mainwin::Form1Form* f_ = nullptr;
};

}  // namespace programtest
