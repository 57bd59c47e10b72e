// A form with one control of every kind, shown in real widgets: placed at
// the model's twips, working both ways, and on screen.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>

#include "gui_fixture.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/text_compare.h"
#include "platform/ui/timer.h"
#include "platform/ui/tree_view.h"
#include "support/qt_wait.h"

namespace {

using guitest::GuiTest;

// The form most tests in this file share. Each member is a model object that joins the form
// through its this argument; the widgets come into being only when a test calls Show. Members are
// constructed in declaration order, so mnuFile and fraKind already exist when mnuOpen, optWeb and
// optFile name them as parent. Keep a parent above its children when adding controls.
struct AllControls : ui::Form {
    ui::Menu mnuFile{this, "mnuFile", nullptr, "&File"};
    ui::Menu mnuOpen{this, "mnuOpen", &mnuFile, "&Open\tCtrl+O", "Ctrl+O"};
    ui::Label lblTitle{this, "lblTitle", nullptr, "&Title:"};
    ui::TextBox txtTitle{this, "txtTitle"};
    ui::CommandButton cmdOK{this, "cmdOK", nullptr, "&OK"};
    ui::CheckBox chkBold{this, "chkBold", nullptr, "Bold"};
    ui::Frame fraKind{this, "fraKind", nullptr, "Kind"};
    ui::OptionButton optWeb{this, "optWeb", &fraKind, "Web"};
    ui::OptionButton optFile{this, "optFile", &fraKind, "File"};
    ui::PictureBox picBox{this, "picBox"};
    ui::Image imgLogo{this, "imgLogo"};
    ui::Shape shpBox{this, "shpBox"};
    ui::Line linRule{this, "linRule"};
    ui::ProgressBar prgLoad{this, "prgLoad"};
    ui::Slider sldZoom{this, "sldZoom"};
    ui::ListBox lstItems{this, "lstItems"};
    ui::ComboBox cboKind{this, "cboKind"};
    ui::TreeView tvFolders{this, "tvFolders"};
    ui::ListView lvRecords{this, "lvRecords"};
    ui::SSTab tabPages{this, "tabPages", 2};
    ui::TextBox txtOnTab2{this, "txtOnTab2"};
    ui::Toolbar Toolbar1{this, "Toolbar1"};
    ui::StatusBar StatusBar1{this, "StatusBar1"};
    ui::Timer Timer1{this, "Timer1", 0};
    ui::ImageList ImageList1{this, "ImageList1"};
    // The handlers append here in the order they run. Tests clear it between steps and mostly
    // compare the whole vector, so a missing, extra or misordered event fails alike.
    std::vector<std::string> log;

