// The pop-up blocker, the child's guard timers and the wiring of a child's
// browser events to the handlers of this folder.
#include <string>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/url_forms.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_filter.h"
#include "child/nav_internal.h"
#include "child/nav_state.h"
#include "child/pageload_complete.h"
#include "child/showchild.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/keys.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace nav {

using child::frmChildForm;

namespace {

// Starts the 1.5 seconds after which Timer4_Timer ends the pending pop-up. A null child is
// ignored, so callers can pass ActiveChild() unchecked.
void ArmTimer4(frmChildForm* c) {
    if (!c) return;
    c->Timer4.Enabled(false);
    c->Timer4.Interval(1500);
    c->Timer4.Enabled(true);
}

// One more blocked pop-up: counted in the settings row and said so.
void CountBlocked() {
    vb::Variant stored = child::Pref("PrefLong03");
    // Counting starts at 1 when nothing is stored or the stored value is not a number. A stored 4
    // becomes 5 and the note reads "5 popups blocked."
    std::int32_t n = 1;
    if (vb::HasValue(stored)) {
        try {
            n = vb::CLng(stored) + 1;
        } catch (const vb::Error&) {
            n = 1;
        }
    }
    if (app::Startup().SetPref) app::Startup().SetPref("PrefLong03", vb::Variant(n));
    Note("       Blocking popup ...\r\n\r\n        " + std::to_string(n) +
             (n <= 1 ? " popup blocked." : " popups blocked."),
         1700);
}

// Web addresses are used as they are; anything else is first turned into a live address, since the
// request may come from a saved copy.
std::string PopupAddress(const std::string& url) { return BeginsWeb(url) ? url : RebuildUrl(url); }

// The previous child shows again the address it had at the user's Shift-click.
void BackToLastLocation(bool setIcon) {
    if (gsLastLocation.empty() || child::giPrevMDI == 0) return;
    if (child::fState(child::giPrevMDI).Deleted) return;
    frmChildForm* prev = child::MDI(child::giPrevMDI);
    if (!prev) return;
    prev->WebBrowser1.Navigate2(gsLastLocation);
    // Cleared so the return happens once. Web_V1_NewWindow also takes a stored location as
    // permission for a pop-up, so leaving it set would let later ones through.
    gsLastLocation.clear();
    if (setIcon) {
        try {
            SetIcon(prev, 1);
        } catch (...) {
            app::PassOver();
        }
    }
}

}  // namespace

