// The import wizard as the user meets it, through the program's own start
// with the wizard chosen: a capture opens it over the main window, its
// pages offer the capture's title, date and keywords, Finish writes what
// was chosen, Cancel can take the new record away again, and its tree files
// the record and makes folders. Headless.
#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "capture/text/quick_save_state.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "favorites/load.h"
#include "favorites/nodes.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/os/help.h"
#include "platform/ui/data_object.h"
#include "platform/ui/keys.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "program_fixture.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

using capture::eWiz;

class Wizard : public ProgramStart {
protected:
    bool WantsWizard() const override { return true; }
    void SetUp() override {
        ProgramStart::SetUp();
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(::Main());
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        mainwin::StorePref("Pref31", vb::Variant(true), true);  // the wizard, not Quick Save
        mainwin::StorePref("Pref28", vb::Variant(true));        // no favourites reminder
        RunFor(2000);
        f_ = mainwin::Form1.IfLoaded();
        ASSERT_NE(f_, nullptr);
        // The user's favourites: two folders, one inside the other, and the
        // main window's tree showing them.
        for (const auto& [parent, key, text] : {std::tuple{"0_", "kGarden", "Garden"}, {"kGarden", "kPonds", "Ponds"}})
            records::Db()->Execute("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES (?, ?, ?, 1, 2)",
                                   0, {vb::Variant(parent), vb::Variant(key), vb::Variant(text)});
        rstTV->Requery();
        favorites::LoadFromTableTV();
        glTVNodeCount = f_->TreeView1.Nodes().Count();
    }
    void TearDown() override {
        // A wizard left open is closed as the program closes it: its
        // capture committed and the capture state cleared.
        if (capture::eWizForm* w = eWiz.IfLoaded()) {
            w->Unload();
            RunFor(500);
        }
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            RunFor(1000);
        }
        ForgetProblems();
        ProgramStart::TearDown();
    }
    // A text dropped on the drop target, as the user drops it.
    capture::eWizForm& DropText(const std::string& text) {
        if (!capture::form4.IsLoaded()) {
            AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
            f_->Toolbar1.UserClickButton(15);
            RunFor(500);
        }
        ui::DataObject data;
        data.SetText(text, ui::vbCFText);
        Drop(capture::form4->DropPad, data);
        RunFor(1500);
        EXPECT_TRUE(eWiz.IsLoaded());
        return *eWiz;
    }
    static std::vector<std::string> Entries(const ui::ListBox& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i));
        return out;
    }
    static bool Holds(const ui::ListBox& l, const std::string& s) {
        const auto e = Entries(l);
        return std::find(e.begin(), e.end(), s) != e.end();
    }
    // The keyword rows of a record.
    static std::vector<std::string> KeywordRows(std::int32_t doc) {
        std::vector<std::string> out;
        auto rs = records::Db()->OpenRecordset("SELECT KeyWord FROM KeyWords WHERE DocNum = " + std::to_string(doc) +
                                               " ORDER BY KeyWord");
        for (; !rs->EOF_(); rs->MoveNext()) out.push_back(vb::ToText(rs->Value("KeyWord")));
        return out;
    }
    static long Rows(const std::string& table, std::int32_t doc) {
        auto rs = records::Db()->OpenRecordset("SELECT COUNT(*) AS N FROM " + table +
                                               " WHERE DocNum = " + std::to_string(doc));
        return vb::CLng(rs->Value("N"));
    }
    void Next() {
        eWiz->cmdNext.UserClick();
        RunFor(300);
    }
    bool ShownSince(std::size_t mark, const std::string& text) const {
        for (std::size_t i = mark; i < Boxes().size(); ++i)
            if (Boxes()[i].prompt.find(text) != std::string::npos) return true;
        return false;
    }

    mainwin::Form1Form* f_ = nullptr;
};

