// The import wizard on the desktop view: after a capture it shows over the
// main window, and the user goes through it with the mouse and keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/errlog.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "capture/wizard/wizard.h"
#include "db/recstore.h"
#include "favorites/load.h"
#include "desktop_fixture.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/vb/strings.h"

namespace programtest {
namespace {

using capture::eWiz;

// How many pixels of a picture are close to a colour.
int Near(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 10 && std::abs(c.green() - colour.green()) < 10 &&
                std::abs(c.blue() - colour.blue()) < 10)
                ++n;
        }
    return n;
}

class WizardDesktop : public DesktopStart {
protected:
    bool WantsWizard() const override { return true; }
    // A text dropped on the drop target's pad, the way into the wizard.
    void DropIntoWizard(mainwin::Form1Form& f, const std::string& text) {
        AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        f.Toolbar1.UserClickButton(15);
        ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
        ui::DataObject data;
        data.SetText(text, ui::vbCFText);
        Drop(capture::form4->DropPad, data);
        ASSERT_TRUE(SettleUntil([] { return eWiz.IsLoaded() && eWiz->Visible(); }, 10000));
    }
};

TEST_F(WizardDesktop, TheWizardShowsOverTheMainWindowAndFinishesWithTheKeywordTyped) {
    StartProgram(true);
    mainwin::StorePref("Pref31", vb::Variant(true), true);
    mainwin::StorePref("Pref28", vb::Variant(true));
    for (const char* c : {"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater"})
        mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizLineNum"));
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);

    DropIntoWizard(*f, "Heron pond survey\r\nCounted at dawn.\r\n");
    if (HasFatalFailure()) return;

    gui::View& view = gui::View::Instance();
    QWidget* win = view.WindowOf(*eWiz);
    QWidget* main = view.WindowOf(*f);
    ASSERT_NE(win, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return win->isVisible(); }, 5000));
    EXPECT_EQ(win->windowTitle(), "eNotra Import Wizard");
    EXPECT_TRUE(main->frameGeometry().intersects(win->frameGeometry())) << "shown over the main window";
    const QImage shot = win->grab().toImage();
    SaveShot(shot, "wizard_title_page.png");
    // The Title page as drawn: the light-blue band behind its heading, and
    // the first line offered in its box.
    EXPECT_GT(Near(shot, QColor(164, 200, 240)), 2000);
    auto* line = qobject_cast<QLineEdit*>(view.WidgetOf(eWiz->txtLineNum));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text().toStdString(), "Heron pond survey");
    std::string why;
    EXPECT_TRUE(ShowsTextAsWide(shot, line, win, line->text(), &why)) << "its text drawn: " << why;

    auto* next = qobject_cast<QPushButton*>(view.WidgetOf(eWiz->cmdNext));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(SettleUntil([] { return eWiz->Tab1.Tab() == 1; }, 5000)) << eWiz->Tab1.Tab();
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(SettleUntil([&] { return next->text() == "&Finish"; }, 5000));
    EXPECT_EQ(next->text().toStdString(), "&Finish");
    auto* keyword = qobject_cast<QLineEdit*>(view.WidgetOf(eWiz->txtKeyword));
    ASSERT_NE(keyword, nullptr);
    ASSERT_TRUE(keyword->isVisible());
    keyword->setFocus();
    QTest::keyClicks(keyword, "herons");
    auto* selected = qobject_cast<QListWidget*>(view.WidgetOf(eWiz->List2));
    ASSERT_NE(selected, nullptr);
    QTest::keyClick(keyword, Qt::Key_Return);
    SettleUntil([&] { return selected->count() > 0; }, 5000);
    ASSERT_TRUE(eWiz.IsLoaded()) << "Enter in the keyword box adds the keyword, it does not finish";
    SaveShot(win->grab().toImage(), "wizard_keywords_page.png");
    ASSERT_EQ(selected->count(), 1);
    EXPECT_EQ(selected->item(0)->text().toStdString(), "herons");
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(SettleUntil([] { return !eWiz.IsLoaded(); }, 5000));
    EXPECT_TRUE(SettleUntil([] { return !IsImportBusy(); }, 5000));

    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), doc);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "Heron pond survey");
    EXPECT_EQ(f->txtTitle.Text(), "Heron pond survey");
    auto rs = records::Db()->OpenRecordset("SELECT KeyWord FROM KeyWords WHERE DocNum = " + std::to_string(doc));
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(vb::ToText(rs->Value("KeyWord")), "herons");
    auto* title = qobject_cast<QLineEdit*>(view.WidgetOf(f->txtTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), "Heron pond survey") << "the header shows the title";

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}


