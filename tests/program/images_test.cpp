// A picture attached to a record in the whole program: picked from disk in
// the image viewer, still attached after a restart; and the viewer and the
// explorer's open dialog on the desktop view, as the user sees them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "desktop_fixture.h"
#include "gui/qt_services.h"
#include "images/form3.h"
#include "images/open_dialog.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

// Writes a one-colour picture and returns its path as text, the form that serves both as the file
// dialog's answer and for comparing with Picture()->Path(). The file name's ending picks the
// format, since save() is given none.
std::string MakePicture(const fs::path& path, int w, int h, QColor colour) {
    fs::create_directories(path.parent_path());
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    img.save(QString::fromStdString(path.string()));
    return path.string();
}

TEST_F(ProgramStart, PictureAddedInTheViewerIsStillAttachedAfterARestart) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    RunFor(3000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    // Kept for the second run, whose checks of the button and the viewer mean something only if
    // the program opens on this same record again.
    const std::string record = f->txtRecNum.Text();
    const std::string pic = MakePicture(S().Root() / "pictures" / "sunset.png", 64, 48, QColor(200, 90, 30));

    // Ctrl+M opens the viewer; Add picks the picture from disk.
    ChooseMenu(f->mnuToolsAddImage);
    RunFor(300);
    ASSERT_TRUE(Form3.IsLoaded());
    AnswerFileDialog(pic);
    Click(Form3->cmdAddImage);
    RunFor(300);
    EXPECT_EQ(Form3->cboImages.Text(), "sunset.png");
    ASSERT_TRUE(Form3->imgMain.Picture());
    EXPECT_EQ(Form3->imgMain.Picture()->Path(), pic);
    // Button 13 is the toolbar's picture button: its value is 1 while the record shown has a
    // picture and 0 when it has none.
    EXPECT_EQ(f->Toolbar1.Buttons(vb::Variant(13)).Value(), 1);
    Click(Form3->cmdClose);
    RunFor(300);

    // A restart on the same collection.
    for (int i = 0; i < 4; ++i) AnswerMsgBox(ui::vbOK);
    // The pointer f must not be used past this unload; it is fetched anew from IfLoaded() once the
    // second Main() has run.
    f->Unload();
    RunFor(1000);
    ASSERT_FALSE(mainwin::Form1.IsLoaded());
    Services().Reset();
    NewRun();
    ASSERT_TRUE(Main());
    RunFor(3000);
    f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->txtRecNum.Text(), record);
    EXPECT_EQ(f->Toolbar1.Buttons(vb::Variant(13)).Value(), 1);
    // No file dialog answer is set for this opening, so what the viewer shows can only come from
    // what the first run stored.
    f->Toolbar1.UserClickButton(13);
    RunFor(300);
    ASSERT_TRUE(Form3.IsLoaded());
    EXPECT_EQ(Form3->cboImages.Text(), "sunset.png");
    EXPECT_TRUE(Form3->imgMain.Visible());
    ASSERT_TRUE(Form3->imgMain.Picture());
    EXPECT_EQ(Form3->imgMain.Picture()->Path(), pic);
    for (int i = 0; i < 4; ++i) AnswerMsgBox(ui::vbOK);
    f->Unload();
    RunFor(500);
    Services().Reset();
}