TEST_F(Wizard, ADroppedTextIsFinishedWithTheChosenTitleDateAndKeywords) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "eWizTitleKeys");
    const long before = records::Rst()->RecordCount();
    capture::eWizForm& w = DropText("Winter garden ponds\r\nThe fish sleep under the ice.\r\n");
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);

    // It shows over the main window, on its Title page, the capture still
    // counted as under way.
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.Owner(), f_);
    EXPECT_EQ(w.Caption(), "       eNotra Import Wizard");
    EXPECT_EQ(w.Tab1.Tab(), 0);
    EXPECT_FALSE(w.cmdBack.Enabled());
    EXPECT_TRUE(IsImportBusy());
    EXPECT_EQ(w.txtLineNum.Text(), "Winter garden ponds");
    EXPECT_TRUE(w.oLineNum.Value());
    EXPECT_FALSE(w.txtEnterTitle.Enabled());
    EXPECT_EQ(w.cmdChangeImage.Caption(), "Hide Favorites");
    EXPECT_TRUE(w.wizTV.Visible());
    // The favourites, as the main window has them: the same folders and
    // records under the same keys.
    auto nodes = [](ui::TreeView& tree) {
        std::vector<std::string> out;
        for (int i = 1; i <= tree.Nodes().Count(); ++i) {
            ui::Node& n = tree.Nodes()(i);
            out.push_back(n.Key() + " " + n.Text() + (n.Parent() ? " in " + n.Parent()->Key() : std::string()));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_GT(w.wizTV.Nodes().Count(), 0);
    EXPECT_EQ(nodes(w.wizTV), nodes(f_->TreeView1));

    Next();
    EXPECT_EQ(w.Tab1.Tab(), 1);
    EXPECT_TRUE(w.cmdBack.Enabled());
    EXPECT_TRUE(w.oCurrentDate.Value());
    EXPECT_EQ(w.txtCurrentDate.Text(), vb::FormatAsDate(vb::Date(), "m/d/yyyy"));
    w.cmdBack.UserClick();
    EXPECT_EQ(w.Tab1.Tab(), 0);
    EXPECT_FALSE(w.cmdBack.Enabled());
    Next();
    Next();
    EXPECT_EQ(w.Tab1.Tab(), 2);
    EXPECT_EQ(w.cmdNext.Caption(), "&Finish");
    EXPECT_TRUE(w.oTitleKeywords.Value());
    for (const char* k : {"Winter", "garden", "ponds"}) EXPECT_TRUE(Holds(w.List1, k)) << k;

    // One candidate chosen, one typed: Enter adds it and finishes nothing.
    const int i = w.List1.FindStringExact("ponds");
    ASSERT_GE(i, 0);
    w.List1.Selected(i, true);
    w.cmdSelect.UserClick();
    EXPECT_TRUE(Holds(w.List2, "ponds"));
    EXPECT_FALSE(Holds(w.List1, "ponds"));
    w.txtKeyword.UserFocus();
    w.txtKeyword.UserType("fish");
    w.txtKeyword.UserKey(ui::vbKeyReturn);
    RunFor(100);
    EXPECT_TRUE(eWiz.IsLoaded());
    EXPECT_TRUE(Holds(w.List2, "fish"));
    EXPECT_EQ(w.txtKeyword.SelLength(), 4) << "the typed word selected for the next";

    Next();  // Finish
    EXPECT_FALSE(eWiz.IsLoaded());
    EXPECT_FALSE(IsImportBusy());
    auto& rs = records::Rst();
    EXPECT_EQ(vb::CLng(rs->Value("DocNum")), doc);
    EXPECT_EQ(vb::ToText(rs->Value("Title")), "Winter garden ponds");
    EXPECT_EQ(f_->txtTitle.Text(), "Winter garden ponds");
    const vb::DateTime date = vb::CDate(rs->Value("File Date"));
    EXPECT_EQ(vb::DateSerial(vb::Year(date), vb::Month(date), vb::Day(date)), vb::Date());
    EXPECT_EQ(KeywordRows(doc), (std::vector<std::string>{"fish", "ponds"}));
    EXPECT_TRUE(Holds(f_->lstKeys, "fish"));
    EXPECT_TRUE(Holds(f_->lstKeys, "ponds"));
    EXPECT_FALSE(Holds(f_->lstKeys, "Winter")) << "only the chosen keywords";
    // The records list shows the record, and the choices are remembered.
    bool listed = false;
    for (int r = 0; r < f_->lstAllRecs.RowCount(); ++r) listed = listed || f_->lstAllRecs.RowText(r) == "Winter garden ponds";
    EXPECT_TRUE(listed);
    EXPECT_TRUE(vb::CBool(mainwin::PrefValue("eWizLineNum")));
    EXPECT_FALSE(vb::CBool(mainwin::PrefValue("eWizWebTitle")));
    EXPECT_TRUE(vb::CBool(mainwin::PrefValue("eWizCurrentDate")));
}

TEST_F(Wizard, TheRememberedChoiceArmsEachPageAndAnEmptyCandidateIsPassedOver) {
    struct Case {
        const char* title;
        const char* date;
        bool webTitle, lineNum, subject, later;
        bool lastDate, currentDate;
    };
    // A dropped text has no page title: a remembered web title gives way to
    // the first line; a remembered in-text or last-modified date with none
    // to offer gives way to the last record's date; "Enter a title" opens
    // its box.
    const Case cases[] = {
        {"eWizWebTitle", "eWizFindDate", false, true, false, false, true, false},
        {"eWizTitleLater", "eWizCurrentDate", false, false, false, true, false, true},
        {"eWizSubject", "eWizLastModified", false, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RememberChoices(c.title, c.date, "eWizTitleKeys");
        capture::eWizForm& w = DropText("Pond notes without a date\r\nmore\r\n");
        EXPECT_EQ(w.oWebTitle.Value(), c.webTitle);
        EXPECT_FALSE(w.oWebTitle.Enabled()) << "nothing to offer";
        EXPECT_EQ(w.oLineNum.Value(), c.lineNum);
        EXPECT_EQ(w.oSubject.Value(), c.subject);
        EXPECT_EQ(w.oTitleLater.Value(), c.later);
        EXPECT_EQ(w.txtEnterTitle.Enabled(), c.later);
        EXPECT_FALSE(w.oFindDate.Value());
        EXPECT_EQ(w.oLastDate.Value(), c.lastDate);
        EXPECT_EQ(w.oCurrentDate.Value(), c.currentDate);
        if (std::string(c.date) == "eWizLastModified") {
            EXPECT_TRUE(w.oLastModified.Enabled());
        }
        AnswerMsgBox(ui::vbNo, "delete the record you just added");
        w.cmdCancel_Click();
        RunFor(300);
        EXPECT_FALSE(eWiz.IsLoaded());
    }
}

TEST_F(Wizard, TheKeywordListsMoveEntriesWithoutDoublingThem) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Lists\r\n");
    struct Case {
        const char* what;
        std::vector<std::string> list1, list2, selected1;
        void (capture::eWizForm::*button)();
        std::vector<std::string> after1, after2;
    };
    const Case cases[] = {
        {"> with nothing selected", {"pond"}, {}, {}, &capture::eWizForm::cmdSelect_Click, {"pond"}, {}},
        {"> on a word the other list has in other case", {"Apple"}, {"apple"}, {"Apple"},
         &capture::eWizForm::cmdSelect_Click, {}, {"apple"}},
        {"> on two spellings of one word", {"web", "Web"}, {}, {"web", "Web"}, &capture::eWizForm::cmdSelect_Click,
         {}, {"web"}},
        {">> takes all, doubling none", {"a1", "b2", "c3"}, {"B2"}, {}, &capture::eWizForm::cmdSelectAll_Click, {},
         {"a1", "B2", "c3"}},
        {"<< gives all back", {}, {"x", "y"}, {}, &capture::eWizForm::cmdDeselectAll_Click, {"x", "y"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.List1.Clear();
        w.List2.Clear();
        for (const auto& s : c.list1) w.List1.AddItem(s);
        for (const auto& s : c.list2) w.List2.AddItem(s);
        for (int i = 0; i < w.List1.ListCount(); ++i)
            w.List1.Selected(i, std::find(c.selected1.begin(), c.selected1.end(), w.List1.List(i)) != c.selected1.end());
        (w.*c.button)();
        EXPECT_EQ(Entries(w.List1), c.after1);
        EXPECT_EQ(Entries(w.List2), c.after2);
    }
    // "Add" keeps a typed keyword as typed, once, whatever its case.
    w.List2.Clear();
    w.List2.AddItem("cats");
    for (const char* typed : {"Cats", " cats ", ""}) {
        w.txtKeyword.Text(typed);
        w.cmdAddKeyword_Click();
    }
    EXPECT_EQ(Entries(w.List2), (std::vector<std::string>{" cats ", "cats"}));
}

TEST_F(Wizard, FinishStoresTheSelectedKeywordsCleanedAndEachOnce) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Keyword note\r\n");
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    Next();
    Next();
    w.List1.Clear();
    w.List1.AddItem("never stored");
    for (const char* k : {"@mention", "*starred", "'quoted'", "Tom's boat's", "plain", "Plain words"}) w.List2.AddItem(k);
    Next();
    ASSERT_FALSE(eWiz.IsLoaded());
    // "@" and "*" entries are passed over, quotes and every "'s" go, the
    // available list is never stored.
    EXPECT_EQ(KeywordRows(doc), (std::vector<std::string>{"plain", "Plain words", "quoted", "Tom boat"}));
    EXPECT_FALSE(Holds(f_->lstKeys, "never stored"));
    EXPECT_TRUE(Holds(f_->lstKeys, "Tom boat"));
}

TEST_F(Wizard, FilingAsksForAFolderOnceThenFinishesWithoutOne) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    gsKey.clear();
    capture::eWizForm& w = DropText("A note to file\r\n");
    mainwin::Skip([&] { f_->TreeView1.SelectedItem(nullptr); });
    w.chkAddToFavs.Value(ui::vbChecked);
    Next();
    Next();
    const std::size_t mark = Boxes().size();
    AnswerMsgBox(ui::vbOK, "No Folder Is Selected");
    Next();
    EXPECT_TRUE(ShownSince(mark, "but no Favorites folder is now"));
    EXPECT_TRUE(eWiz.IsLoaded()) << "the first Finish stays on the page";
    EXPECT_EQ(w.Tab1.Tab(), 2);
    AnswerMsgBox(ui::vbOK, "Not  adding  this  record");
    Next();
    EXPECT_TRUE(ShownSince(mark, "Not  adding  this  record  to"));
    EXPECT_FALSE(eWiz.IsLoaded());
    EXPECT_EQ(Rows("tvdocnum", records::GetLastDBRecord()), 0);
}

TEST_F(Wizard, AFolderClickedInTheWizardFilesTheRecordThere) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Filed note\r\n");
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    // The first root folder of the favourites.
    ui::Node* folder = nullptr;
    for (ui::Node* n = &w.wizTV.Nodes()(1); n; n = n->Next())
        if (favorites::IsFolder(*n)) {
            folder = n;
            break;
        }
    ASSERT_NE(folder, nullptr);
    const std::string key = folder->Key(), name = folder->Text();
    w.wizTV.UserClickNode(*folder);
    RunFor(200);
    EXPECT_EQ(gsKey, key);
    EXPECT_EQ(w.lblCurrentFolder.Caption(), name);
    EXPECT_EQ(w.chkAddToFavs.Value(), ui::vbChecked);
    ASSERT_NE(f_->TreeView1.SelectedItem(), nullptr);
    EXPECT_EQ(f_->TreeView1.SelectedItem()->Key(), key) << "the main tree on the same folder";
    Next();
    Next();
    Next();
    EXPECT_FALSE(eWiz.IsLoaded());
    EXPECT_EQ(Rows("tvdocnum", doc), 1);
    // The record's node stands in that folder of the main tree, under its title.
    bool filed = false;
    for (ui::Node* n = f_->TreeView1.Nodes()(key).Child(); n; n = n->Next()) filed = filed || n->Text() == "Filed note";
    EXPECT_TRUE(filed);
    EXPECT_TRUE(vb::CBool(mainwin::PrefValue("Pref24")));
}

