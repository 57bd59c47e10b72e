// The favourites tree on the desktop view, worked with the mouse and the
// keyboard as the user works it: folders made with the tree's buttons and
// the new-folder dialog, a folder Alt-dragged onto another, a record filed,
// and all of it there again after the program is started anew.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/program_state.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "favorites/newnode.h"
#include "favorites/state.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"

namespace programtest {
namespace {

using Strings = std::vector<std::string>;

// How many pixels of a picture are close to a colour.
int Near(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                ++n;
        }
    return n;
}

// The colours the pictures are drawn in: a folder's front, a text record's
// band, the red of a removal, the green of an addition, the globe's blue.
const QColor kFolder(250, 210, 80), kTextRecord(60, 90, 200), kRemove(200, 30, 30), kAdd(30, 150, 40),
    kGlobe(120, 190, 240), kDragArrow(255, 140, 20);

class FavoritesDesktop : public DesktopStart {
protected:
    static QTreeWidgetItem* Item(const QString& text) {
        const auto found = Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static QPoint Centre(QTreeWidgetItem* it) { return Tree()->visualItemRect(it).center(); }
    // What the tree shows in a node's row, as the user sees it.
    static QImage RowShot(const QString& text) {
        QTreeWidgetItem* it = Item(text);
        if (!it) return {};
        QRect row = Tree()->visualItemRect(it);
        row.setLeft(0);
        return Tree()->viewport()->grab(row).toImage();
    }
    static QImage ButtonShot(const ui::Control& c) {
        QWidget* w = gui::View::Instance().WidgetOf(c);
        return w ? w->grab().toImage() : QImage();
    }
    // The texts of a node's children (of the roots) as the screen shows them.
    static std::vector<std::string> Children(QTreeWidgetItem* it) {
        std::vector<std::string> out;
        for (int i = 0; it && i < it->childCount(); ++i) out.push_back(it->child(i)->text(0).toStdString());
        return out;
    }
    static std::vector<std::string> Roots() {
        std::vector<std::string> out;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            out.push_back(Tree()->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    // The click, and the wait for what it brings about (`done`); an option
    // shows itself chosen.
    void ClickButton(const ui::Control& c, const std::function<bool()>& done = {}) {
        QWidget* w = gui::View::Instance().WidgetOf(c);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton);
        if (auto* option = qobject_cast<QRadioButton*>(w)) SettleUntil([option] { return option->isChecked(); }, 5000);
        if (done) SettleUntil(done, 5000);
    }
    void ClickItem(const QString& text) {
        QTreeWidgetItem* it = Item(text);
        ASSERT_NE(it, nullptr) << text.toStdString();
        QTest::mouseMove(Tree()->viewport(), Centre(it));
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Centre(it));
        SettleUntil([&] { return Tree()->currentItem() == it; }, 5000);
    }
    // Names a folder in the new-folder dialog and places it after the
    // selected one.
    void NewFolderAfterSelected(const QString& name) {
        ClickButton(Form().cmdNewTV, [] { return favorites::frmNewNode.IsLoaded(); });
        ASSERT_TRUE(favorites::frmNewNode.IsLoaded());
        favorites::frmNewNodeForm& d = *favorites::frmNewNode;
        auto* box = qobject_cast<QLineEdit*>(gui::View::Instance().WidgetOf(d.txtFolderNameTV));
        ASSERT_NE(box, nullptr);
        box->clear();
        QTest::keyClicks(box, name);
        ClickButton(d.oAfterFolderTV);
        ClickButton(d.cmdNewNodeTV, [&] { return Item(name) != nullptr; });
        ClickButton(d.cmdCloseNewNodeTV, [] { return !favorites::frmNewNode.IsLoaded(); });
        EXPECT_FALSE(favorites::frmNewNode.IsLoaded());
    }
};

TEST_F(FavoritesDesktop, FoldersMadeDraggedAndFiledAreThereAfterARestart) {
    mainwin::Form1Form& f = StartProgram(true);
    ASSERT_NE(Tree(), nullptr);
    ASSERT_TRUE(Tree()->isVisible());  // the start shows the favourites pane
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);

