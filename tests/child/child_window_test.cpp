// The child window's life: opening several, activating, minimising,
// resizing and closing them, with the current record and pending edits.
#include "child/showchild.h"
#include "fixture.h"

#include "platform/inet/file_address.h"
#include "platform/ui/services.h"
#include "platform/vb/format.h"
#include "platform/web/dom.h"

namespace childtest {
namespace {

using namespace child;

class ChildWindow : public ChildTest {
protected:
    void SetUp() override {
        ChildTest::SetUp();
        gfUnloading = false;  // an earlier test of this process ended its program
        AddRecords({{5, "Five", vb::Variant::Null(), "five"},
                    {9, "Nine", vb::Variant("page.htm"), "nine"},
                    {12, "Twelve", vb::Variant::Null(), "twelve"}});
        c5 = &OpenRecord(5);
        s5 = giMDI;
        c9 = &OpenRecord(9);
        s9 = giMDI;
        c12 = &OpenRecord(12);
        s12 = giMDI;
        Settle();
    }
    void Activate(frmChildForm& c) {
        c.UserActivate();
        Settle();
    }
    frmChildForm *c5 = nullptr, *c9 = nullptr, *c12 = nullptr;
    int s5 = 0, s9 = 0, s12 = 0;
};

TEST_F(ChildWindow, EachOpenedRecordGetsItsOwnSlotKindAndCaption) {
    EXPECT_EQ(UBoundMDI(), 3);
    EXPECT_EQ(giMDI, s12);
    EXPECT_EQ(giPrevMDI, s9);
    struct {
        frmChildForm* c;
        int slot;
        const char* kind;
        const char* tag;
        const char* caption;
    } expect[] = {{c5, s5, "rtb", "5", "Five"}, {c9, s9, "web", "9", "Nine"}, {c12, s12, "rtb", "12", "Twelve"}};
    for (auto& e : expect) {
        SCOPED_TRACE(e.caption);
        EXPECT_EQ(vb::CStr(e.c->Tag()), std::to_string(e.slot));
        EXPECT_EQ(fState(e.slot).Icon, e.kind);
        EXPECT_EQ(vb::CStr(e.c->Text1.Tag()), e.tag);
        EXPECT_EQ(e.c->Caption(), e.caption);
        EXPECT_EQ(fState(e.slot).ChildNum, e.slot);
        EXPECT_TRUE(e.c->Visible());
    }
    EXPECT_EQ(ui::TheMDIForm()->ActiveForm(), c12);
    EXPECT_FALSE(gfShowingNewChild);
    EXPECT_TRUE(gfHideLoadingChild);
}

TEST_F(ChildWindow, ActivatingAChildMakesItsRecordCurrentAfterSavingTheEditsLeft) {
    c5->Text1.Text(std::string(2500, 'a'));
    Edit("twelve, edited");
    Activate(*c5);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].DocNum, 12);
    EXPECT_EQ(saves[0].text, "twelve, edited");
    EXPECT_EQ(giMDI, s5);
    EXPECT_EQ(giPrevMDI, s12);
    EXPECT_EQ(Cur().DocNum, 5);
    EXPECT_EQ(title, "Five");
    EXPECT_EQ(vb::CStr(prefs["LastCurrentRec"]), "12");  // the record left
    // A word-processor record: green light, offline words, empty address.
    EXPECT_EQ(light, "/greenled.gif");
    EXPECT_EQ(label, "  Offline  (saved)");
    EXPECT_EQ(address, "");
    EXPECT_TRUE(fieldsEnabled);
    EXPECT_EQ(size, vb::Format(vb::Variant(2500), "##,###,###"));
    EXPECT_FALSE(gfRecChanged);

    Activate(*c9);
    EXPECT_EQ(Cur().DocNum, 9);
    EXPECT_EQ(address, gsDataPath + "/Web/9/page.htm");
    EXPECT_EQ(giPrevMDI, s5);
}

TEST_F(ChildWindow, ShiftOnTheLastListClickHoldsTheActivationOff) {
    child::Main().ListShift = [] { return true; };
    Activate(*c5);
    EXPECT_EQ(Cur().DocNum, 12);
    EXPECT_EQ(prefs.count("LastCurrentRec"), 0u);
}

