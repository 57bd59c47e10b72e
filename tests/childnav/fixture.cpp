/*
 * Sets up a program in which navigation handlers can be called directly and their effects read
 * back from plain members. SetUp clears the navigation and child state, then points the main
 * window, startup and record store hooks at the fixture, so a handler's call ends up in fields
 * such as address, light or dropPad. MakeChild supplies a wired, visible child in its own slot,
 * and Cancelled asks the filter about one address. TearDown detaches the record store before it
 * releases the children and the frame.
 */
#include "fixture.h"

#include <algorithm>
#include <filesystem>

#include "app/capture_state.h"
#include "child/child_globals.h"
#include "db/recstore.h"
#include "platform/ui/form.h"

namespace navtest {

void NavTest::SetUp() {
    ProgramTest::SetUp();
    gsDataPath = S().DocumentsDir().string() + "/eNotra Scrivlet/eNotra";
    std::filesystem::create_directories(Folder());
    nav::ResetState();
    child::ResetChildState();
    os::SetOpener(opener);
    auto& m = child::Main();
    // A fresh set drops hooks left by an earlier test, so it has to come before store.Attach and
    // the assignments below.
    m = child::MainWindowHooks{};
    store.Attach(m);
    m.GetAddress = [this] { return address; };
    m.SetAddress = [this](const std::string& s) { address = s; };
    m.GetSourceUrl = [this] { return sourceUrl; };
    m.SetStatusLight = [this](const std::string& s) { light = s; };
    m.SetStatusLabel = [this](const std::string& s) { label = s; };
    m.ShowDropPad = [this](bool v) { dropPad = v; };
    m.EnableBack = [this](bool v) { back = v; };
    m.EnableForward = [this](bool v) { forward = v; };
    m.StatusPanelText = [this] { return panel; };
    m.SetStatusPanelText = [this](const std::string& s) { panel = s; };
    m.DisableFields = [this] { fieldsEnabled = false; };
    app::Startup().EnableFields = [this] { fieldsEnabled = true; };
    // The count check keeps a lookup from adding an entry; an unset preference reads as an empty
    // Variant.
    app::Startup().Pref = [this](const std::string& n) { return prefs.count(n) ? prefs[n] : vb::Variant(); };
    app::Startup().SetPref = [this](const std::string& n, const vb::Variant& v) { prefs[n] = v; };
    app::Startup().ShowMessage = [this](const std::string& text, bool) { notes.push_back(text); };
    app::Startup().ShowNewChild = nullptr;
    // The record store sees the child windows as the program's wiring
    // shows them to it: the display check judges the current child's page.
    records::Children().MDI = [](int slot) {
        child::frmChildForm* c = child::MDI(slot);
        return c ? records::ChildWindow{c, &c->Text1, &c->WebBrowser1} : records::ChildWindow{};
    };
    // The store is made to follow the child module's own current slot; TearDown puts the old
    // pointer back.
    storeMdi_ = records::Slots().giMDI;
    records::Slots().giMDI = &child::giMDI;
    records::Children().PageDisplays = [this] {
        // Each look takes the next entry and the last one repeats: {false, true} answers false,
        // true, true. pageDrawn must hold at least one entry.
        const std::size_t look = static_cast<std::size_t>(displayLooks++);
        return pageDrawn[std::min(look, pageDrawn.size() - 1)];
    };
    prefs["Pref02"] = vb::Variant(true);
    prefs["Pref29"] = vb::Variant(true);
    prefs["Pref31"] = vb::Variant(false);
    prefs["Pref35"] = vb::Variant(true);
    frame->Show();
    WriteRecordFile("index.html", "<html><head><title>Saved</title></head><body><p>Saved page</p></body></html>");
}

void NavTest::TearDown() {
    records::Children().PageDisplays = nullptr;
    records::Children().MDI = nullptr;
    if (storeMdi_) records::Slots().giMDI = storeMdi_;
    child::ReleaseChildArrays();
    keep.clear();
    if (frame.IsLoaded()) frame->Unload();
    os::SetOpener(nullptr);
    ProgramTest::TearDown();
}

// The slot, tags and kind are set before Show, because showing activates the child. keep holds a
// reference until TearDown, so the returned reference outlives this call.
child::frmChildForm& NavTest::MakeChild(const std::string& kind, const std::string& textTag) {
    std::shared_ptr<child::frmChildForm> c = child::NewChild();
    std::int16_t slot = child::AddChildSlot();
    child::SetMDI(slot, c);
    c->Tag(vb::Variant(std::to_string(slot)));
    c->Text1.Tag(vb::Variant(textTag));
    child::fState(slot).Icon = kind;
    nav::WireChild(*c);
    c->Show();
    c->Visible(true);
    child::giMDI = slot;
    // The activation starts a record switch; these tests begin after it.
    gfDBNav = false;
    child::gfLocalAddressNav = false;
    keep.push_back(c);
    return *c;
}

bool NavTest::Cancelled(child::frmChildForm& c, const std::string& url) {
    // Starts false, so a true result can only come from the handler.
    bool cancel = false;
    nav::WebBrowser1_BeforeNavigate2(c, c.WebBrowser1.Object(), url, cancel);
    return cancel;
}

void NavTest::WriteRecordFile(const std::string& name, const std::string& content) {
    S().WriteFile(Folder() + name, content);
}

// Runs before it first looks at Busy, giving a navigation time to start. An idle browser costs 20
// ms; one still busy after ms = 50 costs 60, and the caller is not told.
void NavTest::RunUntilIdle(child::frmChildForm& c, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        RunFor(10);
        if (!c.WebBrowser1.Busy()) break;
    }
    RunFor(10);
}

}  // namespace navtest