// The folder chosen in the wizard is gone by Finish (deleted in the main
// window meanwhile, its parent selected there): the record stays unfiled
// and the wizard closes without a word.
TEST_F(Wizard, AFolderThatVanishedWhileTheWizardWasOpenEndsTheFilingQuietly) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Pond note\r\n");
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    w.wizTV.UserClickNode(w.wizTV.Nodes()("kPonds"));
    RunFor(200);
    ASSERT_EQ(gsKey, "kPonds");
    records::Db()->Execute("DELETE FROM tv WHERE [key] = 'kPonds'");
    mainwin::Skip([&] {
        f_->TreeView1.Nodes().Remove(vb::Variant("kPonds"));
        f_->TreeView1.SelectedItem(&f_->TreeView1.Nodes()("kGarden"));
    });
    const std::size_t mark = Boxes().size();
    Next();
    Next();
    Next();  // Finish
    EXPECT_FALSE(eWiz.IsLoaded());
    EXPECT_EQ(Boxes().size(), mark) << Boxes().back().prompt;
    EXPECT_EQ(Rows("tvdocnum", doc), 0);
    EXPECT_EQ(Rows("Imports", doc), 1) << "the record itself is kept";
}

// The Help folder's question is asked for the program's own Help folder
// (under "eNotra") only: a folder of the user's named like the tutorial
// takes the record without one. Cancel leaves the record unfiled.
TEST_F(Wizard, OnlyTheProgramsHelpFolderAsksBeforeTheRecordIsFiledThere) {
    for (const auto& [parent, key, text] :
         {std::tuple{"0_", "kNotra", "eNotra"}, {"kNotra", "kHelp", "Help"}, {"0_", "kTut", "eNotra Tutorial"},
          {"0_", "kOtherHelp", "Help"}})
        records::Db()->Execute("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES (?, ?, ?, 1, 2)", 0,
                               {vb::Variant(parent), vb::Variant(key), vb::Variant(text)});
    rstTV->Requery();
    favorites::LoadFromTableTV();
    struct Case {
        const char* key;
        bool asked;
    };
    for (const Case& c : {Case{"kTut", false}, Case{"kOtherHelp", false}, Case{"kHelp", true}}) {
        SCOPED_TRACE(c.key);
        RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
        capture::eWizForm& w = DropText(std::string("Note for ") + c.key + "\r\n");
        const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
        w.wizTV.UserClickNode(w.wizTV.Nodes()(c.key));
        RunFor(200);
        const std::size_t mark = Boxes().size();
        if (c.asked) {
            AnswerMsgBox(ui::vbCancel, "eNotra/Help Favorites folder");
            AnswerMsgBox(ui::vbOK, "To add this record  to another folder");
        }
        Next();
        Next();
        Next();  // Finish
        EXPECT_FALSE(eWiz.IsLoaded());
        EXPECT_EQ(ShownSince(mark, "to the eNotra/Help Favorites folder."), c.asked);
        if (c.asked) {
            EXPECT_TRUE(ShownSince(mark, "\"OK\", otherwise click \"Cancel\"."));
        }
        EXPECT_EQ(Rows("tvdocnum", doc), c.asked ? 0 : 1);
    }
}

