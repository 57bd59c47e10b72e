// The child's load when a page runs away with the stack, and the start
// table's child-window entries.
#include "fixture.h"
#include "platform/vb/error.h"

namespace childtest {
namespace {

using namespace child;

// A browser whose page exhausts the stack as soon as the child sets it up.
class RunawayEngineInstaller : public ui::FormsObserver {
public:
    // Reports itself idle and fully loaded, so the error from SetSilent is the only trouble the
    // child meets.
    class Runaway : public web::Engine {
    public:
        void Navigate(const web::NavigateRequest&) override {}
        void GoBack() override {}
        void GoForward() override {}
        bool CanGoBack() const override { return false; }
        bool CanGoForward() const override { return false; }
        void Refresh(int) override {}
        void Stop() override {}
        bool Busy() const override { return false; }
        int ReadyState() const override { return 4; }
        std::string LocationURL() const override { return {}; }
        std::string LocationName() const override { return {}; }
        web::DocumentPtr Document() override { return nullptr; }
        web::FramePtr TopFrame() const override { return nullptr; }
        int QueryStatus(int) override { return 0; }
        void Exec(int, int) override {}
        // Error 28 is Visual Basic's "Out of stack space". It is raised only when silence is
        // switched on; switching it off does nothing.
        void SetSilent(bool silent) override {
            if (silent) throw vb::Error(28);
        }
    };
    // Swaps the engine of each child form as it is announced; the cast yields null for other kinds
    // of form, which keep what they have.
    void FormLoaded(ui::Form& f) override {
        if (auto* c = dynamic_cast<frmChildForm*>(&f)) c->WebBrowser1.UseEngine(std::make_unique<Runaway>());
    }
    void FormUnloaded(ui::Form&) override {}
};

class Lifecycle : public ChildTest {};

// Both hooks only note their names, so the test process outlives the program's end and can inspect
// what happened on the way there.
TEST_F(Lifecycle, OutOfStackInTheLoadSavesAndClosesTheDatabaseBeforeTheEnd) {
    AddRecords({{3, "Three", vb::Variant::Null(), "three"}});
    std::vector<std::string> steps;
    child::Main().CloseDB = [&] { steps.push_back("CloseDB"); };
    child::Main().EndProgram = [&] { steps.push_back("End"); };
    RunawayEngineInstaller runaway;
    ui::SetFormsObserver(&runaway);
    Edit("unsaved words");
    // The answer is queued before the load, because the box comes up inside ShowNewChild.
    AnswerMsgBox(app::vbOK, "This Web page refuses to unload.   ");
    ShowNewChild("");
    // The observer is a local object, so it is unhooked before the test can return and leave a
    // dangling pointer.
    ui::SetFormsObserver(nullptr);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].text, "unsaved words");
    // The vector keeps the order of the calls, so ending the program before closing the database
    // fails here.
    EXPECT_EQ(steps, (std::vector<std::string>{"CloseDB", "End"}));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes()[0].prompt.find("eNotra  will now try  to shut  itself"), std::string::npos);
}

TEST_F(Lifecycle, AChildLoadedOutsideTheFactoryHidesItself) {
    AddRecords({{3, "Three", vb::Variant::Null(), "three"}});
    OpenRecord(3);  // the factory's finish leaves loading children hidden
    // Made and loaded by hand instead of through ShowNewChild, so the factory's finishing step
    // never runs for this child.
    auto stray = NewChild();
    stray->Load();
    EXPECT_FALSE(stray->Visible());
    EXPECT_TRUE(stray->mbHidePending);
    // Its designed captions stay: the load stopped before the key texts.
    EXPECT_EQ(stray->Item("mnuFileExit")->Caption(), "&Exit");
    gfUnloading = true;
    stray->Unload();
}

TEST_F(Lifecycle, TheFirstSizeFollowsTheScreenWidthAndTheSystem) {
    // At start-up with the update check on, every child is 5 by 5 twips.
    gfStartup = true;
    // Both settings are in place before the child is created and loaded, so its first size is
    // chosen with them in force.
    prefs["Pref35"] = vb::Variant(false);
    auto small = NewChild();
    small->Load();
    EXPECT_EQ(small->Width(), 5);
    EXPECT_EQ(small->Height(), 5);
    gfUnloading = true;
    small->Unload();
}

// Checks the entries with no child open, then with one, then after it is unloaded.
TEST_F(Lifecycle, RegisterFillsTheStartTablesChildEntries) {
    child::Register();
    auto& s = app::Startup();
    EXPECT_EQ(s.CurrentChild(), nullptr);
    EXPECT_TRUE(s.ChildSlots().empty());
    AddRecords({{3, "Three", vb::Variant("index.htm"), "three"}});
    s.ShowNewChild("");
    ASSERT_NE(s.CurrentChild(), nullptr);
    EXPECT_EQ(s.CurrentChild(), MDI(giMDI));
    // The record names a main file, index.htm, which makes this a web child.
    EXPECT_EQ(s.CurrentChildKind(), "web");
    // The setters act on the current child, so the values are read back from its own state at
    // giMDI.
    s.SetChildBF("bf");
    EXPECT_EQ(fState(giMDI).BF, "bf");
    s.SetChildSize(77);
    EXPECT_EQ(fState(giMDI).Size, 77);
    EXPECT_FALSE(s.ChildIndexBeyondArray());
    auto slots = s.ChildSlots();
    ASSERT_EQ(slots.size(), 2u);  // element 0 and slot 1
    EXPECT_EQ(slots[1].kind, "web");
    EXPECT_FALSE(slots[1].closed);
    RunFor(600);
    s.UnloadCurrentChild();
    // The list is fetched again because slots is a copy taken while the child was open. Unloading
    // marks the slot closed but does not remove it.
    EXPECT_TRUE(s.ChildSlots()[1].closed);
}

}  // namespace
}  // namespace childtest