// The viewer left open while the user moves between records: each record's
// own pictures fill it, and a record without any leaves it empty with the
// picture button up.
TEST_F(ProgramStart, OpenViewerFollowsTheRecordShown) {
    // The first run makes the database; the program is then closed so that rows can be added
    // before the next start reads them.
    StartFirstRun();
    CloseProgram();
    NewRun();
    {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        d->Execute("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Harbour', 'Boats in the harbour')");
        d->Execute("INSERT INTO Imports (DocNum, Title, Text1) VALUES (3, 'Fields', 'Wheat fields')");
        // Asks the next start to open on record 1, the place the walk 1, 2, 1, 2, 3 through the
        // records begins.
        d->Execute("UPDATE UserSelections SET LastCurrentRec = 1");
        d->Close();
    }
    const std::string sunset = MakePicture(S().Root() / "pictures" / "sunset.png", 64, 48, QColor(200, 90, 30));
    const std::string boats = MakePicture(S().Root() / "pictures" / "boats.png", 48, 64, QColor(20, 60, 200));
    ASSERT_TRUE(Main());
    RunFor(3000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->txtRecNum.Text(), "1");

    // Record 1 gets the sunset, through the open viewer.
    ChooseMenu(f->mnuToolsAddImage);
    RunFor(300);
    ASSERT_TRUE(Form3.IsLoaded());
    AnswerFileDialog(sunset);
    Click(Form3->cmdAddImage);
    RunFor(300);
    ASSERT_EQ(Form3->cboImages.Text(), "sunset.png");

    // Next, with the viewer still open: record 2 has nothing yet.
    f->Toolbar1.UserClickButton(3);
    RunFor(800);
    ASSERT_EQ(f->txtRecNum.Text(), "2");
    ASSERT_TRUE(Form3.IsLoaded());
    // The list has to be emptied as well as the picture hidden, or record 1's sunset.png would
    // still stand in it over record 2.
    EXPECT_EQ(Form3->cboImages.ListCount(), 0);
    EXPECT_FALSE(Form3->imgMain.Visible());
    EXPECT_EQ(f->Toolbar1.Buttons(vb::Variant(13)).Value(), 0);
    // Adding here, in a viewer opened over record 1, shows that Add attaches to the record now
    // shown; the rows read at the end confirm it.
    AnswerFileDialog(boats);
    Click(Form3->cmdAddImage);
    RunFor(300);
    EXPECT_EQ(Form3->cboImages.Text(), "boats.png");

    // Back to record 1 and on to record 2 again: each shows its own picture.
    f->Toolbar1.UserClickButton(2);
    RunFor(800);
    ASSERT_EQ(f->txtRecNum.Text(), "1");
    EXPECT_EQ(Form3->cboImages.Text(), "sunset.png");
    EXPECT_TRUE(Form3->imgMain.Visible());
    ASSERT_TRUE(Form3->imgMain.Picture());
    EXPECT_EQ(Form3->imgMain.Picture()->Path(), sunset);
    EXPECT_EQ(f->Toolbar1.Buttons(vb::Variant(13)).Value(), 1);
    f->Toolbar1.UserClickButton(3);
    RunFor(800);
    ASSERT_EQ(f->txtRecNum.Text(), "2");
    EXPECT_EQ(Form3->cboImages.Text(), "boats.png");
    ASSERT_TRUE(Form3->imgMain.Picture());
    EXPECT_EQ(Form3->imgMain.Picture()->Path(), boats);
    // Record 3 never gets a picture, so this step takes the viewer from filled back to empty,
    // after record 2's boats were shown.
    f->Toolbar1.UserClickButton(3);
    RunFor(800);
    ASSERT_EQ(f->txtRecNum.Text(), "3");
    EXPECT_EQ(Form3->cboImages.ListCount(), 0);
    EXPECT_FALSE(Form3->imgMain.Visible());
    EXPECT_EQ(f->Toolbar1.Buttons(vb::Variant(13)).Value(), 0);

    Click(Form3->cmdClose);
    RunFor(300);
    CloseProgram();
    // The third argument opens the database read-only: the check looks at what the closed program
    // left and changes nothing.
    auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string(), false, true);
    auto rs = d->OpenRecordset("SELECT DocNum FROM Images ORDER BY DocNum");
    std::vector<long> docs;
    for (; !rs->EOF_(); rs->MoveNext()) docs.push_back(vb::CLng(rs->Fields(0).Value()));
    d->Close();
    // One row each for records 1 and 2 shows that moving back and forth neither stored a picture
    // twice nor gave one to record 3.
    EXPECT_EQ(docs, (std::vector<long>{1, 2}));
}

// Gives a control's rectangle in the window's own coordinates, which are the ones used to pick a
// pixel from a grab of that window. A control without a widget gives an empty rectangle, so
// callers test isEmpty() before they use its centre.
QRect AreaIn(QWidget* window, const ui::Control& c) {
    QWidget* w = gui::View::Instance().WidgetOf(c);
    return w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
}