TEST_F(Wizard, AFolderMadeInTheWizardIsStoredWithTheNameTyped) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Folder note\r\n");
    ui::Node& anchor = w.wizTV.Nodes()(1);
    const std::string anchorKey = anchor.Key();
    struct Case {
        const char* item;
        std::optional<std::string> typed;
        const char* stored;
    };
    const Case cases[] = {{"mnuChildFolder", std::string("Garden ponds"), "Garden ponds"},
                          // Esc in the label: the folder keeps its first name.
                          {"mnuNextFolder", std::nullopt, "(new folder)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        ChoosePopupItem(c.item);
        w.wizTV.UserClickNode(w.wizTV.Nodes()(anchorKey), ui::vbRightButton);
        RunFor(200);
        ui::Node* editing = w.wizTV.EditingNode();
        ASSERT_NE(editing, nullptr);
        const std::string key = editing->Key();
        EXPECT_EQ(gsKey, key);
        const auto tvRows = [] {
            auto rs = records::Db()->OpenRecordset("SELECT COUNT(*) AS N FROM tv");
            return vb::CLng(rs->Value("N"));
        };
        const long rowsBefore = tvRows();
        w.wizTV.UserEndLabelEdit(c.typed);
        RunFor(200);
        EXPECT_EQ(tvRows(), rowsBefore) << "a rename adds no row";
        // Stored in tv, shown by the main tree, beside or below the anchor.
        auto rs = records::Db()->OpenRecordset("SELECT text, parent FROM tv WHERE key = '" + key + "'");
        ASSERT_FALSE(rs->EOF_());
        EXPECT_EQ(vb::ToText(rs->Value("text")), c.stored);
        ui::Node& shown = f_->TreeView1.Nodes()(key);
        EXPECT_EQ(shown.Text(), c.stored);
        if (std::string(c.item) == "mnuChildFolder") {
            EXPECT_EQ(vb::ToText(rs->Value("parent")), anchorKey);
        }
        EXPECT_EQ(w.chkAddToFavs.Value(), ui::vbChecked);
    }
}

// Add Folder Before This Item puts the new folder in front of the one
// clicked, in both trees, and leaves the folder named as chosen; Cancel on
// the popup takes the folder clicked as the one to file the record in.
TEST_F(Wizard, TheFolderPopupsBeforeAndCancel) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Folder note\r\n");
    w.wizTV.UserClickNode(w.wizTV.Nodes()("kGarden"));
    RunFor(200);
    ASSERT_EQ(w.lblCurrentFolder.Caption(), "Garden");
    ChoosePopupItem("mnuPreviousFolder");
    w.wizTV.UserClickNode(w.wizTV.Nodes()("kGarden"), ui::vbRightButton);
    RunFor(200);
    ui::Node* editing = w.wizTV.EditingNode();
    ASSERT_NE(editing, nullptr);
    const std::string made = editing->Key();
    EXPECT_EQ(w.lblCurrentFolder.Caption(), "Garden") << "the folder chosen is still named";
    w.wizTV.UserEndLabelEdit(std::string("Bulbs"));
    RunFor(200);
    for (ui::TreeView* tree : {&w.wizTV, &f_->TreeView1}) {
        ui::Node& garden = tree->Nodes()("kGarden");
        ASSERT_NE(garden.FirstSibling(), nullptr);
        EXPECT_EQ(garden.FirstSibling()->Key(), made) << "before the folder clicked";
        EXPECT_EQ(garden.FirstSibling()->Text(), "Bulbs");
    }
    auto rs = records::Db()->OpenRecordset("SELECT text, parent FROM tv WHERE key = '" + made + "'");
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(vb::ToText(rs->Value("text")), "Bulbs");

    // Cancel over Ponds: Ponds is the folder, in the main tree as well.
    const long nodes = f_->TreeView1.Nodes().Count();
    w.wizTV.Nodes()("kGarden").Expanded(true);
    ChoosePopupItem("mnuCancel");
    w.wizTV.UserClickNode(w.wizTV.Nodes()("kPonds"), ui::vbRightButton);
    RunFor(300);
    EXPECT_EQ(f_->TreeView1.Nodes().Count(), nodes) << "Cancel adds nothing";
    EXPECT_EQ(gsKey, "kPonds");
    EXPECT_EQ(w.lblCurrentFolder.Caption(), "Ponds");
    ASSERT_NE(f_->TreeView1.SelectedItem(), nullptr);
    EXPECT_EQ(f_->TreeView1.SelectedItem()->Key(), "kPonds");
    EXPECT_EQ(w.chkAddToFavs.Value(), ui::vbChecked);
    Next();
    Next();
    Next();  // Finish: filed in Ponds
    ASSERT_FALSE(eWiz.IsLoaded());
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(Rows("tvdocnum", doc), 1);
    ui::Node* filed = f_->TreeView1.SelectedItem();
    ASSERT_NE(filed, nullptr);
    ASSERT_NE(filed->Parent(), nullptr);
    EXPECT_EQ(filed->Parent()->Key(), "kPonds");
}