    // Everything is filled in before the form is shown, so the tests also check that a widget
    // starts out with the state its model already has. The handlers are assigned last, after the
    // lists and the tree are filled, so the setup itself leaves nothing in log.
    AllControls() : Form("frmAll") {
        Caption("All controls");
        Width(9000);
        Height(7000);
        Toolbar1.Align(ui::vbAlignTop);
        Toolbar1.Height(420);
        Toolbar1.Add(-1, "new", "New");
        Toolbar1.Add(-1, "save", "Save");
        StatusBar1.Align(ui::vbAlignBottom);
        StatusBar1.Height(300);
        StatusBar1.Panels(vb::Variant(1)).Text("Ready");
        lblTitle.Move(120, 600, 900, 300);
        txtTitle.Move(1080, 600, 3000, 315);
        txtTitle.TabIndex(0);
        cmdOK.Move(4200, 600, 1200, 375);
        cmdOK.TabIndex(1);
        chkBold.Move(5520, 600, 1200, 315);
        chkBold.TabIndex(2);
        fraKind.Move(120, 1080, 2400, 1200);
        // A control inside the frame is placed relative to the frame, not to the form.
        optWeb.Move(120, 300, 1800, 300);
        optFile.Move(120, 660, 1800, 300);
        picBox.Move(2640, 1080, 1200, 1200);
        picBox.BackColor(ui::RGB(255, 255, 255));
        picBox.Line(0, 0, 1000, 1000, ui::RGB(255, 0, 0), "BF");
        imgLogo.Move(3960, 1080, 600, 600);
        shpBox.Move(4680, 1080, 900, 600);
        shpBox.FillStyle(0);
        shpBox.FillColor(ui::RGB(0, 0, 255));
        linRule.X1(120);
        linRule.Y1(2400);
        linRule.X2(6000);
        linRule.Y2(2400);
        prgLoad.Move(120, 2520, 3000, 300);
        prgLoad.Value(50);
        sldZoom.Move(3240, 2520, 2400, 450);
        lstItems.Move(120, 3000, 2000, 1200);
        lstItems.AddItem("alpha");
        lstItems.AddItem("beta");
        lstItems.AddItem("gamma");
        cboKind.Move(2280, 3000, 2000, 315);
        cboKind.AddItem("Web page");
        cboKind.AddItem("Text");
        tvFolders.Move(4440, 3000, 2200, 1800);
        // The empty Variant means no relative, so this node goes to the top level; the next Add
        // names "root" as its relative and becomes its child.
        ui::Node& root = tvFolders.Nodes().Add(vb::Variant(), ui::tvwLast, "root", "Favorites");
        tvFolders.Nodes().Add(vb::Variant("root"), ui::tvwChild, "news", "News");
        // The child row must be visible: a later test clicks the "News" row at its visualItemRect,
        // and a row under a collapsed parent has no rectangle to click.
        root.Expanded(true);
        lvRecords.Move(120, 4320, 4000, 1000);
        lvRecords.View(ui::lvwReport);
        lvRecords.ColumnHeaders().Add(-1, "t", "Title", 2000);
        lvRecords.ListItems().Add(-1, "r1", "First record");
        tabPages.Move(6720, 600, 2000, 1800);
        tabPages.TabCaption(0, "General");
        tabPages.TabCaption(1, "More");
        txtOnTab2.Move(120, 600, 1200, 315);
        // Tabs count from 0, so 1 is the second tab. Tab 0 is the one in front at first, which is
        // why this box starts out hidden.
        tabPages.PlaceOnTab(txtOnTab2, 1);

        // Indices 0, 1 and 2 went to the title, the button and the check box above. Numbering the
        // rest from 3 keeps those three first in the tab order, which the Tab key test relies on.
        int next = 3;
        for (ui::Control* c : Controls())
            if (c != &txtTitle && c != &cmdOK && c != &chkBold) c->TabIndex(next++);
        cmdOK.Click = [this] { log.push_back("cmdOK_Click"); };
        chkBold.Click = [this] { log.push_back("chkBold_Click " + std::to_string(chkBold.Value())); };
        optFile.Click = [this] { log.push_back("optFile_Click"); };
        txtTitle.Change = [this] { log.push_back("txtTitle_Change"); };
        // The key comes in by reference, and setting it to 0 drops the character before it reaches
        // the text, so no Change follows for it.
        txtTitle.KeyPress = [this](int& KeyAscii) {
            if (KeyAscii == '#') KeyAscii = 0;  // the title refuses this character
        };
        lstItems.Click = [this] { log.push_back("lstItems_Click " + std::to_string(lstItems.ListIndex())); };
        tvFolders.NodeClick = [this](ui::Node* n) { log.push_back("NodeClick " + n->Key()); };
        Toolbar1.ButtonClick = [this](ui::Button* b) { log.push_back("ButtonClick " + b->Key()); };
        mnuOpen.Click = [this] { log.push_back("mnuOpen_Click"); };
        tabPages.Click = [this](int previous) { log.push_back("tab_Click " + std::to_string(previous)); };
        txtTitle.OLEDropMode(ui::vbOLEDropManual);
        // Files are written before the text, whatever order the source offered them in, so the log
        // entry is predictable. The Effect set here is what the drag source gets back as the drop
        // action.
        txtTitle.OLEDragDrop = [this](ui::DataObject& Data, int& Effect, int, int, float, float) {
            std::string s = "drop";
            for (const auto& f : Data.Files()) s += " file:" + f;
            if (Data.GetFormat(ui::vbCFText)) s += " text:" + Data.GetText(ui::vbCFText);
            log.push_back(s);
            Effect = ui::vbDropEffectCopy;
        };
    }
};

// Converts the model's twips to pixels at 15 to the pixel, rounding each of the four values by
// itself: 2000 twips give 133 and 1000 give 67. The result is relative to the control's container,
// so it compares directly with QWidget::geometry() but needs the client area's offset before it is
// used on a picture of the whole window.
QRect PxRect(const ui::Control& c) {
    return QRect(qRound(c.Left() / 15), qRound(c.Top() / 15), qRound(c.Width() / 15), qRound(c.Height() / 15));
}

TEST_F(GuiTest, EveryControlOfAShownFormBecomesAWidgetAtItsPlace) {
    AllControls f;
    f.Show();
    Settle();
    ASSERT_NE(Win(f), nullptr);
    EXPECT_EQ(Win(f)->windowTitle(), "All controls");
    // Pairs a control with the Qt class its widget must be or derive from; inherits() accepts
    // subclasses, so the view may use its own.
    struct Case {
        const ui::Control* control;
        const char* qtClass;
    } cases[] = {
        {&f.lblTitle, "QLabel"},        {&f.txtTitle, "QLineEdit"},     {&f.cmdOK, "QPushButton"},
        {&f.chkBold, "QCheckBox"},      {&f.fraKind, "QGroupBox"},      {&f.optWeb, "QRadioButton"},
        {&f.prgLoad, "QProgressBar"},   {&f.sldZoom, "QSlider"},        {&f.lstItems, "QListWidget"},
        {&f.cboKind, "QComboBox"},      {&f.tvFolders, "QTreeWidget"},  {&f.lvRecords, "QTreeWidget"},
        {&f.Toolbar1, "QToolBar"},      {&f.picBox, "QWidget"},         {&f.StatusBar1, "QFrame"},
    };
    for (const Case& c : cases) {
        QWidget* w = W(*c.control);
        ASSERT_NE(w, nullptr) << c.control->Name();
        EXPECT_TRUE(w->inherits(c.qtClass)) << c.control->Name() << " is " << w->metaObject()->className();
        EXPECT_TRUE(w->isVisible()) << c.control->Name();
        // Docked bars are left out because the docking sets their place and width, not the numbers
        // given to Move.
        if (c.control->Align() == ui::vbAlignNone) EXPECT_EQ(w->geometry(), PxRect(*c.control)) << c.control->Name();
    }
    // Inside a frame, at the frame's own coordinates.
    EXPECT_EQ(W(f.optWeb)->parentWidget(), W(f.fraKind));
    // 120 and 300 twips are 8 and 20 pixels. Measured from the form the same spot would be 16, 92,
    // since the frame itself stands at 8, 72.
    EXPECT_EQ(W(f.optWeb)->pos(), QPoint(8, 20));
    // Controls without a window have no widget; the control on the second
    // tab hides until its tab is chosen.
    EXPECT_EQ(W(f.Timer1), nullptr);
    // W gives null for a control that has no widget, so code using it on such a control must check
    // first.
    EXPECT_EQ(W(f.ImageList1), nullptr);
    EXPECT_FALSE(W(f.txtOnTab2)->isVisible());
    // A QLabel without a buddy would draw the ampersand as it stands, so the view has to take it
    // out. Qt menus read the same mark themselves, so the menu texts below keep it, and they show
    // what follows the tab as the shortcut.
    EXPECT_EQ(static_cast<QLabel*>(W(f.lblTitle))->text(), "Title:");
    auto* bar = static_cast<QMainWindow*>(Win(f))->menuBar();
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[0]->menu()->actions()[0]->text(), "&Open\tCtrl+O");
    // The docked bars span the form's width.
    EXPECT_EQ(W(f.Toolbar1)->width(), W(f.Toolbar1)->parentWidget()->width());
}