TEST_F(DesktopStart, ViewerShowsThePictureAndTheExplorerDialogItsBand) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    mainwin::StorePref("PrefText03", vb::Variant("True"));
    SettleUntil(StartEnded, 5000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);
    // With a single colour throughout, the middle pixel is the same green at whatever scale the
    // picture is drawn.
    const std::string pic = MakePicture(S().Root() / "pictures" / "green.png", 2000, 1000, QColor(20, 180, 60));

    f->Toolbar1.UserClickButton(13);
    ASSERT_TRUE(SettleUntil([] { return Form3.IsLoaded(); }, 5000));
    AnswerFileDialog(pic);
    Form3->cmdAddImage.UserClick();
    QWidget* win = gui::View::Instance().WindowOf(*Form3);
    ASSERT_NE(win, nullptr);
    // Adds up the distances of the three channels, allowing small drawing differences: (25, 170,
    // 65) gives 5 + 10 + 5 = 20 and passes, white gives 235 + 75 + 195 = 505 and does not.
    auto green = [](const QColor& c) {
        return std::abs(c.red() - 20) + std::abs(c.green() - 180) + std::abs(c.blue() - 60) < 30;
    };
    // The picture shown: its green drawn in the middle of the picture area.
    SettleUntil(
        [&] {
            const QRect at = AreaIn(win, Form3->imgMain);
            // The order matters: the grab and its pixel are only taken once the window is visible
            // and the picture area has a size.
            return win->isVisible() && !at.isEmpty() && green(win->grab().toImage().pixelColor(at.center()));
        },
        5000);
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), "eNotra Image Viewer");
    // One grab serves both the saved shot and the colour check, so the file kept shows exactly
    // what was judged.
    const QImage shot = win->grab().toImage();
    EXPECT_TRUE(SaveShot(shot, "image_viewer.png"));
    // The picture's green fills the middle of the picture area.
    const QRect area = AreaIn(win, Form3->imgMain);
    ASSERT_FALSE(area.isEmpty());
    const QColor mid = shot.pixelColor(area.center());
    EXPECT_LT(std::abs(mid.red() - 20) + std::abs(mid.green() - 180) + std::abs(mid.blue() - 60), 30)
        << mid.name().toStdString();
    Form3->cmdClose.UserClick();
    SettleStep();

    // The explorer's dialog on the desktop: Qt's own, with the band across
    // its foot, the main window usable beside it.
    gui::QtServices qt;
    ui::FileDialogRequest req;
    req.title = images::kExplorerTitle;
    req.initDir = (S().Root() / "pictures").string();
    req.band = images::BandText(1);
    req.modeless = true;
    // The condition that ends the band; the timer below makes it true by setting gbInternalDrop.
    req.bandStops = [] { return gbInternalDrop || gbNoSourceUrl; };
    bool seen = false;
    // Set before FileDialog() is called, because that call returns only when the dialog ends: the
    // checks run from the event loop while it is open.
    QTimer::singleShot(300, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            seen = true;
            EXPECT_EQ(d->windowTitle(), " eNotra Explorer ");
            EXPECT_FALSE(d->isModal());
            auto* band = d->findChild<QLabel*>("band");
            ASSERT_NE(band, nullptr);
            EXPECT_TRUE(band->isVisible());
            EXPECT_TRUE(band->text().contains("To SAVE A FILE, drag the file to the  Drop Target"));
            EXPECT_TRUE(SaveShot(d->grab().toImage(), "explorer_dialog.png"));
            // A drop begins: the band goes.
            gbInternalDrop = true;
            // The wait gives the dialog time to notice the flag. With d as the timer's context the
            // callback is dropped if the dialog is destroyed first, and reject() is what lets
            // FileDialog() return false.
            QTimer::singleShot(250, d, [d, band] {
                EXPECT_FALSE(band->isVisible());
                d->reject();
            });
        }
        // With no dialog found, nothing else here would end the wait; closing the windows does,
        // and the check of seen then reports the failure.
        if (!seen) QApplication::closeAllWindows();
    });
    EXPECT_FALSE(qt.FileDialog(req));
    // The flag is global to the process, so it is put back before the program closes and later
    // tests run.
    gbInternalDrop = false;
    EXPECT_TRUE(seen);

    // The box about logged errors is answered only if something was logged, and the answer must be
    // ready before Unload() brings it up.
    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

}  // namespace
}  // namespace programtest
