/*
 * Puts a scripted main window around the child windows. Set-up installs lambdas in the hook
 * tables, and what a child asks of the main window ends up in fields of the test object, where a
 * test can assert on it. Record navigation runs through the same hooks and moves the current row
 * of the in-memory store. Tear-down takes the children down before the arrays and the frame. A
 * browser engine that stays busy serves tests of unfinished navigation.
 */
#include "fixture.h"

#include "app/capture_state.h"
#include "child/child_globals.h"

namespace childtest {

using namespace child;

void ChildTest::GoTo(std::int32_t docNum) { store.Find(docNum); }

child::frmChildForm& ChildTest::OpenRecord(std::int32_t docNum) {
    GoTo(docNum);
    // Without this wait, a second open soon after another would still fall under the guards of the
    // first.
    Settle();
    EXPECT_TRUE(ShowNewChild(""));
    return *MDI(giMDI);
}

void ChildTest::SetUp() {
    ProgramTest::SetUp();
    ResetChildState();
    gsDataPath = S().DocumentsDir().string() + "/data";
    gsAppDir = "eNotra";
    auto& m = child::Main();
    // Assigning a fresh table drops hooks left by an earlier test. It has to precede Attach and
    // the lambdas below, or it would wipe them.
    m = MainWindowHooks{};
    store.Attach(m);
    m.DisableFields = [this] { fieldsEnabled = false; };
    app::Startup().EnableFields = [this] { fieldsEnabled = true; };
    app::Startup().Pref = [this](const std::string& n) { return prefs.count(n) ? prefs[n] : vb::Variant(); };
    app::Startup().SetPref = [this](const std::string& n, const vb::Variant& v) { prefs[n] = v; };
    m.GetAddress = [this] { return address; };
    m.SetAddress = [this](const std::string& s) { address = s; };
    m.SetSize = [this](const std::string& s) { size = s; };
    m.SetStatusLight = [this](const std::string& s) { light = s; };
    m.SetStatusLabel = [this](const std::string& s) { label = s; };
    m.ShowDropPad = [this](bool v) { dropPad = v; };
    m.EnableBack = [this](bool v) { back = v; };
    m.EnableForward = [this](bool v) { forward = v; };
    m.EnableToolbarButton = [this](int i, bool v) { toolbar[i] = v; };
    // Shared by the navigation hooks, which copy it because this local is gone once SetUp returns.
    // A refusal shows the box, raises gfRecNavRefused and leaves the row alone.
    auto move = [this](int to, bool refuse, const char* text) {
        if (refuse) {
            app::Box(text, app::vbInformation);
            gfRecNavRefused = true;
            return;
        }
        // Cur() reads through current, so the row changes before the tag is built.
        current = to;
        if (giMDI > 0 && MDI(giMDI)) MDI(giMDI)->Text1.Tag(vb::Variant(std::to_string(Cur().DocNum)));
    };
    m.cmdFirstRec = [=] { move(0, false, ""); };
    m.cmdLastRec = [=, this] { move(static_cast<int>(records.size()) - 1, false, ""); };
    // With two records and current at 1, the target 2 equals the size and the move is refused.
    m.cmdNextRec = [=, this] {
        move(current + 1, current + 1 >= static_cast<int>(records.size()), "You're on the last record.");
    };
    m.cmdPrevRec = [=, this] { move(current - 1, current == 0, "You're on the first record."); };
    m.cmdAddNewRec = [this] {
        // Numbering continues from the last row: after records 1 and 2 the new one is 3, and an
        // empty store starts at 1.
        std::int32_t n = records.empty() ? 1 : records.back().DocNum + 1;
        records.push_back({n, "Record #" + std::to_string(n), vb::Variant::Null(), ""});
        current = static_cast<int>(records.size()) - 1;
        title = records.back().Title;
        if (giMDI > 0 && MDI(giMDI)) MDI(giMDI)->Text1.Tag(vb::Variant(std::to_string(n)));
    };
    frame->Show();
}

void ChildTest::TearDown() {
    gfUnloading = true;
    for (int i = UBoundMDI(); i >= 1; --i)
        if (MDI(i) && MDI(i)->Loaded()) MDI(i)->Unload();
    // The loop above looks children up through these arrays, so they are released only after it.
    ReleaseChildArrays();
    if (frame.IsLoaded()) frame->Unload();
    ProgramTest::TearDown();
}

namespace {

class Never : public web::Engine {
public:
    explicit Never(std::vector<std::string>* log) : log_(log) {}
    void Navigate(const web::NavigateRequest& r) override {
        // The log belongs to the caller and must outlive the engine; a null pointer turns logging
        // off.
        if (log_) log_->push_back(r.url);
        url_ = r.url;
        busy_ = true;
    }
    void GoBack() override {}
    void GoForward() override {}
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    void Refresh(int) override {}
    void Stop() override { busy_ = false; }
    bool Busy() const override { return busy_; }
    int ReadyState() const override { return busy_ ? 1 : 0; }
    std::string LocationURL() const override { return {}; }
    std::string LocationName() const override { return {}; }
    web::DocumentPtr Document() override { return nullptr; }
    web::FramePtr TopFrame() const override { return nullptr; }
    int QueryStatus(int) override { return 0; }
    void Exec(int, int) override {}

private:
    std::vector<std::string>* log_;
    std::string url_;
    bool busy_ = false;
};

}  // namespace

std::unique_ptr<web::Engine> NeverCompletingEngine(std::vector<std::string>* navigated) {
    return std::make_unique<Never>(navigated);
}

}  // namespace childtest