TEST_F(GuiTest, ScreenshotOfTheShownFormShowsItsControls) {
    AllControls f;
    f.Show();
    ASSERT_TRUE(testwait::Until([&] { return Win(f) && Win(f)->isVisible(); }, 2000));
    Settle();
    QImage shot = Win(f)->grab().toImage();
    QString dir = QString(ENOTRA_BINARY_DIR) + "/screenshots";
    // QImage::save does not create directories, so the path is made first; mkpath also succeeds
    // when it is already there.
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/gui_all_controls.png"));
    ASSERT_FALSE(shot.isNull());
    // The grabbed picture includes the menu bar, while the model counts from the client area's
    // corner. This offset turns one into the other.
    QPoint client = gui::View::Instance().ClientOf(f)->mapTo(Win(f), QPoint(0, 0));
    // Every control drawn shows more than one colour where it stands; the
    // empty form around them shows one.
    for (const ui::Control* c : std::initializer_list<const ui::Control*>{
             &f.txtTitle, &f.cmdOK, &f.chkBold, &f.fraKind, &f.lstItems, &f.tvFolders, &f.prgLoad, &f.lblTitle}) {
        // Translating by the client offset alone is right only for controls placed directly on the
        // form. One inside the frame would need the frame's position added too.
        EXPECT_GT(guitest::ColourCount(shot, PxRect(*c).translated(client)), 2) << c->Name();
    }
    // The picture box drew its red box, the shape its blue fill.
    QRect pic = PxRect(f.picBox).translated(client);
    // 20 pixels are 300 twips, well inside the filled box, which reaches to 1000 twips (about 66
    // pixels), and clear of any border.
    EXPECT_EQ(QColor(shot.pixel(pic.left() + 20, pic.top() + 20)), QColor(255, 0, 0));
    QRect shp = PxRect(f.shpBox).translated(client);
    EXPECT_EQ(QColor(shot.pixel(shp.center())), QColor(0, 0, 255));
    // The spot at 500, 300 pixels is 7500, 4500 twips: right of the tree, which ends at 6640, and
    // below the tabs, which end at 2400. A control added there would break this check.
    EXPECT_EQ(guitest::ColourCount(shot, QRect(client + QPoint(500, 300), QSize(8, 8))), 1);
}