    // The first folder comes from the button alone; the others through the
    // dialog, after the selected one.
    ClickButton(f.cmdNewTV, [] { return Roots() == Strings{"(new folder)"}; });
    ASSERT_EQ(Roots(), Strings{"(new folder)"});
    ClickItem("(new folder)");
    NewFolderAfterSelected("Research");
    ClickItem("Research");
    NewFolderAfterSelected("Reading");
    EXPECT_EQ(Roots(), (Strings{"(new folder)", "Research", "Reading"}));

    // Reading, Alt-dragged onto Research, goes inside it once confirmed.
    QTreeWidget* t = Tree();
    const QPoint from = Centre(Item("Reading")), to = Centre(Item("Research"));
    QTest::mouseMove(t->viewport(), from);
    QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::AltModifier, from);
    SettleUntil([&] { return f.mbIndrag; }, 5000);
    EXPECT_TRUE(f.mbIndrag);
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(t->viewport(), from + (to - from) * i / 4);
    }
    // The pointer is the orange drag arrow while the drag runs.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_GT(Near(QApplication::overrideCursor()->pixmap().toImage(), kDragArrow), 40);
    AnswerMsgBox(ui::vbOK, "Confirm Drag and Drop");
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::AltModifier, to);
    SettleUntil([&] { return !f.mbIndrag; }, 5000);
    EXPECT_FALSE(f.mbIndrag);
    EXPECT_EQ(Roots(), (Strings{"(new folder)", "Research"}));
    EXPECT_EQ(Children(Item("Research")), Strings{"Reading"});

    // A record of the collection, filed in Reading with the add button.
    const std::int32_t doc = records::AppendRecordRow();
    rst->FindFirst("[DocNum] = ?", {vb::Variant(doc)});
    rst->Edit();
    rst->Fields("Title") = vb::Variant("Filed page");
    rst->Update();
    rst->FindFirst("[DocNum] = ?", {vb::Variant(doc)});
    records::ShowFields();
    SettleUntil([&] { return f.txtTitle.Text() == "Filed page"; }, 5000);
    ClickItem("Reading");
    ClickButton(f.cmdAddTV, [] { return Children(Item("Reading")) == Strings{"Filed page"}; });
    EXPECT_EQ(Children(Item("Reading")), Strings{"Filed page"});

    // Folders and records show their pictures, and the pane's buttons theirs.
    EXPECT_GT(Near(RowShot("Research"), kFolder), 10);
    EXPECT_EQ(Near(RowShot("Research"), kTextRecord), 0);
    EXPECT_GT(Near(RowShot("Filed page"), kTextRecord), 6);
    struct ButtonPicture {
        const ui::Control& button;
        QColor colour;
    };
    for (const ButtonPicture& b : {ButtonPicture{f.cmdAddTV, kAdd}, {f.cmdAddTV, kTextRecord}, {f.cmdDelTV, kRemove},
                                   {f.cmdDelTV, kFolder}, {f.cmdNewTV, kAdd}, {f.cmdNewTV, kFolder},
                                   {f.cmdAllRecs, kTextRecord}, {f.cmdFavorites, kFolder}, {f.cmdIEFavs, kGlobe}})
        EXPECT_GT(Near(ButtonShot(b.button), b.colour), 4) << b.button.Name();
    // The chosen folder shows open, the others closed.
    QTreeWidgetItem* research = Item("Research");
    ASSERT_NE(research, nullptr);
    EXPECT_NE(research->icon(0).pixmap(16, QIcon::Normal).toImage(),
              research->icon(0).pixmap(16, QIcon::Selected).toImage());

    QWidget* win = gui::View::Instance().WindowOf(f);
    ASSERT_NE(win, nullptr);
    const QImage shot = win->grab().toImage();
    EXPECT_TRUE(SaveShot(shot, "favorites_tree.png"));
    const QRect area(t->mapTo(win, QPoint(0, 0)), t->size());
    EXPECT_GT(Colours(shot, area), 4);

    // Another run of the program shows the same tree, and the filed record
    // opens from it.
    Exit(true);
    StartProgram(false);
    EXPECT_EQ(Roots(), (Strings{"(new folder)", "Research"}));
    EXPECT_EQ(Children(Item("Research")), Strings{"Reading"});
    ASSERT_EQ(Children(Item("Reading")), Strings{"Filed page"});
    ClickItem("Filed page");
    EXPECT_TRUE(SettleUntil(
        [&] { return Form().txtRecNum.Text() == std::to_string(doc) && !records::gfRecSwitching; }, 10000));
    EXPECT_EQ(Form().txtRecNum.Text(), std::to_string(doc));
    EXPECT_EQ(Form().txtTitle.Text(), "Filed page");
    Exit(false);
}

