#include "wiring/wiring.h"

#include "app/startup.h"
#include "capture/register.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "dialogs/register.h"
#include "favorites/register.h"
#include "images/register.h"
#include "mail/register.h"
#include "header/change.h"
#include "mainwin/links.h"
#include "mainwin/navigation.h"
#include "mainwin/register.h"
#include "wiring/first_child.h"
#include "wiring/page_display.h"
#include "wordproc/typing.h"

namespace wiring {

namespace {

records::ChildWindow WindowOf(child::frmChildForm* c) {
    if (!c) return {};
    return records::ChildWindow{c, &c->Text1, &c->WebBrowser1};
}

}  // namespace

void ConnectChildrenToRecords() {
    records::ChildHooks& h = records::Children();
    // child::MDI and child::fState raise 9 beyond the arrays, as the store
    // expects.
    if (!h.MDI) h.MDI = [](int slot) { return WindowOf(child::MDI(slot)); };
    if (!h.fState)
        h.fState = [](int slot) {
            child::ChildState& s = child::fState(slot);
            return records::ChildStateRef{&s.Deleted, &s.BF, &s.Icon, &s.Size, &s.Caption, &s.SelLength};
        };
    if (!h.UBoundMDI) h.UBoundMDI = [] { return child::UBoundMDI(); };
    if (!h.ActiveChild) h.ActiveChild = [] { return WindowOf(child::ActiveChild()); };
    if (!h.ShowNewChild)
        h.ShowNewChild = [](const std::string& target, bool sizeFlag) { child::ShowNewChild(target, sizeFlag); };
    if (!h.GetTotalChildren) h.GetTotalChildren = [] { return static_cast<int>(child::GetTotalChildren()); };
    if (!h.IsActiveDBform) h.IsActiveDBform = [] { return child::IsActiveDBform(); };
    if (!h.GetChildDocNum) h.GetChildDocNum = [](int slot) { return child::GetChildDocNum(slot); };
    if (!h.GetLastDocNum) h.GetLastDocNum = [](std::int32_t doc) { return child::GetLastDocNum(doc); };
    if (!h.FindOpenRecordChild)
        h.FindOpenRecordChild = [](bool& isActive) { return static_cast<int>(child::FindOpenRecordChild(isActive)); };
    if (!h.ChildIcon) h.ChildIcon = [](int index) { return child::ChildIcon(index); };
    if (!h.PageDisplays) h.PageDisplays = [] { return PageDisplays(); };
    // ActivePageText stays empty: the child windows offer no page-text
    // reader yet, and the store then works without the page's text.

    // The slot numbers are the manager's own variables, so both sides read
    // one copy. The record-child switch flag has no counterpart there and
    // stays the store's.

    records::ChildSlots& s = records::Slots();
    s.giMDI = &child::giMDI;
    s.giChangedMDI = &child::giChangedMDI;
    s.giNewMDI = &child::giNewChildIndex;
    s.giMaxChild = &child::giMaxMDI;
}

void RegisterAll() {
    records::Register();
    mainwin::Register();
    // Above the main window: the preferences, help and information windows
    // fill its commands and the start routine's windows.
    dialogs::Register();
    // After the main window: the child windows take over its links as they
    // stand when they register.
    child::Register();
    ConnectChildrenToRecords();
    // Above the main window and the child windows: the capture commands
    // fill their entries of both.
    capture::Register();
    // The favourites tree: its routines fill the hooks of the main window,
    // the start, the record store and the child windows, and its handlers
    // join the main window when it is made.
    favorites::Register();
    favorites::Outside().CheckTitle = [] { mainwin::CheckTitle(); };
    // The record images and the file explorer: the viewer, the image and
    // Explorer buttons, the refresh after each record move, dropped pictures.
    images::Register();
    // Typing kept: the header boxes' and the children's text handlers join
    // each window as it is made.
    header::Register();
    wordproc::Register();
    // Printing and mail: the print, e-mail and support commands.
    mail::Register();

    // The start's first record window, unless the navigation pane supplies
    // its own.
    app::StartupRoutines& s = app::Startup();
    if (!s.ShowFirstChild) s.ShowFirstChild = [] { ShowFirstChild(); };
    // Last, so that the owners' own entries stand.
    ConnectWindowHooks();
}

}  // namespace wiring