// Every step acts on the widget and then reads the model, and often the widget again, so both
// directions are checked. The steps build on each other: the caret and text left by one are the
// starting point of the next.
TEST_F(GuiTest, UserInputReachesTheModelsEvents) {
    AllControls f;
    f.Show();
    Settle();
    QTest::mouseClick(W(f.cmdOK), Qt::LeftButton);
    QTest::mouseClick(W(f.chkBold), Qt::LeftButton);
    QTest::mouseClick(W(f.optFile), Qt::LeftButton);
    EXPECT_EQ(f.chkBold.Value(), ui::vbChecked);
    EXPECT_TRUE(static_cast<QCheckBox*>(W(f.chkBold))->isChecked());
    EXPECT_TRUE(f.optFile.Value());
    EXPECT_FALSE(f.optWeb.Value());

    // Typing goes through the model: its KeyPress may swallow a character.
    f.log.clear();
    QTest::keyClicks(W(f.txtTitle), "ab#c");
    EXPECT_EQ(f.txtTitle.Text(), "abc");
    EXPECT_EQ(static_cast<QLineEdit*>(W(f.txtTitle))->text(), "abc");
    // Four keys were typed but only three changed the text, as '#' was refused.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "txtTitle_Change"), 3);
    // The caret goes from 3 to 2, then Backspace takes the "b" before it. That leaves "ac" with
    // the caret at 1, where the accented letter goes in next.
    QTest::keyClick(W(f.txtTitle), Qt::Key_Left);
    QTest::keyClick(W(f.txtTitle), Qt::Key_Backspace);
    EXPECT_EQ(f.txtTitle.Text(), "ac");
    EXPECT_EQ(f.txtTitle.SelStart(), 1);
    EXPECT_EQ(static_cast<QLineEdit*>(W(f.txtTitle))->cursorPosition(), 1);
    // The event carries a text but no key code, so the character can only come from the event's
    // text. The model holds it as UTF-8, two bytes for one character.
    QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("é"));
    QApplication::sendEvent(W(f.txtTitle), &accented);
    EXPECT_EQ(f.txtTitle.Text(), "aéc");

    // Tab moves the focus in the model's tab order.
    f.txtTitle.SetFocus();
    // The focus is checked in the model and in Qt, since the two could drift apart if Qt followed
    // its own tab order.
    QTest::keyClick(W(f.txtTitle), Qt::Key_Tab);
    EXPECT_EQ(ui::FocusedControl(), &f.cmdOK);
    EXPECT_EQ(QApplication::focusWidget(), W(f.cmdOK));

    // A list row, a tree node, a toolbar button, a menu item, a tab.
    f.log.clear();
    auto* list = static_cast<QListWidget*>(W(f.lstItems));
    // Item views take the mouse on their viewport, and visualItemRect is in the viewport's
    // coordinates, so the click must be sent there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(f.lstItems.ListIndex(), 1);
    auto* tree = static_cast<QTreeWidget*>(W(f.tvFolders));
    QTreeWidgetItem* news = tree->topLevelItem(0)->child(0);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->text(0), "News");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(news).center());
    EXPECT_EQ(f.tvFolders.SelectedItem(), &f.tvFolders.Nodes()("news"));
    auto* toolbar = static_cast<QToolBar*>(W(f.Toolbar1));
    QTest::mouseClick(toolbar->widgetForAction(toolbar->actions()[1]), Qt::LeftButton);
    // Triggering the action runs the item without opening the menu, whose popup would otherwise
    // need mouse events of its own.
    static_cast<QMainWindow*>(Win(f))->menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    // The widget of the tab control only contains the tab bar, so the bar is looked up below it.
    // Click is then given the tab that was left, 0, and not the one chosen.
    static_cast<QTabBar*>(W(f.tabPages)->findChild<QTabBar*>())->setCurrentIndex(1);
    EXPECT_EQ((std::vector<std::string>{"lstItems_Click 1", "NodeClick news", "ButtonClick save", "mnuOpen_Click",
                                        "tab_Click 0"}),
              f.log);
    EXPECT_EQ(f.tabPages.Tab(), 1);
    EXPECT_TRUE(W(f.txtOnTab2)->isVisible());

    // A menu shortcut typed in a control runs the item.
    f.log.clear();
    // The shortcut is the one mnuOpen was declared with. The log must hold nothing else: a
    // txtTitle_Change would mean the key also reached the text.
    QTest::keyClick(W(f.txtTitle), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(f.log, std::vector<std::string>{"mnuOpen_Click"});
}