// The new-folder dialog stays open for the next folder, its name kept and
// chosen: the next name typed replaces it. All with the keyboard: the
// name, the place's key and Enter for each folder.
TEST_F(FavoritesDesktop, TheNewFolderDialogTakesTheNextNameInPlaceOfTheLast) {
    mainwin::Form1Form& f = StartProgram(true);
    ClickButton(f.cmdNewTV, [] { return Roots() == Strings{"(new folder)"}; });
    ClickItem("(new folder)");
    ClickButton(f.cmdNewTV, [] { return favorites::frmNewNode.IsLoaded(); });
    ASSERT_TRUE(favorites::frmNewNode.IsLoaded());
    QWidget* name = gui::View::Instance().WidgetOf(favorites::frmNewNode->txtFolderNameTV);
    ASSERT_TRUE(SettleUntil([&] { return KeysGoTo() == name; }, 3000));
    for (const char* folder : {"Home", "Hobbies"}) {
        ASSERT_EQ(KeysGoTo(), name) << folder;
        TypeHere(folder);
        if (std::string(folder) == "Home") ClickButton(favorites::frmNewNode->oAfterFolderTV);
        PressKeyHere(Qt::Key_Return);
        ASSERT_TRUE(SettleUntil([&] { return Item(folder) != nullptr; }, 3000)) << Roots().back();
    }
    EXPECT_EQ(Roots(), (Strings{"(new folder)", "Home", "Hobbies"}));
    ClickButton(favorites::frmNewNode->cmdCloseNewNodeTV, [] { return !favorites::frmNewNode.IsLoaded(); });
    Exit(true);
}

// Edit Folder Name from the tree's popup, and the new name typed straight
// after it, as fast as a user types: every letter is
// the name's, the old name is replaced, and the name is kept for the next
// run. The record
// shown is a saved page (the tutorial at a first start), whose page the
// rename reads before the name can be typed.
TEST_F(FavoritesDesktop, AFolderRenamedFromThePopupTakesEveryKeyTypedStraightAway) {
    mainwin::Form1Form& f = StartProgram(true);
    ClickButton(f.cmdNewTV, [] { return Roots() == Strings{"(new folder)"}; });
    ASSERT_EQ(Roots(), Strings{"(new folder)"});
    auto rename = [&](const QString& from, const QString& to) {
        QTreeWidgetItem* it = Item(from);
        ASSERT_NE(it, nullptr) << from.toStdString();
        // The pointer comes over the folder (the tree notes the node under
        // it), and the right button opens the popup.
        for (const QPoint at : {Centre(it) - QPoint(6, 0), Centre(it)}) QTest::mouseMove(Tree()->viewport(), at);
        ASSERT_TRUE(SettleUntil([] { return favorites::moHoverNode.Get() != nullptr; }, 3000));
        ChoosePopupItem("mnuEditFolder");
        ASSERT_TRUE(TypeAhead(to + "\r", [&] {
            QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, Centre(it));
        }));
        EXPECT_TRUE(SettleUntil([&] { return Roots() == Strings{to.toStdString()}; }, 5000))
            << from.toStdString() << " became " << (Roots().empty() ? "nothing" : Roots().front());
        EXPECT_EQ(f.TreeView1.EditingNode(), nullptr) << to.toStdString();
    };
    rename("(new folder)", "Leisure");
    Exit(true);
    StartProgram(false);
    ASSERT_EQ(Roots(), Strings{"Leisure"});
    rename("Leisure", "Garden");
    Exit(false);
    StartProgram(false);
    EXPECT_EQ(Roots(), Strings{"Garden"});
    Exit(false);
}

}  // namespace
}  // namespace programtest
