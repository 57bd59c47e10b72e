// A record's saved page on the desktop, from the program's own start: it
// shows its own style sheet and pictures, and loads nothing from outside its
// record folder, neither another file of the disk nor the server, by
// reference or by script.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/shown_page_check.h"
#include "desktop_fixture.h"
#include "gui/view.h"
#include "http/test_server.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/dao/dao.h"
#include "platform/inet/file_address.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

void WritePicture(const fs::path& path, QRgb colour) {
    fs::create_directories(path.parent_path());
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

std::set<QRgb> ColoursOf(const QImage& shot) {
    std::set<QRgb> seen;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) seen.insert(shot.pixel(x, y) | 0xff000000u);
    return seen;
}

TEST_F(DesktopStart, ASavedPageShowsItsOwnFilesAndReachesNothingElse) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    // The start ends with its display check of the tutorial's page; the
    // window is taken elsewhere only after it (on a busy machine the check
    // can still be waiting when the start has ended).
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 10000));
    ASSERT_TRUE(SettleUntil([] { return !records::ShownPageCheckPending(); }, 30000));

    // The tutorial's record folder gets a page of its own files; a picture of
    // the next record's folder ("Web/12" beside "Web/1"), one beside the data
    // folder, one outside it (by its file address and by a link inside the
    // record folder pointing there) and the server's are what it must not
    // reach, neither by reference nor by a script's fetch() or XHR.
    const fs::path record = DataFolder() / "Web" / "1";
    const fs::path beyond = S().Root() / "beyond";
    const QRgb sheetColour = qRgb(10, 200, 30), ownColour = qRgb(200, 10, 10);
    const QRgb otherColour = qRgb(10, 10, 200), outsideColour = qRgb(200, 200, 10);
    const QRgb beyondColour = qRgb(10, 200, 200);
    testhttp::Server server{DataFolder()};
    server.Page("/data.json", "{\"secret\": 1}", "application/json");
    ASSERT_NO_FATAL_FAILURE(WritePicture(record / "files" / "own.png", ownColour));
    ASSERT_NO_FATAL_FAILURE(WritePicture(DataFolder() / "Web" / "12" / "other.png", otherColour));
    ASSERT_NO_FATAL_FAILURE(WritePicture(DataFolder() / "outside.png", outsideColour));
    ASSERT_NO_FATAL_FAILURE(WritePicture(beyond / "beyond.png", beyondColour));
    std::ofstream(record / "files" / "own.txt") << "own words";
    std::ofstream(DataFolder() / "Web" / "12" / "secret.txt") << "the next record's words";
    std::ofstream(beyond / "secret.txt") << "words from outside";
    fs::create_symlink(beyond / "beyond.png", record / "files" / "link.png");
    std::ofstream(record / "files" / "look.css") << "body { background-color: rgb(10, 200, 30); margin: 0 }";
    const std::string outsideText = inet::PathToFileAddress((beyond / "secret.txt").string());
    std::ofstream(record / "confined.htm")
        << "<html><head><link rel=stylesheet href=\"files/look.css\">"
        << "<link rel=stylesheet href=\"" << server.Url("/remote.css") << "\"></head><body>"
        << "<p>Confined page</p><img src=\"files/own.png\"> <img src=\"../12/other.png\"> "
        << "<img src=\"" << inet::PathToFileAddress((DataFolder() / "outside.png").string()) << "\"> "
        << "<img src=\"" << inet::PathToFileAddress((beyond / "beyond.png").string()) << "\"> "
        << "<img src=\"files/link.png\"> "
        << "<img src=\"" << server.Url("/outside.png") << "\"><p id=reached></p>\n"
        << "<script>\n"
        << "var names = ['own', 'next', 'outside', 'server'], got = {}, asked = 0;\n"
        << "function done(key, what) {\n"
        << "  got[key] = what;\n"
        << "  if (++asked < 8) return;\n"
        << "  var out = [];\n"
        << "  names.forEach(function (n) { out.push(n + ' ' + got[n + 'F'] + '/' + got[n + 'X']); });\n"
        << "  document.getElementById('reached').textContent = 'Reached: ' + out.join('; ');\n"
        << "}\n"
        << "function ask(name, url) {\n"
        << "  fetch(url).then(function (a) { return a.text(); }).then(function (t) { done(name + 'F', t); },\n"
        << "    function () { done(name + 'F', 'refused'); });\n"
        << "  var x = new XMLHttpRequest();\n"
        << "  x.onload = function () { done(name + 'X', x.responseText); };\n"
        << "  x.onerror = function () { done(name + 'X', 'refused'); };\n"
        << "  try { x.open('GET', url); x.send(); } catch (e) { done(name + 'X', 'refused'); }\n"
        << "}\n"
        << "ask('own', 'files/own.txt');\n"
        << "ask('next', '../12/secret.txt');\n"
        << "ask('outside', '" << outsideText << "');\n"
        << "ask('server', '" << server.Url("/data.json") << "');\n"
        << "</script></body></html>";

    c->WebBrowser1.Navigate(inet::PathToFileAddress((record / "confined.htm").string()));
    std::string text;
    ASSERT_TRUE(SettleUntil([&] { return (text = PageText(c->WebBrowser1)).find("Reached:") != std::string::npos; },
                            15000))
        << text;
    EXPECT_NE(text.find("Confined page"), std::string::npos) << text;
    EXPECT_NE(text.find("Reached: own own words/own words; next refused/refused; outside refused/refused; "
                        "server refused/refused"),
              std::string::npos)
        << text;
    QWidget* area = gui::View::Instance().WidgetOf(c->WebBrowser1);
    ASSERT_NE(area, nullptr);
    // The text is there before the page is painted: wait for the paint of
    // what the page may show.
    QImage shot;
    std::set<QRgb> seen;
    SettleUntil(
        [&] {
            seen = ColoursOf(shot = area->grab().toImage());
            return seen.count(sheetColour) && seen.count(ownColour);
        },
        10000);
    SaveShot(shot, "confined_saved_page.png");
    EXPECT_TRUE(seen.count(sheetColour)) << "the page's own style sheet is not applied";
    EXPECT_TRUE(seen.count(ownColour)) << "the page's own picture is not shown";
    EXPECT_FALSE(seen.count(otherColour)) << "a picture of another record's folder is shown";
    EXPECT_FALSE(seen.count(outsideColour)) << "a picture from beside the record folder is shown";
    EXPECT_FALSE(seen.count(beyondColour)) << "a picture from outside the data folder is shown";
    EXPECT_EQ(server.TotalRequests(), 0);

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