TEST_F(GuiTest, ADropFromAnotherProgramReachesOLEDragDropInTheModelsFormats) {
    AllControls f;
    f.Show();
    Settle();
    // One drop offers files and text together. The paths are only passed on, so the files need not
    // exist; the blank in the first checks that it arrives as a plain path and not in its URL form
    // with %20.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c.png")});
    mime.setText("dropped words");
    QWidget* target = W(f.txtTitle);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(f.log, std::vector<std::string>{"drop file:/tmp/a b.txt file:/tmp/c.png text:dropped words"});
    // A control that takes no drops refuses them.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(W(f.cmdOK), &refused);
    EXPECT_FALSE(W(f.cmdOK)->acceptDrops());
}

// All changes are made in one go and looked at after a single Settle, so none may depend on the
// loop running in between.
TEST_F(GuiTest, ModelChangesReachTheWidgets) {
    AllControls f;
    f.Show();
    Settle();
    f.txtTitle.Text("set by code");
    // Characters 4 and 5 of "set by code" are "by", which the widget must show as selected.
    f.txtTitle.SelStart(4);
    f.txtTitle.SelLength(2);
    f.cmdOK.Caption("&Go");
    f.lstItems.AddItem("delta", 0);
    f.lstItems.ListIndex(0);
    f.prgLoad.Value(100);
    f.StatusBar1.Panels(vb::Variant(1)).Text("Saving");
    f.tvFolders.Nodes().Add(vb::Variant("root"), ui::tvwChild, "sport", "Sport");
    f.lblTitle.Visible(false);
    f.chkBold.Enabled(false);
    f.cboKind.ListIndex(1);
    // At 15 twips to the pixel this is 72, 60, 160, 21, the geometry checked below.
    f.txtTitle.Move(1080, 900, 2400, 315);
    f.txtTitle.BackColor(ui::RGB(0x12, 0x34, 0x56));
    f.Caption("  Renamed");
    f.cmdOK.FontBold(true);
    f.cmdOK.FontSize(12);
    f.cmdOK.ToolTipText("Saves the record");
    f.cmdOK.MousePointer(ui::vbHourglass);
    Settle();
    EXPECT_TRUE(W(f.cmdOK)->font().bold());
    EXPECT_DOUBLE_EQ(W(f.cmdOK)->font().pointSizeF(), 12.0);
    EXPECT_EQ(W(f.cmdOK)->toolTip(), "Saves the record");
    EXPECT_EQ(W(f.cmdOK)->cursor().shape(), Qt::WaitCursor);
    auto* edit = static_cast<QLineEdit*>(W(f.txtTitle));
    EXPECT_EQ(edit->text(), "set by code");
    EXPECT_EQ(edit->selectedText(), "by");
    EXPECT_EQ(edit->geometry(), QRect(72, 60, 160, 21));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(static_cast<QPushButton*>(W(f.cmdOK))->text(), "&Go");
    auto* list = static_cast<QListWidget*>(W(f.lstItems));
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "delta");
    EXPECT_EQ(list->currentRow(), 0);
    // The bar runs on a finer scale than the model: a model value of 100 stands at 10000 in the
    // widget.
    EXPECT_EQ(static_cast<QProgressBar*>(W(f.prgLoad))->value(), 10000);
    EXPECT_NE(W(f.StatusBar1)->findChild<QLabel*>()->text().indexOf("Saving"), -1);
    auto* tree = static_cast<QTreeWidget*>(W(f.tvFolders));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "Sport");
    EXPECT_FALSE(W(f.lblTitle)->isVisible());
    EXPECT_FALSE(W(f.chkBold)->isEnabled());
    EXPECT_EQ(static_cast<QComboBox*>(W(f.cboKind))->currentText(), "Text");
    EXPECT_EQ(Win(f)->windowTitle(), "Renamed") << "the title bar shows the caption without its padding";
    // The model's events fired once each: a model change is no user input.
    EXPECT_TRUE(f.log.empty() || std::count(f.log.begin(), f.log.end(), "lstItems_Click 0") == 1);
}