// On a fresh database the wizard's favourites tree is empty: its popup's
// Add Folder After This Item makes the first folder, at the top of both
// trees, kept in the favourites store, with nothing logged.
TEST_F(WizardDesktop, AnEmptyTreeTakesAFirstFolderFromThePopup) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(::Main());
    mainwin::StorePref("Pref31", vb::Variant(true), true);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TreeView1.Nodes().Count(), 0) << "a fresh database";
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    f->Toolbar1.UserClickButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded(); }, 5000));
    ui::DataObject data;
    data.SetText("Folder first\r\n", ui::vbCFText);
    Drop(capture::form4->DropPad, data);
    ASSERT_TRUE(SettleUntil([] { return eWiz.IsLoaded() && eWiz->Visible(); }, 10000));
    ASSERT_EQ(eWiz->wizTV.Nodes().Count(), 0);

    ChoosePopupItem("mnuNextFolder");
    eWiz->wizTV.UserMouseDown(ui::vbRightButton, 0, 100, 100);
    ASSERT_TRUE(SettleUntil([] { return eWiz->wizTV.Nodes().Count() == 1; }, 5000));
    EXPECT_EQ(f->TreeView1.Nodes().Count(), 1);
    ui::Node* made = eWiz->wizTV.SelectedItem();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Text(), "(new folder)");
    EXPECT_EQ(eWiz->lblCurrentFolder.Caption(), "(new folder)");
    // What the main window's favourites pane shows.
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0).toStdString(), "(new folder)");
    bool stored = false;
    for (const favorites::TvRow& row : favorites::ReadTvRows())
        stored = stored || vb::ToText(row.key) == made->Key();
    EXPECT_TRUE(stored) << "the first folder is kept at once";
    // The new folder is being named: the name typed and Enter end the
    // naming, and the wizard stays on its page (Enter is no Next here).
    ASSERT_TRUE(SettleUntil([] { return eWiz->wizTV.EditingNode() != nullptr; }, 3000));
    auto* naming = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(naming, nullptr);
    naming->selectAll();
    QTest::keyClicks(naming, "Herons");
    QTest::keyClick(naming, Qt::Key_Return);
    EXPECT_TRUE(SettleUntil([&] { return made->Text() == "Herons"; }, 3000)) << made->Text();
    // That the Enter does not also go on to Next can only be seen by waiting
    // a little: the wait ends at once should the page change.
    EXPECT_FALSE(SettleUntil([] { return !eWiz.IsLoaded() || eWiz->Tab1.Tab() != 0; }, 300));
    EXPECT_TRUE(eWiz.IsLoaded() && eWiz->Visible());
    EXPECT_EQ(eWiz->Tab1.Tab(), 0) << "Enter after the name pressed Next";
    std::ifstream in(DataFolder() / "eNotra.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.find("wiztvPopup"), std::string::npos) << log;
    Exit(!log.empty());
}

// The folder the user picks in the wizard's own tree is where Finish files
// the record, whichever folder the main window's tree had selected before
// the capture, and also when the user clicks that other folder in the main
// tree while the wizard is open (the program then points to the wizard's
// tree, and the main tree goes back to the wizard's folder).
TEST_F(WizardDesktop, TheRecordGoesIntoTheFolderChosenInTheWizardNotTheMainTrees) {
    StartProgram(true);
    Exit(true);
    for (const auto& [key, text] : {std::pair{"kGarden", "Garden"}, {"kPonds", "Ponds"}})
        Sql(std::string("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES ('0_', '") + key +
            "', '" + text + "', 1, 2)");
    mainwin::Form1Form& f = StartProgram(false);
    mainwin::StorePref("Pref31", vb::Variant(true), true);
    ClickNode("Garden");
    ASSERT_TRUE(SettleUntil([] { return Tree()->currentItem() && Tree()->currentItem()->text(0) == "Garden"; }, 3000));

    DropIntoWizard(f, "Newts at the pond\r\nSeven counted.\r\n");
    if (HasFatalFailure()) return;
    gui::View& view = gui::View::Instance();
    auto* wizTree = qobject_cast<QTreeWidget*>(view.WidgetOf(eWiz->wizTV));
    ASSERT_NE(wizTree, nullptr);
    const auto ponds = wizTree->findItems("Ponds", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(ponds.size(), 1);
    wizTree->scrollToItem(ponds.front());
    Click(wizTree->viewport(), wizTree->visualItemRect(ponds.front()).center());
    ASSERT_TRUE(SettleUntil([] { return eWiz->lblCurrentFolder.Caption() == "Ponds"; }, 3000))
        << eWiz->lblCurrentFolder.Caption();

    // Garden clicked in the main tree meanwhile: told once where to choose.
    AnswerMsgBox(ui::vbOK, "To modify  eNotra Favorites during");
    const size_t before = Boxes().size();
    ClickNode("Garden");
    EXPECT_EQ(Boxes().size(), before + 1);
    EXPECT_TRUE(SettleUntil([] { return Tree()->currentItem() && Tree()->currentItem()->text(0) == "Ponds"; }, 3000));

    auto* next = qobject_cast<QPushButton*>(view.WidgetOf(eWiz->cmdNext));
    ASSERT_NE(next, nullptr);
    for (int page = 1; page <= 3 && eWiz.IsLoaded(); ++page) {
        QTest::mouseClick(next, Qt::LeftButton);
        SettleUntil([page] { return !eWiz.IsLoaded() || eWiz->Tab1.Tab() == page; }, 5000);
    }
    ASSERT_TRUE(SettleUntil([] { return !eWiz.IsLoaded() && !IsImportBusy(); }, 5000));
    EXPECT_EQ(TreeChildren("Ponds"), std::vector<std::string>{"Newts at the pond"});
    EXPECT_TRUE(TreeChildren("Garden").empty());
    Exit(true);
    StartProgram(false);
    EXPECT_EQ(TreeChildren("Ponds"), std::vector<std::string>{"Newts at the pond"});
    EXPECT_TRUE(TreeChildren("Garden").empty());
    Exit(false);
}

}  // namespace
}  // namespace programtest