// A record whose stored page name leads out of its folder (a damaged or
// foreign database: "../1/eNotra.htm" names the tutorial's page from record
// 2's folder) shows no page when the program starts on it: the child windows
// take a saved page's name only as one plain file name, as the record check
// does, which reports the page as missing.
TEST_F(DesktopStart, ARecordWhosePageNameLeadsOutOfItsFolderShowsNoPage) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    NewRun();
    fs::create_directories(DataFolder() / "Web" / "2");
    {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        d->Execute("INSERT INTO Imports (DocNum, Title, WebRoot) VALUES (2, 'Elsewhere', '../1/eNotra.htm')");
        d->Execute("UPDATE UserSelections SET LastCurrentRec = 2");
        d->Close();
    }

    AnswerMsgBox(ui::vbOK, "Couldn't find ../1/eNotra.htm");
    // The start's display check finds no page drawn, as for any record
    // whose page is missing.
    AnswerMsgBox(ui::vbYes, "This page seems to be having display");
    // The window loads no page for such a record: the start does not wait
    // the five seconds it gives a saved page to load.
    QElapsedTimer start;
    start.start();
    ASSERT_TRUE(Main());
    EXPECT_LT(start.elapsed(), 5000);
    // The start's display check has run (its repair and box included).
    EXPECT_TRUE(SettleUntil([] { return !gfStartup && !mainwin::Form1a->Timer32.Enabled(); }, 30000));
    EXPECT_EQ(mainwin::Form1->txtRecNum.Text(), "2");
    EXPECT_TRUE(Shown("Couldn't find ../1/eNotra.htm"));
    // Record 2's windows show nothing of the page its name points to (record
    // 1's own window, which the start may keep hidden, shows record 1's).
    int shown = 0;
    for (int slot = 1; slot <= child::UBoundMDI(); ++slot) {
        child::frmChildForm* c = child::MDI(slot);
        if (!c || vb::CStr(c->Text1.Tag()) != "2") continue;
        ++shown;
        const std::string location = c->WebBrowser1.LocationURL();
        EXPECT_EQ(location.find("eNotra.htm"), std::string::npos) << "child " << slot << ": " << location;
        EXPECT_EQ(PageText(c->WebBrowser1).find("Welcome to eNotra"), std::string::npos) << "child " << slot;
    }
    EXPECT_GE(shown, 1);
    EXPECT_EQ(mainwin::Form1->txtAddress.Text().find("eNotra.htm"), std::string::npos) << mainwin::Form1->txtAddress.Text();
    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
}

}  // namespace
}  // namespace programtest