TEST_F(GuiTest, UnloadTakesTheWindowAwayAndAShowAgainBuildsIt) {
    AllControls f;
    f.Show();
    Settle();
    // A QPointer turns null when its object is deleted, so it tells a destroyed window from one
    // merely hidden. The form object outlives its window, and the second Show builds new widgets
    // from it; widget pointers must not be kept across an Unload.
    QPointer<QWidget> first = Win(f);
    EXPECT_TRUE(f.Unload());
    Settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(W(f.txtTitle), nullptr);
    f.Show();
    Settle();
    ASSERT_NE(W(f.txtTitle), nullptr);
    EXPECT_TRUE(W(f.txtTitle)->isVisible());
}

TEST_F(GuiTest, ClosingTheWindowRunsQueryUnloadWhichMayCancel) {
    // Answers each close request with the current value of cancel, where nonzero keeps the form,
    // and records the reason it was given.
    struct Closing : ui::Form {
        int cancel = 1;
        std::vector<int> modes;
        Closing() : Form("frmClosing") {}
        void Form_QueryUnload(int& Cancel, int UnloadMode) override {
            modes.push_back(UnloadMode);
            Cancel = cancel;
        }
    } f;
    f.Show();
    Settle();
    // close() delivers its event before it returns, so the result can be read without Settle.
    Win(f)->close();
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(Win(f)->isVisible());
    f.cancel = 0;
    Win(f)->close();
    EXPECT_FALSE(f.Loaded());
    // One entry for each close, the refused one included, so the question is asked once per
    // attempt.
    EXPECT_EQ(f.modes, (std::vector<int>{ui::vbFormControlMenu, ui::vbFormControlMenu}));
}

}  // namespace