// A PDF dropped from the file manager: the size box shows the byte length
// of the record's copy of the file, not the length of a text, and no HTML
// removal is offered (every PDF holds "<<" in its objects).
TEST_F(Wizard, ADroppedPdfShowsTheSizeOfItsSavedCopyAndNoHtmlOffer) {
    RememberChoices("eWizWebTitle", "eWizCurrentDate", "eWizTitleKeys");
    const fs::path pdf = S().Home() / "Pond survey.pdf";
    {
        std::ofstream out(pdf, std::ios::binary);
        out << "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n<html><body>not a page</body></html>\n"
            << std::string(12345, 'x') << "\n%%EOF\n";
    }
    const std::size_t marks = Boxes().size();
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    f_->Toolbar1.UserClickButton(15);
    RunFor(500);
    ui::DataObject data;
    data.SetFiles({pdf.string()});
    Drop(capture::form4->DropPad, data);
    RunFor(1500);
    ASSERT_TRUE(eWiz.IsLoaded());
    const std::string doc = vb::CStr(records::Rst()->Value("DocNum"));
    const fs::path copy = DataFolder() / "Web" / doc / "Pond survey.pdf";
    ASSERT_TRUE(fs::exists(copy));
    const std::string size = vb::Format(vb::Variant(static_cast<double>(fs::file_size(copy))), "##,###,###");
    EXPECT_EQ(size.size(), 6u) << size;  // "12,4xx": the pattern's grouping
    EXPECT_EQ(f_->txtSize.Text(), size);
    EXPECT_EQ(eWiz->txtWebTitle.Text(), "Pond survey.pdf");
    EXPECT_FALSE(ShownSince(marks, "HTML")) << "no HTML removal offered for a PDF";
    Next();
    Next();
    Next();  // Finish
    EXPECT_FALSE(eWiz.IsLoaded());
    EXPECT_EQ(vb::CStr(records::Rst()->Value("DocNum")), doc);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "Pond survey.pdf");
    EXPECT_EQ(f_->txtSize.Text(), size) << "the header keeps the file's size";
    // The capture is over: a text captured next shows as a text.
    DropText("After the paper\r\n");
    ASSERT_NE(child::ActiveChild(), nullptr);
    EXPECT_TRUE(child::ActiveChild()->Text1.Visible());
    EXPECT_FALSE(child::ActiveChild()->WebBrowser1.Visible());
}

TEST_F(Wizard, AFolderWriteFailingMidwayLeavesTheFavouritesAsTheyWere) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Failing folder note\r\n");
    auto rows = [] {
        std::vector<std::string> out;
        auto rs = records::Db()->OpenRecordset("SELECT [key], [text] FROM tv ORDER BY rowid");
        for (; !rs->EOF_(); rs->MoveNext()) out.push_back(vb::ToText(rs->Value("key")) + "|" + vb::ToText(rs->Value("text")));
        return out;
    };
    const auto before = rows();
    // A node of the main tree whose key the key column cannot hold: the
    // write of the whole tree fails after the rows before it are written.
    f_->TreeView1.Nodes().Add(vb::Variant("kGarden"), ui::tvwChild, std::string(31, 'k'), "Too long", vb::Variant(1),
                              vb::Variant(2));
    AnswerMsgBox(ui::vbOK, "could not be saved");
    ChoosePopupItem("mnuChildFolder");
    w.wizTV.UserClickNode(w.wizTV.Nodes()("kPonds"), ui::vbRightButton);
    RunFor(200);
    EXPECT_TRUE(Shown("could not be saved"));
    EXPECT_EQ(rows(), before);
    // The main tree shows what is stored.
    EXPECT_EQ(f_->TreeView1.Nodes().Count(), static_cast<int>(before.size()));
    EXPECT_TRUE(mainwin::Form1.IsLoaded());
}

// The error log is meant for the maker: a title the database would not
// take is logged by its length, never as the user's words.
TEST_F(Wizard, ATitleTheDatabaseRefusesIsLoggedByItsLengthOnly) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    DropText("Ann's secret garden\r\nThe pond froze.\r\n");
    records::Db()->ExecuteNative(
        "CREATE TRIGGER NoTitles BEFORE UPDATE OF Title ON Imports BEGIN SELECT RAISE(ABORT, 'full'); END");
    Next();
    Next();
    Next();  // Finish
    records::Db()->ExecuteNative("DROP TRIGGER NoTitles");
    std::ifstream in(app::ErrorLogPath(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Len(title} = 19"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
}

// A folder of the wizard's tree that the main tree no longer has (it
// changed since the wizard copied it), beside one whose key differs by a
// letter: a click files into the wizard's folder and leaves the main tree
// where it was, never on the look-alike.
TEST_F(Wizard, AFolderTheMainTreeLacksNeverMovesItOntoALookAlike) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Stale note\r\n");
    for (const char* key : {"kPondsM", "kPonds "}) {
        SCOPED_TRACE(key);
        f_->TreeView1.SelectedItem(&f_->TreeView1.Nodes()("kGarden"));
        ui::Node& stale = w.wizTV.Nodes().Add(vb::Variant("kGarden"), ui::tvwChild, key, "Ponds", vb::Variant(1),
                                              vb::Variant(2));
        w.wizTV.UserClickNode(stale);
        RunFor(200);
        EXPECT_EQ(gsKey, key);
        EXPECT_EQ(w.lblCurrentFolder.Caption(), "Ponds");
        ASSERT_NE(f_->TreeView1.SelectedItem(), nullptr);
        EXPECT_EQ(f_->TreeView1.SelectedItem()->Key(), "kGarden");
        w.wizTV.Nodes().Remove(vb::Variant(key));
    }
    // A folder both trees have: the main tree follows the click.
    w.wizTV.UserClickNode(w.wizTV.Nodes()("kPonds"));
    RunFor(200);
    ASSERT_NE(f_->TreeView1.SelectedItem(), nullptr);
    EXPECT_EQ(f_->TreeView1.SelectedItem()->Key(), "kPonds");
}