TEST_F(ChildWindow, EditsMadeAfterAMinimiseAreSavedNotDropped) {
    c9->WindowState(ui::vbMinimized);
    EXPECT_TRUE(fState(s9).Minimized);
    EXPECT_TRUE(gfChildMinimized);
    Edit("twelve after a minimise");
    Activate(*c5);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].DocNum, 12);
    EXPECT_EQ(records[2].Text, "twelve after a minimise");
    EXPECT_EQ(Cur().DocNum, 5);
}

TEST_F(ChildWindow, AResizeKeepsEditsPendingUntilASaveTookThem) {
    // During start-up the resize saves nothing, so the edits stay marked.
    gfStartup = true;
    Edit("pending");
    c12->UserResize(6000, 4000);
    EXPECT_TRUE(gfRecChanged);
    EXPECT_TRUE(saves.empty());
    gfStartup = false;
    // Outside start-up the resize saves them, and only then are they clear.
    c12->UserResize(6100, 4100);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(gfRecChanged);
    EXPECT_FALSE(toolbar[17]);
    // The browser and the text box cover the client area.
    EXPECT_EQ(c12->Text1.Width(), c12->ScaleWidth());
    EXPECT_EQ(c12->WebBrowser1.Height(), c12->ScaleHeight());
}

TEST_F(ChildWindow, MaximisingTracksTheMaximisedSlot) {
    c12->WindowState(ui::vbMaximized);
    EXPECT_EQ(giMaxMDI, s12);
    c12->WindowState(ui::vbNormal);
    EXPECT_EQ(giMaxMDI, 0);
}

TEST_F(ChildWindow, ClosingChildrenInTurnKeepsTheCurrentAndPreviousSlots) {
    // The current child closes: the previous one becomes current.
    EXPECT_TRUE(CloseWindow(*c12));
    EXPECT_TRUE(fState(s12).Deleted);
    EXPECT_EQ(giUnloadedMDI, s12);
    EXPECT_TRUE(giMDI == s9 || giMDI == s5);
    RunFor(600);  // the unload guard ends
    // A child that is not current closes: the current one stays.
    Activate(*c9);
    EXPECT_TRUE(CloseWindow(*c5));
    EXPECT_EQ(giMDI, s9);
    RunFor(600);
    // The last one: nothing open, the offline display.
    Edit("nine, edited");
    EXPECT_TRUE(CloseWindow(*c9));
    EXPECT_EQ(saves.back().DocNum, 9);
    EXPECT_EQ(giMDI, 0);
    EXPECT_EQ(giPrevMDI, 0);
    EXPECT_EQ(giLastBrowser, 0);
    EXPECT_EQ(giMaxMDI, 0);
    EXPECT_EQ(light, "/greenled.gif");
    EXPECT_EQ(label, "  Offline  (saved)");
    EXPECT_FALSE(dropPad);
    EXPECT_FALSE(fieldsEnabled);
}

TEST_F(ChildWindow, ASecondCloseWithinTheGuardTimeIsRefused) {
    EXPECT_TRUE(CloseWindow(*c12));
    EXPECT_FALSE(CloseWindow(*c9));
    EXPECT_FALSE(fState(s9).Deleted);
    RunFor(600);
    EXPECT_TRUE(CloseWindow(*c9));
}

TEST_F(ChildWindow, ClosingTheOnlyShownPdfChildLeavesItsFileSize) {
    for (frmChildForm* c : {c5, c9}) {
        c->Unload();
        RunFor(600);
    }
    Settle();
    records.push_back({20, "Pdf", vb::Variant("doc.pdf"), ""});
    S().WriteFile(gsDataPath + "/Web/20/doc.pdf", std::string(1234567, 'x'));
    frmChildForm& pdf = OpenRecord(20);
    c12->Unload();
    RunFor(600);
    EXPECT_EQ(GetTotalChildren(), 1);
    EXPECT_TRUE(CloseWindow(pdf));
    EXPECT_EQ(gsPendingSize, vb::Format(vb::Variant(1234567), "##,###,###"));
}

