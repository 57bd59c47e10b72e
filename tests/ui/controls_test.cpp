// The standard controls' semantics that the program's handlers rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "support/harness/harness.h"

namespace {

// Checks when the standard controls raise Change and Click, and how a text box counts its
// selection. The form's handlers write into log, and tests compare it with the full sequence of
// events, in which a repeated value must leave no line. Option buttons form groups by container:
// oOne and oTwo share picGroup, while oElsewhere sits on the form itself.
struct BoxForm : ui::Form {
    ui::TextBox txtTitle{this, "txtTitle"};
    ui::CheckBox chkAll{this, "chkAll"};
    ui::Frame picGroup{this, "picGroup"};
    ui::OptionButton oOne{this, "oOne", &picGroup};
    ui::OptionButton oTwo{this, "oTwo", &picGroup};
    ui::OptionButton oElsewhere{this, "oElsewhere"};
    ui::Label lblStatus{this, "lblStatus"};
    std::vector<std::string> log;
    BoxForm() : Form("frmBoxes") {
        // Logs before it writes the text again, so the outer Change stands ahead of the nested
        // one. The nesting ends after one step, since "abc!" no longer matches "abc".
        txtTitle.Change = [this] {
            log.push_back("Change " + txtTitle.Text());
            // A handler that writes the text again nests a second Change.
            if (txtTitle.Text() == "abc") txtTitle.Text("abc!");
        };
        chkAll.Click = [this] { log.push_back("chkAll " + std::to_string(chkAll.Value())); };
        oOne.Click = [this] { log.push_back("oOne"); };
        oTwo.Click = [this] { log.push_back("oTwo"); };
        oElsewhere.Click = [this] { log.push_back("oElsewhere"); };
        lblStatus.Change = [this] { log.push_back("lbl " + lblStatus.Caption()); };
    }
};

class ControlsTest : public harness::ProgramTest {};

TEST_F(ControlsTest, SettingTextRaisesChangeSynchronouslyAndNestedButNotForTheSameText) {
    BoxForm f;
    f.txtTitle.Text("abc");
    // Marks the moment the setter came back. Both Change lines stand before it, so the events ran
    // inside the call and were not posted for later.
    f.log.push_back("returned");
    EXPECT_EQ(f.log, (std::vector<std::string>{"Change abc", "Change abc!", "returned"}));
    f.log.clear();
    f.txtTitle.Text("abc!");
    EXPECT_TRUE(f.log.empty());
}

TEST_F(ControlsTest, SelectionCountsCharactersAndSelTextReplacesIt) {
    BoxForm f;
    f.txtTitle.Text("Zürich Straße");
    // Positions count characters from 0, not bytes: "Zürich" is 6 and the space 1, so "Straße"
    // starts at 7 and is 6 long, though ü and ß take two bytes each in UTF-8.
    f.txtTitle.SelStart(7);
    f.txtTitle.SelLength(6);
    EXPECT_EQ(f.txtTitle.SelText(), "Straße");
    f.txtTitle.SelText("Platz");
    EXPECT_EQ(f.txtTitle.Text(), "Zürich Platz");
    // The caret ends up behind the inserted text: 7 + 5 for "Platz" = 12, which is also the length
    // of the whole text.
    EXPECT_EQ(f.txtTitle.SelStart(), 12);
    EXPECT_EQ(f.txtTitle.SelLength(), 0);
    f.txtTitle.SelStart(99);  // past the end: at the end
    EXPECT_EQ(f.txtTitle.SelStart(), 12);
}

TEST_F(ControlsTest, CheckBoxAndOptionValuesFromCodeClickOnlyOnAChange) {
    BoxForm f;
    f.chkAll.Value(1);
    f.chkAll.Value(1);
    f.chkAll.Value(0);
    f.oOne.Value(true);
    f.oOne.Value(true);
    f.oTwo.Value(true);        // clears oOne, which raises nothing
    f.oElsewhere.Value(true);  // another container: oTwo stays
    // Five lines for seven settings: the second Value(1) and the second Value(true) change nothing
    // and so log nothing.
    EXPECT_EQ(f.log, (std::vector<std::string>{"chkAll 1", "chkAll 0", "oOne", "oTwo", "oElsewhere"}));
    EXPECT_FALSE(f.oOne.Value());
    EXPECT_TRUE(f.oTwo.Value());
    EXPECT_TRUE(f.oElsewhere.Value());
}

TEST_F(ControlsTest, UserClicksToggleCheckBoxesAndSelectOptions) {
    BoxForm f;
    f.Show();
    Click(f.chkAll);
    Click(f.chkAll);
    Click(f.oTwo);
    Click(f.oTwo);  // already selected: nothing
    EXPECT_EQ(f.log, (std::vector<std::string>{"chkAll 1", "chkAll 0", "oTwo"}));
    f.chkAll.Enabled(false);
    // A disabled box ignores the click, so the value stays at the 0 the second click left.
    Click(f.chkAll);
    EXPECT_EQ(f.chkAll.Value(), 0);
}

TEST_F(ControlsTest, LabelCaptionChangeRaisesChange) {
    BoxForm f;
    f.lblStatus.Caption("  Offline  (saved)");
    f.lblStatus.Caption("  Offline  (saved)");
    EXPECT_EQ(f.log, (std::vector<std::string>{"lbl   Offline  (saved)"}));
}

TEST_F(ControlsTest, ReadingSelTextOfAControlWithoutOneRaises438) {
    BoxForm f;
    // SelText is declared on the base class, so the call compiles for a check box too and fails
    // only when it runs.
    ui::Control& c = f.chkAll;
    EXPECT_EQ(harness::RaisedError([&] { (void)c.SelText(); }), 438);
}

}  // namespace