TEST_F(Wizard, APaintDuringSaveWebPageBringsBothTreesOntoTheRememberedFolder) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    capture::eWizForm& w = DropText("Paint note\r\n");
    mainwin::StorePref("PrefText14", vb::Variant("TRUE"));
    struct Case {
        bool savingPage;
        const char* expected;  // the wizard tree's selection after the paint
    };
    for (const Case c : {Case{false, "kGarden"}, Case{true, "kPonds"}}) {
        SCOPED_TRACE(c.savingPage ? "Save Web Page under way" : "no Save Web Page");
        w.wizTV.SelectedItem(&w.wizTV.Nodes()("kGarden"));
        f_->TreeView1.SelectedItem(&f_->TreeView1.Nodes()("kGarden"));
        gsKey = "kPonds";
        gfSaveWebPage = c.savingPage;
        w.Form_Paint();
        gfSaveWebPage = false;
        ASSERT_NE(w.wizTV.SelectedItem(), nullptr);
        EXPECT_EQ(w.wizTV.SelectedItem()->Key(), c.expected);
        ASSERT_NE(f_->TreeView1.SelectedItem(), nullptr);
        EXPECT_EQ(f_->TreeView1.SelectedItem()->Key(), c.expected);
    }
}

TEST_F(Wizard, HelpShowsThePagesTopicAndTheFavouritesPanelIsRemembered) {
    RememberChoices("eWizLineNum", "eWizCurrentDate", "none");
    auto viewer = std::make_shared<os::RecordingHelpViewer>();
    os::SetHelpViewer(viewer);
    capture::eWizForm& w = DropText("Help note\r\n");
    for (const char* topic : {"SelectTitle.htm", "SelectDate.htm", "SelectKeyword.htm"}) {
        w.cmdHelp.UserClick();
        ASSERT_FALSE(viewer->shown.empty());
        EXPECT_EQ(viewer->shown.back().topic, topic);
        EXPECT_NE(viewer->shown.back().helpFile.find("eNotra.chm>Main"), std::string::npos);
        Next();
    }
    os::SetHelpViewer(nullptr);

    capture::eWizForm& v = DropText("Panel note\r\n");
    v.cmdChangeImage.UserClick();
    EXPECT_EQ(v.cmdChangeImage.Caption(), "Show Favorites");
    EXPECT_FALSE(v.wizTV.Visible());
    EXPECT_TRUE(v.WebBrowser1.Visible());
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("PrefText14")), "False");
    const int nodes = v.wizTV.Nodes().Count();
    v.cmdChangeImage.UserClick();
    EXPECT_EQ(v.wizTV.Nodes().Count(), nodes) << "shown again, not built again";
    v.cmdChangeImage.UserClick();
    AnswerMsgBox(ui::vbNo, "delete the record you just added");
    v.cmdCancel_Click();
    RunFor(300);
    // The next capture's wizard opens on the picture panel: the program's
    // own picture page.
    capture::eWizForm& x = DropText("Next note\r\n");
    EXPECT_EQ(x.cmdChangeImage.Caption(), "Show Favorites");
    EXPECT_TRUE(x.WebBrowser1.Visible());
    EXPECT_FALSE(x.mbTreeLoaded);
    RunFor(500);
    EXPECT_NE(x.WebBrowser1.LocationURL().find("wizard.htm"), std::string::npos) << x.WebBrowser1.LocationURL();
}

// A selection dropped from another browser's page: the wizard offers the
// page's date as its server sent it, though no window here shows the page.
TEST_F(Wizard, ASelectionFromAnotherBrowserOffersItsPagesDate) {
    testhttp::Server server;
    testhttp::Reply page;
    page.body = "<html><head><title>Dated article</title></head><body><p>Dated words of the page</p></body></html>";
    page.headers = {{"Last-Modified", "Tue, 03 Feb 2009 10:20:30 GMT"}};
    server.Set("/dated.htm", page);
    if (!capture::form4.IsLoaded()) {
        AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
        f_->Toolbar1.UserClickButton(15);
        RunFor(500);
    }
    ui::DataObject data;
    data.SetText("<p>Dated words of the page</p>", ui::vbCFHTML);
    data.SetText("Dated words of the page", ui::vbCFText);
    data.SetText(server.Url("/dated.htm"), ui::vbCFSourceUrl);
    Drop(capture::form4->DropPad, data);
    RunFor(1500);
    ASSERT_TRUE(eWiz.IsLoaded());
    const std::string shown = eWiz->txtLastModified.Text();
    const auto date = records::ReadShownDate(shown);
    ASSERT_TRUE(date) << "the page's date box: " << shown;
    EXPECT_EQ(vb::DateSerial(vb::Year(*date), vb::Month(*date), vb::Day(*date)), vb::DateSerial(2009, 2, 3)) << shown;
}

