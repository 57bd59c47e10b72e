/*
 * Sends the address box's target to an online child window that is already open, or hands over to
 * a new one, and keeps one child maximised in the workspace. Navigation settles on the slot in
 * giLastBrowser, drives that window's browser, then copies the address and title it ended on back
 * to the address box and fState. Events are pumped during the wait for the page, so the window may
 * go away meanwhile and is tested again before it is used. The main window is reached through
 * hooks that may be empty, each tested before its call.
 */
#include "child/showchild.h"


#include <algorithm>
#include <functional>
#include <vector>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/steps.h"

#include "child/showchild_internal.h"

namespace child {

using detail::IconOfKind;
using detail::WebOrAsGiven;

// ---- Address-box navigation ----

void ReuseFirstBrowser(const std::string& target) {
    const std::string w = Lower(target);
    // Only the words "frmaddress" and "home", in either case, open a window here; with any other
    // target handOver does nothing.
    auto handOver = [&] {
        if (w == "frmaddress")
            ShowNewChild("frmaddress");
        else if (w == "home")
            ShowNewChild("web");
    };
    if (CountOnlineChildren() == 0 || !IsActiveForm()) return handOver();
    frmChildForm* active = ActiveChild();
    // MaximizeBrowser reads Tag as the child's number. A child whose Tag is no number is not
    // navigated: the state is logged, blank children are closed and the user may be asked to try
    // again.
    if (!IsNumberText(vb::CStr(active->Tag()))) {
        LogErr("ReuseFirstBrowser 1", 0, "", 3, "gsStatusText = " + RedactForLog(gsStatusText) +
                                                    "\r\ntxtAddress = " + RedactForLog(Address()));
        CloseBlankChildren();
        // Without a dot in the address box the routine ends with no question. gsTxtAddress is
        // filled before handOver because ShowNewChild is given only the kind word, not the
        // address.
        if (Has(Address(), ".") &&
            app::Box(app::Lines({"An error may have occurred", "when accessing this page.", "",
                                 "Do you want to try again ?"}),
                     app::vbQuestion | app::vbOKCancel) == app::vbOK) {
            gsTxtAddress = Address();
            handOver();
        }
        return;
    }
    int a = SlotOf(active);
    if (Lower(fState(a).Icon) == "online") {
        giLastBrowser = static_cast<std::int16_t>(a);
    } else {
        int b = FindOnlineChild(0);
        if (b != 0 && !fState(b).Deleted) {
            Step([&] {
                // With child 3 maximised and b = 5, child 3 goes back to normal before 5 is
                // maximised. When b is the maximised one nothing changes, and with none maximised
                // b only gets the focus.
                if (giMaxMDI != 0 && giMaxMDI != b) {
                    MDI(giMaxMDI)->WindowState(ui::vbNormal);
                    MDI(b)->WindowState(ui::vbMaximized);
                } else if (giMaxMDI == 0) {
                    MDI(b)->SetFocus();
                }
            });
        }
    }
    if (giLastBrowser != 0 && MDI(giLastBrowser) && MDI(giLastBrowser)->WindowState() == ui::vbMinimized)
        MDI(giLastBrowser)->WindowState(ui::vbNormal);
    if (giLastBrowser == 0) {
        LogErr("ReuseFirstBrowser 2", 0, "", 6, "giLastBrowser = 0");
        return handOver();
    }
    if (fState(giLastBrowser).Deleted) return;
    // An address set aside takes the place of gsTxtAddress once; clearing it keeps the next
    // navigation from going there again.
    if (!gsTxtAddressSave.empty()) {
        gsTxtAddress = gsTxtAddressSave;
        gsTxtAddressSave.clear();
    }
    // The live browser chosen above is the one driven and waited for, never
    // a record child that happens to be active.
    const int slot = giLastBrowser;
    frmChildForm* b = MDI(slot);
    b->WebBrowser1.Navigate(WebOrAsGiven(gsTxtAddress));
    gsTxtAddress.clear();
    // A flag left true by an earlier wait would end this one on its first pass.
    gfImportTimedOut = false;
    ArmTimer("Timer6", 5000);
    const std::uint32_t t0 = app::TickCount();
    while (b->Loaded() && b->WebBrowser1.ReadyState() != 4) {
        app::DoEventsOnce();
        app::PauseMs(10);
        // The loop also ends when the browser is no longer busy, or after 5000 ms by its own
        // count, whatever the timer does. Loaded is tested before Busy, so a window unloaded by
        // the pumped events is not asked for its browser's state.
        if (gfUnloading || !b->Loaded() || fState(slot).Deleted || !b->WebBrowser1.Busy() || gfImportTimedOut ||
            app::TickCount() - t0 >= 5000)
            break;
    }
    gfImportTimedOut = false;
    StopTimer("Timer6");
    if (!b->Loaded() || fState(slot).Deleted) return;
    // The address is read back from the browser, so a redirect shows where it ended, not what was
    // asked for.
    SetAddress(CleanAddress(b->WebBrowser1.LocationURL()));
    // The browser may have no document, and its location name then serves as the title. An error
    // here must not keep the window from getting the focus in the next step.
    Step([&] {
        web::DocumentPtr doc = b->WebBrowser1.Document();
        b->Caption(doc ? doc->title() : b->WebBrowser1.LocationName());
        fState(slot).Caption = b->Caption();
    });
    Step([&] { b->SetFocus(); });
    if (Main().EnableBack) Main().EnableBack(true);
    fState(slot).BF = "b";
}

// ---- The maximised workspace browser ----

void MaximizeBrowser(bool bWorkspaceOnly, int iChild, bool bHome) {
    // The flag swallows one call and resets itself, so the call after it works as usual.
    if (gfSkipMaximize) {
        gfSkipMaximize = false;
        return;
    }
    auto widen = [] {
        if (Main().HideHeader) Main().HideHeader(true);
    };
    if (bWorkspaceOnly) return widen();
    // The child that is maximised already: nothing more to do.
    bool already = false;
    // If giMaxMDI is 3 and that window's Tag is "3", a call for child 3 stops here, while a call
    // for child 5 first sets window 3 to normal. An error leaves `already` false, and the child
    // asked for is still maximised.
    Step([&] {
        if (giMaxMDI != 0 && MDI(giMaxMDI)) {
            if (IsNumberText(vb::ToText(MDI(giMaxMDI)->Tag())) && std::stoi(vb::ToText(MDI(giMaxMDI)->Tag())) == iChild)
                already = true;
            else
                MDI(giMaxMDI)->WindowState(ui::vbNormal);
        }
    });
    if (already) return;
    Step([&] { MDI(iChild)->WindowState(ui::vbMaximized); });
    widen();
    Step([&] {
        std::string home = vb::CStr(Pref("PrefText01"));
        // A home address such as C:\start.htm counts as local, having ":\" at positions 1 and 2,
        // and gets the green light. Web and ftp addresses get the red one, as does every call
        // without bHome.
        bool local = bHome && vb::HasValue(Pref("PrefText01")) && !Begins(home, "http") && !Begins(home, "ftp:") &&
                     (home.substr(1, 2) == ":\\" || Begins(home, "\\") || Begins(home, "/") || Begins(home, "file:\\"));
        if (Main().SetStatusLight) Main().SetStatusLight(local ? "/greenled.gif" : "/redled.gif");
        if (Main().SetStatusLabel) Main().SetStatusLabel("   eNotra   Browser");
    });
    if (!gfWorkspaceShown) {
        // Set before events are pumped, so that a call coming in through them does not show the
        // message a second time.
        gfWorkspaceShown = true;
        app::DoEventsOnce();
        if (app::PrefIsTrue(Pref("Pref18")) && !app::PrefIsTrue(Pref("Pref40"))) {
            int answer = app::Box(app::Lines({"Your  Preferences  call  for  going  to   ",
                                              "full-screen mode  when going online.  ", "",
                                              "This  can  be  changed  in  Options  >  ",
                                              "Preferences  >  Internet. ", "",
                                              "To bring eNotra Favorites back into view,  ",
                                              "move   the   mouse  pointer  to  the  far ",
                                              "left until the cursor becomes a YELLOW ",
                                              "double-arrow.  Then click and HOLD the   ",
                                              "left mouse  button  down and drag  the  ", "mouse to the right. ", "",
                                              "Do you  want to  see this  message  in  ", "the future ?"}),
                                  app::vbYesNo | app::vbQuestion, "                    Full-Screen Mode");
            // No stores Pref40, which the test above reads, so the message stays away from then
            // on; Yes stores nothing.
            if (answer == app::vbNo && app::Startup().SetPref) app::Startup().SetPref("Pref40", vb::Variant(true));
        }
    }
}

}  // namespace child
