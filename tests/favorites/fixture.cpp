/*
 * Runs the whole program inside the test process and gives the favourites tests one set of helpers
 * for driving it. SetUp installs the program's files in the test's own folders and clears
 * process-wide globals, Start answers the first-run boxes and calls Main, and TearDown reports
 * leftovers and unloads the main window. In between, Folder, Record, File and Drag change the live
 * tree and tables, while Rows, Links and the log and box readers look at the outcome. The helpers
 * share the program's globals db, rst, gsKey and gsDataPath, so they need a Start that has
 * succeeded.
 */
#include "fixture.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <unordered_set>

#include "app/errlog.h"
#include "app/globals.h"
#include "db/compact.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "favorites/commands.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "platform/os/app.h"
#include "platform/vb/strings.h"
#include "wiring/wiring.h"

namespace fs = std::filesystem;

namespace favtest {

void FavoritesTest::SetUp() {
    ProgramTest::SetUp();
    const fs::path built(ENOTRA_PROGRAM_DIR);
    // The iterator does not descend, and only regular files pass, so a directory has to be
    // installed by its own call.
    for (const auto& e : fs::directory_iterator(built))
        if (e.is_regular_file() && e.path().filename() != "enotra") S().InstallProgramFile(e.path());
    // The tutorial the first start lays the installer's folder down from.
    S().InstallProgramFile(built / "tutorial");
    os::App.SetPath(S().ProgramDir().string());
    os::App.SetLockFolder((S().Root() / "locks").string());
    // The process outlives a run of the program: what a run leaves set for
    // its own end starts clear for the next.
    gfUnloading = false;
    gfStopLogging = false;
    gfSkipExitBackup = false;
    // Saves measure a loss against this count. Left at 8 by an earlier test, it could make the
    // first save of a one-node tree look like a loss of seven and raise a question no test
    // scripted.
    glTVNodeCount = 0;
    gsKey.clear();
    wiring::RegisterAll();
}

void FavoritesTest::Start() {
    // The answers are queued first because the boxes come up inside Main. One that is never asked
    // for is reported by TearDown.
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    const bool started = Main();
    if (!started)
        for (const auto& b : Boxes()) ADD_FAILURE() << "box: " << b.title << " | " << b.prompt;
    // An exception ends the test body as well; a fatal assertion would return from Start alone and
    // let the test run on without a program.
    if (!started) throw std::runtime_error("the program did not start");
    Settle(3000);
    if (!db) {
        std::cerr << "data: " << gsDataPath << "\n" << LogText() << "\n";
        for (const auto& b : Boxes()) std::cerr << "box: " << b.prompt << "\n";
        throw std::runtime_error("the program started without its database");
    }
}

void FavoritesTest::TearDown() {
    // What the test left unanswered counts; the exit's own boxes do not.
    for (const auto& a : Services().UnusedAnswers()) ADD_FAILURE() << "scripted answer never asked for: " << a;
    for (const auto& f : Services().Failures()) ADD_FAILURE() << f;
    // Problems are reported before they are cleared, and both happen before the unload, so the
    // spare OK answers queued below are not counted as unused.
    ForgetProblems();
    Services().Reset();
    if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
        for (int i = 0; i < 6; ++i) AnswerMsgBox(ui::vbOK);
        try {
            f->Unload();
            RunFor(500);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "closing the program: " << e.what();
        }
        if (mainwin::Form1.IsLoaded()) ADD_FAILURE() << "the main window stayed after its unload";
    }
    Services().Reset();
    app::Startup() = {};
    ProgramTest::TearDown();
}

// Looked up on each call because a test may unload the window midway; T() goes through here and
// throws in the same way.
mainwin::Form1Form& FavoritesTest::F() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) throw std::runtime_error("the main window is not loaded");
    return *f;
}

// An empty parentKey adds a root after the last one. Each call saves the whole tree once, so it
// can also write a backup copy or raise the loss question.
std::string FavoritesTest::Folder(const std::string& name, const std::string& parentKey) {
    const std::string key = favorites::NewNodeKey();
    ui::Node& n = parentKey.empty()
                      ? T().Nodes().Add(vb::Variant(), ui::tvwLast, key, name, vb::Variant(1), vb::Variant(2))
                      : T().Nodes().Add(vb::Variant(parentKey), ui::tvwChild, key, name, vb::Variant(1), vb::Variant(2));
    n.ForeColor(F().txtTVDirColor.ForeColor());
    favorites::SaveFavoritesTree();
    return key;
}