// A served page saved with its files, the wizard then cancelled: Yes takes
// the record, its folder and every row naming it away; No keeps it.
class WizardPage : public Wizard {
protected:
    void OpenLive(const std::string& url) {
        AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
        gsTxtAddress = url;
        ASSERT_TRUE(child::ShowNewChild("frmaddress"));
        for (int t = 0; t < 100; ++t) {
            RunFor(100);
            child::frmChildForm* c = child::ActiveChild();
            if (c && !c->WebBrowser1.Busy() && c->WebBrowser1.LocationURL() == url) return;
        }
    }
    fs::path Folder(std::int32_t doc) const { return DataFolder() / "Web" / std::to_string(doc); }
    testhttp::Server server;
};

TEST_F(WizardPage, CancelYesLeavesNoRecordFolderOrRowOfTheCaptureAndNoKeepsIt) {
    RememberChoices("eWizWebTitle", "eWizCurrentDate", "eWizTitleKeys");
    server.Page("/page.htm", "<html><head><title>Served pond page</title></head><body><p>Koi and goldfish.</p>"
                             "<img src=\"fish.gif\"></body></html>");
    server.Page("/fish.gif", "GIF89a picture", "image/gif");
    struct Case {
        int answer;
        bool kept;
    };
    // Every record's header columns as stored: a cancelled capture writes
    // none of them.
    auto headers = [] {
        std::string all;
        auto rs = records::Db()->OpenRecordset("SELECT DocNum, Title, SectionName, ForumName FROM Imports ORDER BY DocNum");
        for (; !rs->EOF_(); rs->MoveNext())
            for (const char* col : {"DocNum", "Title", "SectionName", "ForumName"}) all += vb::ToText(rs->Value(col)) + "|";
        return all;
    };
    for (const Case c : {Case{ui::vbYes, false}, Case{ui::vbNo, true}}) {
        SCOPED_TRACE(c.kept ? "No" : "Yes");
        OpenLive(server.Url("/page.htm"));
        const long before = records::Rst()->RecordCount();
        const std::string stored = headers();
        ChoosePopupItem("SaveWebPageWB");
        f_->rtbDropPad.UserClick();
        RunFor(1500);
        ASSERT_TRUE(eWiz.IsLoaded());
        const std::int32_t doc = records::GetLastDBRecord();
        EXPECT_TRUE(fs::exists(Folder(doc) / "page.htm"));
        EXPECT_EQ(eWiz->txtWebTitle.Text(), "Served pond page");
        AnswerMsgBox(c.answer, "Do you want to delete the record you just added ?");
        // Esc asks the question, as the window's close button does.
        eWiz->txtWebTitle.UserKey(ui::vbKeyEscape);
        RunFor(1500);
        EXPECT_FALSE(eWiz.IsLoaded());
        EXPECT_FALSE(IsImportBusy());
        EXPECT_EQ(records::Rst()->RecordCount(), before + (c.kept ? 1 : 0));
        EXPECT_EQ(fs::exists(Folder(doc)), c.kept);
        if (!c.kept) {
            for (const char* table : {"Imports", "KeyWords", "Images", "tvdocnum"})
                EXPECT_EQ(Rows(table, doc), 0) << table;
            EXPECT_EQ(headers(), stored) << "the other records as they were";
        } else {
            EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server.Url("/page.htm"));
            // The record's window shows the saved copy from its folder.
            ASSERT_NE(child::ActiveChild(), nullptr);
            EXPECT_NE(child::ActiveChild()->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/page.htm"),
                      std::string::npos);
        }
        EXPECT_FALSE(gbCancelImport);
    }
}

// The Date page offers the date the server gave as the page's last change,
// in the user's date order, and Finish stores it.
TEST_F(WizardPage, TheDatePageOffersTheDateThePageLastChanged) {
    RememberChoices("eWizWebTitle", "eWizLastModified", "eWizTitleKeys");
    testhttp::Reply dated;
    dated.body = "<html><head><title>Dated pond page</title></head><body><p>Frogs in spring.</p></body></html>";
    dated.headers = {{"Last-Modified", "Tue, 03 Feb 2009 10:20:30 GMT"}};
    server.Set("/dated.htm", dated);
    for (const bool monthFirst : {true, false}) {
        SCOPED_TRACE(monthFirst ? "month first" : "day first");
        mainwin::StorePref("Pref13", vb::Variant(monthFirst));
        OpenLive(server.Url("/dated.htm"));
        ChoosePopupItem("SaveWebPageWB");
        f_->rtbDropPad.UserClick();
        RunFor(1500);
        ASSERT_TRUE(eWiz.IsLoaded());
        const std::string offered = eWiz->txtLastModified.Text();
        EXPECT_EQ(vb::Left(offered, 8), monthFirst ? "2/3/2009" : "3/2/2009") << offered;
        Next();
        EXPECT_TRUE(eWiz->oLastModified.Value());
        Next();
        Next();  // Finish
        ASSERT_FALSE(eWiz.IsLoaded());
        const vb::DateTime date = vb::CDate(records::Rst()->Value("File Date"));
        EXPECT_EQ(vb::DateSerial(vb::Year(date), vb::Month(date), vb::Day(date)), vb::DateSerial(2009, 2, 3));
    }
}