namespace {

TEST_F(GuiTest, DockedBarsSitAtTheEdgesOfTheClientArea) {
    AllControls f;
    f.Show();
    Settle();
    QWidget* client = gui::View::Instance().ClientOf(f);
    EXPECT_EQ(W(f.Toolbar1)->geometry().top(), 0);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the minus 1.
    EXPECT_EQ(W(f.StatusBar1)->geometry().bottom(), client->height() - 1);
    EXPECT_TRUE(W(f.StatusBar1)->isVisible());
}

TEST_F(GuiTest, TreeLabelEditingAndDropHighlightShowInTheTree) {
    AllControls f;
    std::vector<std::string> edits;
    // A Null is written as a word so that it cannot be mistaken for an empty label. The first
    // argument is left alone, so the edit stands.
    f.tvFolders.AfterLabelEdit = [&](int&, vb::Variant& NewString) {
        edits.push_back(NewString.IsNull() ? "Null" : vb::CStr(NewString));
    };
    f.Show();
    Settle();
    auto* tree = static_cast<QTreeWidget*>(W(f.tvFolders));
    ui::Node& news = f.tvFolders.Nodes()("news");
    // The colour is read without Settle, so the highlight must reach the row at once. Taking it
    // off must leave no brush at all, not one in the normal background colour.
    f.tvFolders.DropHighlight(&news);
    QTreeWidgetItem* item = tree->topLevelItem(0)->child(0);
    EXPECT_EQ(item->background(0).color(), tree->palette().highlight().color());
    f.tvFolders.DropHighlight(nullptr);
    EXPECT_EQ(item->background(0).style(), Qt::NoBrush);

    f.tvFolders.SelectedItem(&news);
    f.tvFolders.StartLabelEdit();
    Settle();
    // Qt edits a tree row in a line edit created below the tree for the occasion, and Return
    // commits it. The item fetched earlier is used again afterwards, so the edit must update that
    // row rather than replace it.
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Headlines");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(edits, std::vector<std::string>{"Headlines"});
    EXPECT_EQ(news.Text(), "Headlines");
    EXPECT_EQ(item->text(0), "Headlines");
}

// A tree filled node by node is drawn in one go once the loop runs; what
// needs a row (the selection) finds it at once, and a node removed never
// leaves a row behind.
TEST_F(GuiTest, TreeFilledNodeByNodeShowsEveryNodeInItsPlace) {
    AllControls f;
    f.Show();
    Settle();
    auto* tree = static_cast<QTreeWidget*>(W(f.tvFolders));
    ui::Nodes& nodes = f.tvFolders.Nodes();
    auto texts = [](QTreeWidgetItem* parent) {
        std::vector<std::string> out;
        for (int i = 0; i < parent->childCount(); ++i) out.push_back(parent->child(i)->text(0).toStdString());
        return out;
    };
    for (int big : {3, 300}) {  // a few nodes go in one by one, many in one rebuild
        nodes.Clear();
        // Read before the loop runs: additions may wait, but a removal may not, as a row left
        // behind would stand for a node that no longer exists.
        EXPECT_EQ(tree->topLevelItemCount(), 0);  // no row of a node that is gone
        nodes.Add(vb::Variant(), ui::tvwLast, "top", "Top");
        std::vector<std::string> want;
        for (int i = 0; i < big; ++i) {
            want.push_back("n" + std::to_string(i));
            nodes.Add(vb::Variant("top"), ui::tvwChild, want.back(), want.back());
        }
        // Placed before the first child, and chosen before the loop runs.
        nodes.Add(vb::Variant("n0"), ui::tvwPrevious, "first", "first");
        want.insert(want.begin(), "first");
        f.tvFolders.SelectedItem(&nodes("first"));
        ASSERT_NE(tree->currentItem(), nullptr) << big;
        EXPECT_EQ(tree->currentItem()->text(0), "first");
        Settle();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(texts(tree->topLevelItem(0)), want) << big;
    }
    // A removal and an addition with no Settle between them, so both must hold when the tree is
    // next drawn.
    nodes.Remove(vb::Variant("n1"));
    nodes.Add(vb::Variant("top"), ui::tvwChild, "last", "last");
    Settle();
    const std::vector<std::string> shown = texts(tree->topLevelItem(0));
    // The second pass left "first" and 300 others; one removed and one added makes 301 again. The
    // size alone would not show that anything happened, so the two checks after it look for the
    // names.
    ASSERT_EQ(shown.size(), 301u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "n1"), 0);
    EXPECT_EQ(shown.back(), "last");
}

}  // namespace

