// Faults the random user found, each shown by the shortest sequence of
// steps that shows it, on the desktop from the program's own start.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main_window_start.h"
#include "mainwin/form1.h"

namespace randomrun {
namespace {

class FoundFaults : public programtest::MainWindowStart {
protected:
    std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (int i = 0; i < Form().lstKeys.ListCount(); ++i) out.push_back(Form().lstKeys.List(i));
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A new user's favourites tree is empty: that is no error, so neither the
// start nor the exit logs it, and the exit gives no notice of logged errors
// (every first exit told of errors that were none, their number 0).
TEST_F(FoundFaults, AFirstStartAndExitWithNoFavouritesLogNothingAndGiveNoNotice) {
    StartProgram(true);
    ASSERT_EQ(Form().TreeView1.Nodes().Count(), 0);
    Exit(false);
    EXPECT_FALSE(Shown("were  logged  in"));
    std::stringstream log;
    log << std::ifstream(DataFolder() / "eNotra.log").rdbuf();
    EXPECT_EQ(log.str().find("Error Number"), std::string::npos) << log.str();
    // The next start and exit alike.
    StartProgram(false);
    Exit(false);
    EXPECT_FALSE(Shown("were  logged  in"));
}

// Shift with Home, End or an arrow selects as it moves: the keyword box's
// old word, selected from its end to its start and deleted, makes way for
// the next one (Delete took one letter, and the next word was typed into
// what was left of the old).
TEST_F(FoundFaults, ShiftHomeSelectsTheWordInTheKeywordBoxSoTheNextReplacesIt) {
    mainwin::Form1Form& f = StartProgram(true);
    auto* box = qobject_cast<QLineEdit*>(W(f.txtAddKey));
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> before = Keys();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    KeyIn(box, "ember");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil([&] { return Keys().size() == before.size() + 1; }, 3000));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(f.txtAddKey.Text(), "");
    KeyIn(box, "otter");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil([&] { return Keys().size() == before.size() + 2; }, 3000));
    std::vector<std::string> expected = before;
    expected.push_back("ember");
    expected.push_back("otter");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Keys(), expected);
    // Shift+Left from the end takes the last letters, Shift+Right gives one
    // back.
    f.txtAddKey.Text("heron");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QTest::keyClick(box, Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.txtAddKey.SelText(), "on");
    Exit(true);
}

}  // namespace
}  // namespace randomrun
