// The text finder's remembered texts and its refusals, headless: the
// history of 51 texts in sorted order, one entry for texts that differ only
// in case, a blank text that disables Find Next, and Find Next without a
// record window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "fixture.h"
#include "mainwin/find_dialog.h"

namespace mainwin_test {
namespace {

using mainwin::frmFind;

class Finder : public MainWindowTest {};

TEST_F(Finder, KeepsTheFirst51TextsInSortedOrderAndOneEntryPerTextWhateverItsCase) {
    // Two stored texts that differ only in case load as one entry.
    SaveSetting("FindText", "Text 0", "Heron");
    SaveSetting("FindText", "Text 1", "heron");
    frmFind->Show();
    ASSERT_EQ(frmFind->cboFind.ListCount(), 1);
    EXPECT_EQ(frmFind->cboFind.List(0), "Heron");
    frmFind->cboFind.Clear();
    for (int i = 0; i < 60; ++i) {
        char t[8];
        std::snprintf(t, sizeof t, "w%02d", 59 - i);  // added out of order
        frmFind->cboFind.AddItem(t);
    }
    frmFind->Unload();
    EXPECT_EQ(GetSetting("FindText", "Text 0"), "w00");
    EXPECT_EQ(GetSetting("FindText", "Text 50"), "w50");
    EXPECT_EQ(GetSetting("FindText", "Text 51"), "");

    // The next opening: 51 texts.
    frmFind->Show();
    ASSERT_EQ(frmFind->cboFind.ListCount(), 51);
    EXPECT_EQ(frmFind->cboFind.List(0), "w00");
    EXPECT_EQ(frmFind->cboFind.List(50), "w50");
    AnswerMsgBox(ui::vbOK, "You must have an open word");
    frmFind->cboFind.UserSetText("w07");
    EXPECT_TRUE(frmFind->cmdFindNext.Enabled());
    frmFind->cmdFindNext.UserClick();
    EXPECT_TRUE(frmFind.IsLoaded());  // message A leaves the finder open
    // Blanks only: nothing to find.
    frmFind->cboFind.UserSetText("   ");
    EXPECT_FALSE(frmFind->cmdFindNext.Enabled());
    frmFind->Unload();
}

}  // namespace
}  // namespace mainwin_test
