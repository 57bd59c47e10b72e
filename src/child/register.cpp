/*
 * Lets the rest of the program reach the child windows through the entries of app::Startup(),
 * without knowing their type. The entries look up giMDI when they are called, not when they are
 * registered, so they follow whichever child is current then. With no current child they do
 * nothing or give an empty, zero or false answer. Register has to run before the entries are used.
 */
#include "app/startup.h"
#include "child/frmchild.h"
#include "child/mainwin_bridge.h"
#include "child/records_bridge.h"
#include "child/manager.h"
#include "child/nav_internal.h"
#include "child/showchild.h"
#include "platform/web/engine.h"

namespace child {

namespace {

frmChildForm* Current() {
    if (giMDI < 1 || giMDI > UBoundMDI()) return nullptr;
    return MDI(giMDI);
}

}  // namespace

void Register() {
    // The main window comes first because ConnectRecordStore fills only the hooks that are still
    // empty; its direct calls are meant for a program without a main window.
    ConnectMainWindow();
    ConnectRecordStore();
    // A record's saved page loads the files of its record folder, whichever
    // of its folders the page itself lies in.
    web::SetLocalReachRule([](const std::string& page) { return nav::SavedPageFolder(page); });
    auto& s = app::Startup();
    s.ShowNewChild = [](const std::string& target) { ShowNewChild(target); };
    s.FinalIconCheck = [](bool) { FinalIconCheck(); };
    s.CurrentChild = []() -> ui::Form* { return Current(); };
    s.CurrentChildKind = []() -> std::string {
        return giMDI >= 1 && giMDI <= UBoundMDI() ? fState(giMDI).Icon : std::string();
    };
    s.SetChildBF = [](const std::string& bf) {
        if (giMDI >= 1 && giMDI <= UBoundMDI()) fState(giMDI).BF = bf;
    };
    s.SetChildSize = [](long size) {
        if (giMDI >= 1 && giMDI <= UBoundMDI()) fState(giMDI).Size = static_cast<std::int32_t>(size);
    };
    // True only above the upper bound; slot 0, no child at all, is not beyond the array.
    s.ChildIndexBeyondArray = [] { return giMDI > UBoundMDI(); };
    s.ChildReadyState = [] {
        frmChildForm* c = Current();
        return c ? c->WebBrowser1.ReadyState() : 0;
    };
    s.ChildBusy = [] {
        frmChildForm* c = Current();
        return c && c->WebBrowser1.Busy();
    };
    s.ChildLocationURL = []() -> std::string {
        frmChildForm* c = Current();
        return c ? c->WebBrowser1.LocationURL() : std::string();
    };
    s.ChildBrowserVisible = [] {
        frmChildForm* c = Current();
        return c && c->WebBrowser1.Visible();
    };
    s.FocusChildBrowser = [] {
        frmChildForm* c = Current();
        // In VB, focus on a control that is hidden or disabled raises an error, hence the tests
        // before the call.
        if (c && c->WebBrowser1.Visible() && c->WebBrowser1.AcceptsInput()) c->WebBrowser1.SetFocus();
    };
    s.ChildRtfLength = [] {
        frmChildForm* c = Current();
        return c ? static_cast<long>(c->Text1.TextRTF().size()) : 0L;
    };
    s.UnloadCurrentChild = [] {
        if (frmChildForm* c = Current(); c && c->Loaded()) c->Unload();
    };
    s.ChildDoc = []() -> std::shared_ptr<web::Document> {
        frmChildForm* c = Current();
        return c ? c->Doc.get() : nullptr;
    };
    s.ChildSlots = [] {
        std::vector<app::ChildSlot> slots;
        // Starts at slot 0 and keeps deleted slots, so that a position in the list equals the slot
        // number.
        for (int i = 0; i <= UBoundMDI(); ++i) slots.push_back({MDI(i), fState(i).Deleted, fState(i).Icon});
        return slots;
    };
}

}  // namespace child