namespace {

TEST_F(GuiTest, ListViewTicksOfTheUserRaiseItemCheckAndThoseOfCodeDoNot) {
    AllControls f;
    f.lvRecords.Checkboxes(true);
    std::vector<std::string> checks;
    f.lvRecords.ItemCheck = [&](ui::ListItem* item) {
        checks.push_back(item->Key() + (item->Checked() ? " on" : " off"));
    };
    f.Show();
    Settle();
    auto* tree = static_cast<QTreeWidget*>(W(f.lvRecords));
    QTreeWidgetItem* row = tree->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    // The model counts its items from 1, the tree its rows from 0, so both lines here speak of the
    // same record.
    f.lvRecords.ListItems()(1).Checked(true);  // code: shown, no event
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    // Qt reports a changed tick the same way whether code or the user made it, so the view must
    // tell its own updates apart. Only "r1 off" may be logged; an "r1 on" would be the echo of the
    // line above.
    row->setCheckState(0, Qt::Unchecked);  // as the user's tick does
    EXPECT_FALSE(f.lvRecords.ListItems()(1).Checked());
    EXPECT_EQ(checks, std::vector<std::string>{"r1 off"});
}

// A list filled row by row, as the link selector fills its hundreds of
// links, sorted as it goes: the widget is drawn once, not anew for every
// row, and shows every row in the model's order with its address, colour
// and tick; a tick of the user's then lands on the row drawn there.
TEST_F(GuiTest, AListViewFilledRowByRowIsDrawnOnceWithEveryRowInItsPlace) {
    AllControls f;
    f.lvRecords.Checkboxes(true);
    f.lvRecords.ColumnHeaders().Add(-1, "u", "Address", 2000);
    f.Show();
    Settle();
    auto* tree = static_cast<QTreeWidget*>(W(f.lvRecords));
    int drawn = 0;
    // Connected after the form was first shown, so only the insertions caused by the filling are
    // counted. Each signal stands for one batch of rows, however many it holds.
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, tree, [&] { ++drawn; });
    f.lvRecords.Sorted(true);
    constexpr int kRows = 300;
    for (int i = 0; i < kRows; ++i) {
        // 7919 and 300 share no factor, so each number from 0 to 299 comes up exactly once, but
        // scattered: 0, 119, 238, 57 and so on. New rows therefore often belong between earlier
        // ones, and no two link texts are equal.
        ui::ListItem& row = f.lvRecords.ListItems().Add(-1, "K" + std::to_string(i),
                                                        "link " + std::to_string((i * 7919) % kRows));
        row.SubItems(1, "http://h/" + std::to_string(i));
        // The model's colours keep red in the lowest byte, so 0xFF0000 is blue, as the QColor
        // compared below shows.
        if (i % 3 == 0) row.ForeColor(0xFF0000);
    }
    // Found by key, since sorting has moved the row: its text is "link 295", from 5 * 7919 % 300.
    f.lvRecords.ListItems()("K5").Checked(true);
    Settle();
    EXPECT_LE(drawn, 2);
    const ui::ListItems& rows = f.lvRecords.ListItems();
    ASSERT_EQ(tree->topLevelItemCount(), rows.Count());
    for (int i = 1; i <= rows.Count(); ++i) {
        const ui::ListItem& row = rows(i);
        QTreeWidgetItem* it = tree->topLevelItem(i - 1);
        ASSERT_EQ(it->text(0).toStdString(), row.Text()) << i;
        EXPECT_EQ(it->text(1).toStdString(), row.SubItems(1)) << i;
        EXPECT_EQ(it->checkState(0) == Qt::Checked, row.Key() == "K5") << i;
        // The number behind the K is the loop's i, so K3 is blue and K4 is not. The row r1 was
        // there before the loop and was never coloured.
        const bool blue = row.Key() != "r1" && std::stoi(row.Key().substr(1)) % 3 == 0;
        EXPECT_EQ(it->foreground(0).color() == QColor(0, 0, 255), blue) << i;
        // Comparing each row with the one before is enough to prove the whole order; the first has
        // none before it.
        if (i > 1) EXPECT_LE(ui::NaturalCompare(rows(i - 1).Text(), row.Text()), 0) << i;
    }
    // Row 10 of the tree is item 11 of the model. After the sorting this holds only if the view
    // ties rows to items by their present place and not by the order they were added in.
    tree->topLevelItem(10)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(rows(11).Checked());
    EXPECT_EQ(rows.Count(), kRows + 1);
}

TEST_F(GuiTest, AnInputBoxGivesTheTextOrNothingOnCancel) {
    // InputBox does not return until its dialog is closed, so the answer has to be queued
    // beforehand; the timer fires inside the dialog's own event loop. A dialog that nobody closes
    // would hang the test.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The carriage return in the prompt must arrive as a line feed for Qt to break the line
        // there.
        EXPECT_EQ(d->labelText(), "Title of\nthe record");
        EXPECT_EQ(d->textValue(), "Old");
        d->setTextValue("New title");
        d->accept();
    });
    EXPECT_EQ(ui::InputBox("Title of\rthe record", "Rename", "Old"), "New title");
    // Closing the window counts as Cancel: the result is empty, not the default "Old". A caller
    // cannot tell this from an empty text that was confirmed.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ui::InputBox("Again", "Rename", "Old"), "");
}

}  // namespace