// Cases are tried in order: shutting down, a local address, blocker off, blocker on. Outside
// shutdown Processed is set to true in each case, which tells the browser not to open a window of
// its own; an allowed pop-up is shown through ShowNewChild instead.
void Web_V1_NewWindow(frmChildForm& child, const std::string& URL, bool& Processed) {
    int step = 0;
    // Runs one step and remembers its number for the log. A vb::Error ends that step but not the
    // handler. Error 401 and numbers whose text starts with "-214", such as -2147467259, are not
    // logged.
    auto run = [&](int n, const std::function<void()>& f) {
        step = n;
        try {
            f();
        } catch (const vb::Error& e) {
            std::string num = std::to_string(e.Number());
            if (e.Number() != 401 && num.rfind("-214", 0) != 0)
                LogErr("Web_V1_NewWindow", e.Number(), e.Description(), step,
                       "URL = " + child::RedactForLog(URL));
        }
    };

    // The current and the active child are stopped in separate try blocks, so a failure with one
    // does not keep the other running.
    if (gfUnloading) {
        try {
            if (!child::fState(child::giMDI).Deleted)
                if (frmChildForm* c = child::MDI(child::giMDI)) c->WebBrowser1.Stop();
        } catch (...) {
            app::PassOver();
        }
        try {
            if (frmChildForm* a = child::ActiveChild()) a->WebBrowser1.Stop();
        } catch (...) {
            app::PassOver();
        }
        return;
    }

    bool fromLink = false;
    run(2, [&] {
        // A web address in the status text counts as a link behind the request and permits it
        // below. The text is cleared so that it serves for one request.
        if (BeginsWeb(child::gsStatusText)) {
            fromLink = true;
            child::gsStatusText.clear();
        }
    });
    child::gfPageShift = false;

    // A local path replaces the opener's own page, but only a page that is
    // itself local may ask for one; a web page's request counts as a blocked
    // pop-up.
    if (IsLocalAddress(URL)) {
        Processed = true;
        // Stays false if the opener's location cannot be read, and the request then counts as
        // blocked.
        bool openerLocal = false;
        run(4, [&] { openerLocal = IsLocalAddress(child.WebBrowser1.LocationURL()); });
        if (openerLocal)
            run(4, [&] { child.WebBrowser1.Navigate2(URL); });
        else
            run(4, CountBlocked);
        return;
    }

    // The blocker is on unless the setting is explicitly false.
    bool blockOn = !app::PrefIsFalse(child::Pref("Pref02"));
    if (!blockOn) {
        Processed = true;
        bool clicked = UserClick(child);
        run(5, [&] {
            // Without a user click the address is passed on unchanged; with one, an address that
            // is not a web address is rebuilt first.
            gsTxtAddress = clicked ? PopupAddress(URL) : URL;
            if (!child::ShowNewChild("newwindow")) return;
            if (clicked)
                Note("        Allowing popup ...", 1500);
            else
                Note("  Allowing popup ...\r\n\r\n  Popups can be blocked in Options >\r\n  Preferences > Internet",
                     2700);
            gbPopupPending = true;
            ArmTimer4(child::ActiveChild());
        });
        return;
    }

    bool permitted = UserClick(child) || fromLink;
    // Two further signs of intent: a location stored at a Shift-click, or the Shift key itself.
    if (!permitted) permitted = !gsLastLocation.empty() || ui::GetAsyncKeyState(ui::vbKeyShift) != 0;
    Processed = true;
    // An empty page is blocked even when the user clicked.
    if (!permitted || Same(URL, "about:blank")) {
        run(7, CountBlocked);
        return;
    }

    run(8, [&] {
        gsTxtAddress = PopupAddress(URL);
        // The order differs on purpose of the drop pad: without it, the guard is armed after the
        // new child is shown, on whichever child is active then. With it, flag and timer are set
        // beforehand on the child active now, and if no child can be shown, the timer still ends
        // the pending state.
        if (!DropPadShown()) {
            if (!child::ShowNewChild("newwindow")) return;
            Note("        Allowing popup ...", 1500);
            gbPopupPending = true;
            ArmTimer4(child::ActiveChild());
            BackToLastLocation(true);
        } else {
            gbPopupPending = true;
            ArmTimer4(child::ActiveChild());
            if (!child::ShowNewChild("newwindow")) return;
            Note("        Allowing popup ...", 1500);
            BackToLastLocation(false);
        }
    });
}

std::string RebuildUrl(const std::string& sUrl) {
    std::string s = sUrl;
    try {
        std::string source = child::Main().GetSourceUrl ? child::Main().GetSourceUrl() : std::string();
        // Joins the rest to the address of the page the active child shows. A leading slash or
        // backslash selects GetBaseUrl and is dropped, because WithSlash supplies the one between
        // the parts; other addresses use GetFullBaseUrl.
        auto relative = [&] {
            std::string page;
            if (frmChildForm* a = child::ActiveChild()) page = a->WebBrowser1.LocationURL();
            std::string rest = s;
            std::string base;
            if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
                base = GetBaseUrl(page);
                rest = rest.substr(1);
            } else {
                base = GetFullBaseUrl(page);
            }
            return WithSlash(base) + rest;
        };
        auto removeAll = [](std::string t, const std::string& what) {
            return what.empty() ? t : vb::Replace(t, what, "", 1, -1, vb::vbTextCompare);
        };
        // The label is compared with its exact spacing, so changing that text elsewhere would
        // change which branch is taken here.
        if (DropPadShown() || StatusLabelText() == "   eNotra   Browser") return relative();
        if (Has(s, "eNotra/Web") || InRecordFolders(s)) {
            if (!Has(s, "file://")) return relative();
            // With linked pages saved too, the file name alone cannot tell
            // which page it came from; the source's folder is the best guess.
            std::string name = s.substr(s.find_last_of('/') + 1);
            return WithSlash(GetFullBaseUrl(source)) + name;
        }
        if (Has(s, "file://")) {
            // The base is chosen from the path before the text is stripped, because the removals
            // below take away the leading slash it depends on.
            std::string path = PathOf(s);
            std::string base = WithSlash((!path.empty() && (path[0] == '/' || path[0] == '\\'))
                                             ? GetBaseUrl(source)
                                             : GetFullBaseUrl(source));
            if (gsDataPath.size() > 2 && gsDataPath[1] == ':') {
                s = removeAll(s, gsDataPath.substr(0, 3));
                s = removeAll(s, gsDataPath.substr(0, 2) + "/");
            }
            s = removeAll(s, "file:///");
            s = removeAll(s, "file://");
            if (!s.empty() && s[0] == '/') s = s.substr(1);
            return base + s;
        }
        return relative();
    } catch (const vb::Error& e) {
        // On failure the caller gets the address as far as it had been rewritten, which may still
        // be a local one.
        LogErr("RebuildUrl", e.Number(), e.Description(), 0, "sUrl = " + child::RedactForLog(s));
        return s;
    }
}