std::int32_t FavoritesTest::Record(const std::string& title, const std::string& webRoot) {
    const std::int32_t doc = records::AppendRecordRow();
    dao::Recordset& r = *rst;
    // Edit works on the current row, so the new record is found by its number first.
    r.FindFirst("[DocNum] = ?", {vb::Variant(doc)});
    r.Edit();
    r.Fields("Title") = vb::Variant(title);
    if (!webRoot.empty()) r.Fields("WebRoot") = vb::Variant(webRoot);
    r.Update();
    return doc;
}

void FavoritesTest::MakeCurrent(std::int32_t docNum) {
    rst->FindFirst("[DocNum] = ?", {vb::Variant(docNum)});
    ASSERT_FALSE(rst->NoMatch()) << docNum;
}

// The folder is both selected and put in gsKey before the command runs. The key returned is that
// of whatever node is selected afterwards, or empty if none is.
std::string FavoritesTest::File(std::int32_t docNum, const std::string& folderKey) {
    MakeCurrent(docNum);
    T().SelectedItem(T().Nodes().Find(folderKey));
    gsKey = folderKey;
    favorites::AddRecToTV();
    ui::Node* sel = T().SelectedItem();
    return sel ? sel->Key() : std::string();
}

void FavoritesTest::Drag(const std::string& from, const std::string& to) {
    ui::TreeView& t = T();
    // Aims at the middle of the row: a top of 40 and a height of 16 give 48.
    const float y = t.NodeTop(&t.Nodes()(from)) + t.RowHeight() / 2;
    t.UserMouseMove(0, 0, 300, y);
    t.UserClickNode(t.Nodes()(from), ui::vbLeftButton, ui::vbAltMask);
    ASSERT_TRUE(F().mbIndrag);
    ASSERT_TRUE(t.Dragging());
    const float ty = to.empty() ? t.Height() - 10 : t.NodeTop(&t.Nodes()(to)) + t.RowHeight() / 2;
    t.UserDragDrop(t, 300, ty);
}

// Reads the table, not the tree in memory, and asks for no sorting; Texts and ExpectConsistent
// depend on that order. A Null reads as an empty string or 0.
std::vector<Row> FavoritesTest::Rows() const {
    std::vector<Row> out;
    auto rs = db->OpenRecordset("tv", dao::dbOpenTable);
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto text = [&](const char* f) {
            vb::Variant v = rs->Fields(f).Value();
            return v.IsNull() ? std::string() : vb::CStr(v);
        };
        auto num = [&](const char* f) {
            vb::Variant v = rs->Fields(f).Value();
            return v.IsNull() ? 0 : static_cast<int>(vb::CLng(v));
        };
        out.push_back({text("key"), text("parent"), text("text"), num("image"), num("selectedimage")});
    }
    rs->Close();
    return out;
}

std::vector<Link> FavoritesTest::Links() const {
    std::vector<Link> out;
    auto rs = db->OpenRecordset("tvdocnum", dao::dbOpenTable);
    for (; !rs->EOF_(); rs->MoveNext())
        out.push_back({vb::CStr(rs->Fields("key").Value()), vb::CLng(rs->Fields("docnum").Value())});
    rs->Close();
    return out;
}

std::vector<std::string> FavoritesTest::Texts() const {
    std::vector<std::string> out;
    for (const Row& r : Rows()) out.push_back(r.text);
    return out;
}

// Parents are checked against the keys seen so far, so A then its child y passes and y then A
// fails. Links are checked after all rows, as their order does not matter.
void FavoritesTest::ExpectConsistent() const {
    std::unordered_set<std::string> seen;
    for (const Row& r : Rows()) {
        if (r.parent != "0_") {
            EXPECT_TRUE(seen.count(r.parent)) << "row " << r.text << " comes before its parent";
        }
        seen.insert(r.key);
    }
    for (const Link& l : Links()) EXPECT_TRUE(seen.count(l.key)) << "link to a missing node: " << l.key;
}

fs::path FavoritesTest::Data(const std::string& name) const { return fs::path(gsDataPath) / name; }

bool FavoritesTest::Shown(const std::string& text) const { return BoxesShown(text) > 0; }

// Matches case-sensitively on any part of the prompt or title; a box matching in both counts once.
std::size_t FavoritesTest::BoxesShown(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& b : Boxes())
        if (b.prompt.find(text) != std::string::npos || b.title.find(text) != std::string::npos) ++n;
    return n;
}

// A log that does not exist reads as an empty string, so a check that some text is absent passes
// then too.
std::string FavoritesTest::LogText() const {
    std::ifstream in(gsDataPath + "/eNotra.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace favtest