TEST_F(ChildWindow, CtrlShiftKeysOnTheFormRunSaveAndTheOnlineBrowser) {
    child::Main().Commands["mnuFileSave_Click"] = [this] { commandsRun.push_back("save"); };
    int key = 83;
    c12->Form_KeyDown(key, ui::vbShiftMask | ui::vbCtrlMask);
    EXPECT_EQ(key, 0);
    key = 83;
    c12->Form_KeyDown(key, ui::vbShiftMask | ui::vbCtrlMask | ui::vbAltMask);
    EXPECT_EQ(key, 83);
    key = 83;
    c12->Form_KeyDown(key, ui::vbCtrlMask);
    EXPECT_EQ(commandsRun, std::vector<std::string>{"save"});
}

TEST_F(ChildWindow, MouseMoveGivesThePageTheFocusWithoutClickingIt) {
    const std::string file = S().DocumentsDir().string() + "/clicks.htm";
    S().WriteFile(file, "<html><body><p>A page that counts its clicks</p></body></html>");
    c12->WebBrowser1.Visible(true);
    c12->Text1.Visible(false);
    c12->WebBrowser1.Navigate(inet::PathToFileAddress(file));
    Settle();
    web::DocumentPtr doc = c12->WebBrowser1.Document();
    ASSERT_TRUE(doc && doc->body());
    int clicks = 0;
    doc->body()->attachEvent("onclick", [&](web::EventObject&) { ++clicks; });
    c12->UserMouseMove(0, 0, 100, 100);
    c12->UserMouseMove(0, 0, 120, 100);
    EXPECT_EQ(ui::FocusedControl(), &c12->WebBrowser1);
    EXPECT_EQ(clicks, 0) << "a mouse move clicked the page";
}

TEST_F(ChildWindow, AStrayFavouritesDragIsCancelledWithABox) {
    bool dragging = true;
    child::Main().FavoritesDragging = [&] { return dragging; };
    child::Main().CancelFavoritesDrag = [&] { dragging = false; };
    AnswerMsgBox(app::vbOK, "drag/drop has been canceled.");
    c12->UserMouseMove(0, 0, 100, 100);
    EXPECT_FALSE(dragging);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "               Illegal Drag/Drop");
}

TEST_F(ChildWindow, PaintShowsAChildWithASlotAndHidesOneWithout) {
    c12->mbHidePending = true;
    c12->Form_Paint();
    EXPECT_TRUE(c12->Visible());
    EXPECT_FALSE(c12->mbHidePending);
    c12->Tag(vb::Variant(std::string()));
    c12->Form_Paint();
    EXPECT_FALSE(c12->Visible());
}

}  // namespace
}  // namespace childtest

namespace childtest {
namespace {

using namespace child;

// Going online over the whole workspace: the child is maximised, the bar
// shows the browser, and the full-screen notice comes once a run;
// the child that is maximised already is left as it is.
TEST_F(ChildWindow, MaximisingABrowserChildOffersTheNoticeOnceAndLeavesTheMaximisedOneAlone) {
    gfWorkspaceShown = false;
    prefs["Pref18"] = vb::Variant(true);
    AnswerMsgBox(ui::vbNo, "full-screen mode  when going online.");
    MaximizeBrowser(false, s12, false);
    EXPECT_EQ(c12->WindowState(), ui::vbMaximized);
    EXPECT_EQ(giMaxMDI, s12);
    EXPECT_EQ(label, "   eNotra   Browser");
    EXPECT_EQ(light, "/redled.gif");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, "                    Full-Screen Mode");
    EXPECT_NE(Boxes()[0].prompt.find("To bring eNotra Favorites back into view,  "), std::string::npos);
    EXPECT_TRUE(app::PrefIsTrue(prefs["Pref40"]));

    label = light = "unchanged";
    MaximizeBrowser(false, s12, false);
    EXPECT_EQ(label, "unchanged");
    EXPECT_EQ(light, "unchanged");
    // Another child takes the maximised place; no second notice this run.
    MaximizeBrowser(false, s9, false);
    EXPECT_EQ(c9->WindowState(), ui::vbMaximized);
    EXPECT_EQ(c12->WindowState(), ui::vbNormal);
    EXPECT_EQ(Boxes().size(), 1u);
    gfWorkspaceShown = false;
}

}  // namespace
}  // namespace childtest