void Timer2_Timer(frmChildForm& child) {
    child.Timer2.Enabled(false);
    // UserClick gives access to the child's own flag, and Web_V1_NewWindow reads the same one.
    // After this tick a pop-up needs another sign of intent.
    UserClick(child) = false;
    gbLinkClickNav = false;  // a script link holds navigation back for this moment only
}

void Timer3_Timer(frmChildForm& child) {
    child.Timer3.Enabled(false);
    // From here on a clicked web link in a saved page may open a live child again.
    gbLinkChildPending = false;
}

void Timer4_Timer(frmChildForm& child) {
    child.Timer4.Enabled(false);
    gbPopupPending = false;
}

void WireChild(frmChildForm& c) {
    // The handlers keep this plain pointer, so the child must stay at the same address for as long
    // as its browser and timers can raise events.
    frmChildForm* self = &c;
    // Passes on just the frame, the address and the Cancel reference; the filter's decision
    // reaches the browser through that reference.
    c.WebBrowser1.BeforeNavigate2 = [self](const web::FramePtr& pDisp, const std::string& URL, int,
                                           const std::string&, const std::string&, const std::string&,
                                           bool& Cancel) { WebBrowser1_BeforeNavigate2(*self, pDisp, URL, Cancel); };
    c.WebBrowser1.NavigateComplete2 = [self](const web::FramePtr& pDisp, const std::string& URL) {
        WebBrowser1_NavigateComplete2(*self, pDisp, URL);
    };
    c.WebBrowser1.DocumentComplete = [self](const web::FramePtr& pDisp, const std::string& URL) {
        WebBrowser1_DocumentComplete(*self, pDisp, URL);
    };
    c.WebBrowser1.StatusTextChange = [self](const std::string& text) { WebBrowser1_StatusTextChange(*self, text); };
    c.WebBrowser1.GotFocus.Connect([self] { self->WebBrowser1_GotFocus(); });
    c.WebBrowser1.LostFocus.Connect([self] { self->WebBrowser1_LostFocus(); });
    c.WebBrowser1.CommandStateChange = [self](int command, bool enable) {
        WebBrowser1_CommandStateChange(*self, command, enable);
    };
    c.WebBrowser1.NavigateError = [self](const web::FramePtr&, const std::string& URL, const std::string&,
                                         int status, bool& Cancel) {
        WebBrowser1_NavigateError(*self, URL, status, Cancel);
    };
    // The newer interface's request does nothing: the older one decides.
    c.WebBrowser1.NewWindow2 = [](web::FramePtr&, bool&) {};
    c.WebBrowser1.NewWindow = [self](const std::string& URL, int, const std::string&, const std::string&,
                                     const std::string&, bool& Processed) { Web_V1_NewWindow(*self, URL, Processed); };
    c.Timer2.Tick = [self] { Timer2_Timer(*self); };
    c.Timer3.Tick = [self] { Timer3_Timer(*self); };
    c.Timer4.Tick = [self] { Timer4_Timer(*self); };
}

}  // namespace nav