// The saved page shows nothing when the wizard finishes (its file cannot be
// read as a page): after the display check's four refreshes the commit
// refreshes it again and hooks its events anew. A page that can be read by
// then is shown with no box; one that stays blank ends in the notice.
TEST_F(WizardPage, ASavedPageStillBlankAfterTheDisplayCheckIsRefreshedUntilItShows) {
    RememberChoices("eWizWebTitle", "eWizCurrentDate", "eWizTitleKeys");
    server.Page("/page.htm", "<html><head><title>Served pond page</title></head><body><p>Koi and goldfish.</p>"
                             "</body></html>");
    struct Case {
        bool readableLater;  // the page file is back before the commit's own refreshes
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.readableLater ? "readable again" : "blank throughout");
        OpenLive(server.Url("/page.htm"));
        ChoosePopupItem("SaveWebPageWB");
        f_->rtbDropPad.UserClick();
        RunFor(1500);
        ASSERT_TRUE(eWiz.IsLoaded());
        const std::int32_t doc = records::GetLastDBRecord();
        const fs::path page = Folder(doc) / "page.htm";
        const fs::path kept = Folder(doc) / "page.kept";
        ASSERT_TRUE(fs::exists(page));
        child::frmChildForm* shown = child::MDI(child::giMDI);
        ASSERT_NE(shown, nullptr);
        // In place of the page file a folder of its name: the record's
        // window, refreshed, has no page to show.
        fs::rename(page, kept);
        fs::create_directory(page);
        shown->WebBrowser1.Refresh();
        RunFor(500);
        ASSERT_EQ(shown->WebBrowser1.Document(), nullptr) << "the window shows nothing";
        // Back between the display check's last refresh (its fourth load)
        // and the commit's first own one.
        auto loads = std::make_shared<int>(c.readableLater ? 0 : -1);
        shown->WebBrowser1.DownloadComplete.Connect([loads, page, kept] {
            if (*loads < 0 || ++*loads != 4) return;
            fs::remove(page);
            fs::rename(kept, page);
        });
        if (!c.readableLater) {
            AnswerMsgBox(ui::vbOK, "This page seems to be having display");
        }
        const std::size_t marks = Boxes().size();
        Next();
        Next();
        Next();  // Finish
        EXPECT_FALSE(eWiz.IsLoaded());
        EXPECT_FALSE(IsImportBusy());
        bool notice = false;
        for (std::size_t i = marks; i < Boxes().size(); ++i)
            notice = notice || (Boxes()[i].title == "              Possible Display Problem" &&
                                Boxes()[i].prompt.find("Do you want to see") == std::string::npos);
        EXPECT_EQ(notice, !c.readableLater);
        EXPECT_EQ(IsWBBlank(), !c.readableLater);
        const web::DocumentPtr d = shown->WebBrowser1.Document();
        const std::string text = d && d->body() ? d->body()->innerText() : std::string();
        EXPECT_EQ(text.find("Koi and goldfish.") != std::string::npos, c.readableLater) << text;
        *loads = -1;
        if (!c.readableLater) {
            fs::remove(page);
            fs::rename(kept, page);
        }
    }
}

TEST_F(WizardPage, ThePagesOwnKeywordsAreOfferedAndEachSourceChosenIsRemembered) {
    RememberChoices("eWizWebTitle", "eWizCurrentDate", "eWizHtmlKeys");
    server.Page("/keys.htm", "<html><head><title>Garden pond care</title>"
                             "<meta name=\"keywords\" content=\"koi, water lilies, filters\"></head>"
                             "<body><p>How to keep a pond.</p></body></html>");
    OpenLive(server.Url("/keys.htm"));
    ChoosePopupItem("SaveWebPageWB");
    f_->rtbDropPad.UserClick();
    RunFor(1500);
    ASSERT_TRUE(eWiz.IsLoaded());
    capture::eWizForm& w = *eWiz;
    EXPECT_TRUE(w.mbHasHtmlKeys);
    Next();
    Next();
    EXPECT_TRUE(w.oHtmlKeywords.Value());
    for (const char* k : {"koi", "water lilies", "filters"}) EXPECT_TRUE(Holds(w.List1, k)) << k;
    EXPECT_FALSE(Holds(w.List1, "Garden"));
    struct Case {
        ui::OptionButton* option;
        const char* remembered;
        std::vector<const char*> offered;
    };
    const Case cases[] = {
        {&w.oBothKeywords, "eWizBothKeys", {"koi", "filters", "Garden", "pond"}},
        {&w.oTitleKeywords, "eWizTitleKeys", {"Garden", "pond", "care"}},
        {&w.oHtmlKeywords, "eWizHtmlKeys", {"koi", "water lilies"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        c.option->UserClick();
        RunFor(100);
        for (const char* k : c.offered) EXPECT_TRUE(Holds(w.List1, k)) << k;
        for (const char* col : {"eWizTitleKeys", "eWizHtmlKeys", "eWizBothKeys"})
            EXPECT_EQ(vb::CBool(mainwin::PrefValue(col)), std::string(col) == c.remembered) << col;
    }
    AnswerMsgBox(ui::vbNo, "delete the record you just added");
    w.txtWebTitle.UserKey(ui::vbKeyEscape);
    RunFor(1500);
}

TEST_F(WizardPage, ActivatingTheWizardReloadsAnErrorPageAndTidiesTheTitle) {
    RememberChoices("eWizWebTitle", "eWizCurrentDate", "eWizTitleKeys");
    server.Page("/error.htm", "<html><head><title>Oops</title></head><body><p>The page cannot be displayed</p>"
                              "</body></html>");
    server.Page("/fine.htm", "<html><head><title>Fine</title></head><body><p>All well.</p></body></html>");
    struct Case {
        const char* page;
        bool reloaded;
    };
    for (const Case c : {Case{"/error.htm", true}, Case{"/fine.htm", false}}) {
        SCOPED_TRACE(c.page);
        OpenLive(server.Url(c.page));
        ChoosePopupItem("SaveWebPageWB");
        f_->rtbDropPad.UserClick();
        RunFor(1500);
        ASSERT_TRUE(eWiz.IsLoaded());
        child::frmChildForm* shown = child::MDI(child::giMDI);
        ASSERT_NE(shown, nullptr);
        const web::DocumentPtr before = shown->WebBrowser1.Document();
        eWiz->txtWebTitle.Text("  A title with blanks  ");
        f_->UserActivate();
        eWiz->UserActivate();
        RunFor(1000);
        EXPECT_EQ(shown->WebBrowser1.Document() != before, c.reloaded);
        EXPECT_EQ(eWiz->txtWebTitle.Text(), "A title with blanks");
        AnswerMsgBox(ui::vbNo, "delete the record you just added");
        eWiz->txtWebTitle.UserKey(ui::vbKeyEscape);
        RunFor(1500);
        EXPECT_FALSE(eWiz.IsLoaded());
    }
}

}  // namespace
}  // namespace programtest
