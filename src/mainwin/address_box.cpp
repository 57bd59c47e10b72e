// The browser bar's address box: what its text shows, its inline
// completion from the history, its keys, its focus, drag and drop, and the
// three ways it opens what it holds (Enter, a choice from its list, Go).
#include <algorithm>

#include "app/capture_state.h"
#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "app/windows.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "mainwin/address_history.h"
#include "mainwin/browser_bar.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/find_dialog.h"
#include "mainwin/form1a.h"
#include "mainwin/navigation.h"
#include "mainwin/wp_commands.h"
#include "platform/ui/data_object.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace mainwin {

using records::ChangeDupeTitle;
using records::gfNewRecord;
using records::gfRecSwitching;

// Declared outside the unnamed namespace, because a declaration inside it would name a different
// function, local to this file.
bool ActiveIsChild();

namespace {

// Slot 0 stands for no child window, and SlotWindow answers it with null.
int CurrentSlot() { return mainwin::Children().giMDI ? *mainwin::Children().giMDI : 0; }

ui::Form* SlotWindow(int slot) { return mainwin::Children().MDI && slot > 0 ? mainwin::Children().MDI(slot) : nullptr; }

// A null child, a missing control and a control of another type all give null, so callers can
// chain the lookups and test once at the end.
web::WebBrowser* BrowserOf(ui::Form* child) {
    return child ? dynamic_cast<web::WebBrowser*>(child->FindControl("WebBrowser1")) : nullptr;
}

// This asks the frame for its active window, whereas CurrentBrowser goes by the current slot
// number; the two need not agree.
ui::Form* ActiveChildWindow() {
    ui::MDIForm* frame = ui::TheMDIForm();
    return frame ? frame->ActiveForm() : nullptr;
}

web::WebBrowser* CurrentBrowser() { return BrowserOf(SlotWindow(CurrentSlot())); }

bool CurrentBrowserShown() {
    web::WebBrowser* wb = CurrentBrowser();
    return wb && wb->Visible();
}

// The current child's page is hooked again, unless it shows a PDF.
void RehookCurrent() {
    Skip([] {
        web::WebBrowser* wb = CurrentBrowser();
        if (!ActiveIsChild() || !wb || !wb->Visible() || IsPdfUrl(wb->LocationURL())) return;
        if (mainwin::Children().HookDocument) mainwin::Children().HookDocument(CurrentSlot());
    });
}

void ShowKeysHint() {
    Skip([] {
        if (Links().ShowBrowserKeysHint) Links().ShowBrowserKeysHint();
    });
}

void ClearPanel(Form1Form& f) {
    Skip([&] {
        ui::Panel& p = f.StatusBar1.Panels(vb::Variant(1));
        p.Text("");
        p.Picture(nullptr);
    });
}

// Marks a record switch and starts a timer on Form1a. The Go button and the list choice clear the
// flag themselves once their work is done.
void ArmRecSwitch() {
    gfRecSwitching = true;
    Skip([] { Arm(Form1a->Timer15, 3000); });
}

void ArmTimer20() {
    Skip([] { Arm(Form1a->Timer20, 500); });
}

// The result starts as false, so a preference that cannot be read counts as off.
bool PrefOn(const char* name) {
    bool on = false;
    Skip([&] { on = ReadsTrue(PrefValue(name)); });
    return on;
}

void PathNotFound() {
    app::Box(app::Lines({"The local path you entered  ", "could not be found. ", "", "Please check  your spelling  ",
                         "and try again."}),
             app::vbOKOnly | app::vbInformation, "            Path Not Found");
}

// The list is saved after each addition; without a history object nothing happens.
void AddToHistory(const std::string& address) {
    if (cComboHistory* h = AddressHistory()) {
        h->AddToList(address);
        h->Save();
    }
}

// Reuses a browser window when one is reported and the hook for it is set, and otherwise opens a
// new child. No address is passed along: callers put it into gsTxtAddress and gsTxtAddressSave
// first.
void OpenInOnlineBrowser() {
    if (mainwin::Children().LastBrowser && mainwin::Children().LastBrowser() != 0 && mainwin::Children().ReuseFirstBrowser)
        mainwin::Children().ReuseFirstBrowser("frmaddress");
    else if (app::Startup().ShowNewChild)
        app::Startup().ShowNewChild("frmaddress");
}

}  // namespace

// ---- What the box shows ----

void Form1Form::txtAddress_Change() {
    // Each step has its own guard, so an error in one is logged and the next still runs. The
    // number is a label for the log. A return inside a step leaves that step, not the handler.
    auto step = [this](int line, const std::function<void()>& s) {
        Guard(s, [this, line](const vb::Error& e) {
            LogErr("txtAddress_Change", e.Number(), e.Description(), line,
                   "gsTxtAddress = " + app::AddressesForLog(gsTxtAddress) + "\r\ntxtAddress = " +
                       app::AddressesForLog(txtAddress.Text()));
        });
    };
    // A one-time flag: code that sets the text raises it first, and the change it causes uses it
    // up here.
    if (gbAddressSetByCode) {
        gbAddressSetByCode = false;
        return;
    }
    step(2, [this] {
        // Text the user has typed is left alone; the replacement is for a web address that code
        // put into the box while the current child holds a saved page.
        if (mbAddressTyped) return;
        const int cur = CurrentSlot();
        if (!SameText(vb::Left(txtAddress.Text(), 4), "http") || gfAddressKeyPress || cur <= 0) return;
        if (mainwin::Children().Closed && mainwin::Children().Closed(cur)) return;
        if (!mainwin::Children().Icon || !SameText(mainwin::Children().Icon(cur), "web")) return;
        // A saved page shows as the file it is kept in.
        txtAddress.Text(app::SavedPagePath(vb::CStr(Rst().Fields("DocNum").Value()),
                                           vb::CStr(Rst().Fields("WebRoot").Value())));
    });
    step(3, [this] {
        const std::string shown = AddressDisplayText(txtAddress.Text());
        // Written back only when it differs, so that a text already in display form causes no
        // further change.
        if (shown != txtAddress.Text()) txtAddress.Text(shown);
    });
    bool stop = false;
    step(6, [&] {
        ui::Control* focused = ui::FocusedControl();
        // Focus on another control ends the completion, but having no focused control at all does
        // not.
        if (focused && !SameText(focused->Name(), "txtAddress")) stop = true;
    });
    // From here on only keystrokes count: txtAddress_KeyPress sets gfAddressKeyPress and
    // txtAddress_KeyUp clears it.
    if (stop || !gfAddressKeyPress) return;
    gsTxtAddress.clear();
    const std::string text = txtAddress.Text();
    // Backspace and Delete set mfNoAutoComplete in txtAddress_KeyDown. Without this stop, the
    // characters just removed would be completed straight back. The flag holds for one change.
    if (text.empty() || mfNoAutoComplete) {
        mfNoAutoComplete = false;
        return;
    }
    step(10, [&] {
        for (int i = 0; i < txtAddress.ListCount(); ++i) {
            const std::string& entry = txtAddress.List(i);
            if (!SameText(vb::Left(entry, vb::Len(text)), text)) continue;
            const int p = txtAddress.SelStart();
            const std::string completed = entry;
            txtAddress.Text(completed);
            txtAddress.SelStart(p);
            txtAddress.SelLength(static_cast<int>(vb::Len(completed)) - p);
            Dropdown();
            gsTxtAddress = completed;
            stop = true;
            return;
        }
    });
    if (stop) return;
    // No entry matches: the typed text becomes the address, an open list is closed, and the caret
    // goes to the end so that typing can continue.
    step(11, [&] {
        gsTxtAddress = text;
        if (!txtAddress.DroppedDown()) return;
        txtAddress.ShowDropDown(false);
        gbAddressSetByCode = true;
        txtAddress.Text(gsTxtAddress);
        gbAddressSetByCode = false;  // the same text raises no change of its own
        txtAddress.SelStart(static_cast<int>(vb::Len(gsTxtAddress)));
    });
}

void Form1Form::Dropdown() {
    Skip([this] {
        if (!txtAddress.DroppedDown()) txtAddress.ShowDropDown(true);
    });
}

// ---- Keys ----

void Form1Form::txtAddress_KeyDown(int& KeyCode, int) {
    if (IsImportBusy()) return;
    // txtAddress_GotFocus sets this flag when it clicks the page; the first key after that clears
    // it and does nothing else here.
    if (gbWBSetFocus) {
        gbWBSetFocus = false;
        return;
    }
    // Lets txtAddress_Click tell a selection made by key from a choice made with the mouse.
    gfAddressTyping = true;
    // Enter takes the address at key-down; txtAddress_KeyUp then opens what was stored here.
    if (KeyCode == 13) {
        gsTxtAddress = txtAddress.Text();
        gsTxtAddressSave = gsTxtAddress;
    }
    if ((KeyCode == 8 || KeyCode == 46) && !txtAddress.Text().empty()) mfNoAutoComplete = true;
    // Delete raises no KeyPress, so the box is marked as typed in here.
    if (KeyCode == 46) mbAddressTyped = true;
    if (KeyCode == 40 || KeyCode == 38) {
        // Down adds one and Up takes one away. The range runs from -1, no entry, to the last
        // index; a step beyond either end is ignored.
        const int next = txtAddress.ListIndex() + (KeyCode == 40 ? 1 : -1);
        if (next >= -1 && next < txtAddress.ListCount()) Skip([&] { txtAddress.ListIndex(next); });
        // The arrow key is used up, so the box does not move the selection a second time.
        KeyCode = 0;
    }
}

void Form1Form::txtAddress_KeyPress(int& KeyAscii) {
    if (IsImportBusy()) return;
    // At its end txtAddress_KeyUp clears this flag and gfAddressKeyPress. mbAddressTyped lasts
    // longer, until the address is opened, an entry is chosen or the box loses the focus.
    gfAddressTyping = true;
    // Enter types nothing: the address the navigation then puts into the
    // box must not be completed and open the list over the page.
    if (KeyAscii != 13) gfAddressKeyPress = mbAddressTyped = true;
}

void Form1Form::txtAddress_KeyUp(int& KeyCode, int Shift) {
    if (IsImportBusy()) return;
    int line = 0;
    // The number passed in names the step in the log and the debug box. An error ends its own
    // step, and the handler goes on with the next.
    auto step = [&](int n, const std::function<void()>& s) {
        line = n;
        Guard(s, [&](const vb::Error& e) {
            if (giDebug != 0)
                app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line),
                         app::vbOKOnly | app::vbCritical, "txtAddress_KeyUp");
            LogErr("txtAddress_KeyUp", e.Number(), e.Description(), line,
                   "KeyCode = " + std::to_string(KeyCode) + "\r\ngsTxtAddress = " + app::AddressesForLog(gsTxtAddress));
        });
    };
    gbWBSetFocus = false;
    if (Shift == 2 && KeyCode == 67) step(3, [this] { mnuEditCopy_Click(); });
    if (KeyCode == 9) step(4, [this] {
            // Tab moves the focus through events still waiting, so they are handled for about 300
            // ms before the new field is looked at. Other handlers can run during this wait. If
            // the focus landed on the title, it is moved on to txtAddKey.
            const std::uint32_t start = app::TickCount();
            while (app::TickCount() - start <= 300) app::DoEventsOnce();
            ui::Control* a = ActiveControl();
            if (a && SameText(a->Name(), "txtTitle")) txtAddKey.SetFocus();
        });
    RehookCurrent();
    // Remembered for txtAddress_GotFocus, which puts the caret back here when gfRestoreCaret is
    // set.
    Skip([this] { giSelStart = txtAddress.SelStart(); });
    // Remembers that Ctrl was involved. If Ctrl is released before F, the key-up of F arrives
    // without the shift state, and gbCtrl lets the later test still see Ctrl+F.
    if ((KeyCode == 17 || Shift == 2) && !Form1a->Timer36.Enabled()) {
        gbCtrl = true;
        Skip([] { Arm(Form1a->Timer36, 300); });
    }
    const bool browserShown = CurrentBrowserShown();
    if (browserShown && Shift == 2 && KeyCode == 70) {
        // Cleared even when Find sent the key itself: the code then runs on, but neither the
        // second Ctrl+F test nor the Enter test can match.
        KeyCode = 0;
        // The keys Find sends for itself come back here: they find nothing twice.
        if (!gfSendingCtrlF) {
            Skip([] {
                if (Links().FindText) Links().FindText();
            });
            gfAddressTyping = gfAddressKeyPress = false;
            return;
        }
    }
    // Ctrl+A selects the box's whole text.
    if (browserShown && Shift == 2 && KeyCode == 65) step(10, [this] {
            txtAddress.SelStart(0);
            txtAddress.SelLength(static_cast<int>(vb::Len(txtAddress.Text())));
            if (web::WebBrowser* wb = BrowserOf(ActiveChildWindow())) wb->ExecWB(18, 0);
        });
    // Enables the button when the clipboard holds text or rich text; it does not disable it
    // otherwise.
    auto pasteButton = [this] {
        Skip([this] {
            if (ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF))
                Toolbar1.Buttons(vb::Variant(9)).Enabled(true);
        });
    };
    pasteButton();
    // Ctrl+Shift with S saves and with L opens a web page. The choice is read before KeyCode is
    // cleared, and the step captures it by value.
    if (Shift == 3 && (KeyCode == 83 || KeyCode == 76)) {
        const bool save = KeyCode == 83;
        KeyCode = 0;
        step(12, [this, save] { save ? mnuFileSave_Click() : mnuNewOpenWeb_Click(); });
        gfAddressTyping = gfAddressKeyPress = false;
        return;
    }
    // gsTxtAddress was filled at key-down, so Enter in an empty box opens nothing and takes the
    // other branch.
    if (KeyCode == 13 && !gsTxtAddress.empty()) {
        step(13, [this] { AddressEntered(); });
    } else {
        // Reached when the shift state no longer shows Ctrl at the release of F but gbCtrl does.
        if (browserShown && (Shift == 2 || gbCtrl) && KeyCode == 70) {
            if (!gfSendingCtrlF)
                Skip([] {
                    if (Links().FindText) Links().FindText();
                });
            gfAddressKeyPress = false;
            return;
        }
        pasteButton();
    }
    Skip([this] {
        const bool any = !txtAddress.SelText().empty();
        Toolbar1.Buttons(vb::Variant(7)).Enabled(any);
        Toolbar1.Buttons(vb::Variant(8)).Enabled(any);
    });
    gfAddressKeyPress = gfAddressTyping = false;
    gfRecSwitching = false;
    ArmTimer20();
}

// The page takes the keys while the address box is the field in use, and
// its key-up never reaches the box: both halves of the box's Enter run here.
void Form1Form::txtAddress_Enter() {
    // Key-down has to come first, since it stores the address that key-up requires. Both take the
    // key by reference, so it is set again in between.
    int key = 13;
    txtAddress_KeyDown(key, 0);
    key = 13;
    txtAddress_KeyUp(key, 0);
}

// ---- Opening what the box holds ----

// The local branch of the three entry points: the explorer on the folder.
void Form1Form::OpenLocalAddress(const std::string& address, int entry, const std::string& task) {
    const auto how = static_cast<AddressEntry>(entry);
    gsTask = task;
    // The callers pass false because they read just the local flag. Here Pref26 is included, as
    // the folder, the found flag and the history flag are used as well.
    const AddressDecision d = DecideAddress(address, how, PrefOn("Pref26"));
    if (!d.found) {
        if (how == AddressEntry::ListChoice) gsTask.clear();
        PathNotFound();
        return;
    }
    // Set only after the folder was found, so a mistyped path leaves it untouched.
    gbAddressNav = true;
    if (d.intoHistory) AddToHistory(d.folder);
    // Enter starts the explorer at the folder that was worked out, the other two ways at the text
    // in the box.
    const std::string start = how == AddressEntry::Enter ? d.folder : txtAddress.Text();
    if (Links().ExploreFolder) Links().ExploreFolder(d.folder, start);
}

// Both parts are needed: the flag alone could outlast the typing, and focus alone does not mean
// that anything was typed.
bool Form1Form::AddressTyped() const { return mbAddressTyped && ui::FocusedControl() == &txtAddress; }

void Form1Form::ShowAddress(const std::string& address) {
    // An address reported by code must not overwrite what the user is still typing.
    if (AddressTyped()) return;
    txtAddress.Text(address);
}

void Form1Form::AddressEntered() {
    // Cleared first, because ShowAddress would otherwise refuse to show the opened page's address
    // while the box keeps the focus.
    mbAddressTyped = false;
    ClearPanel(*this);
    ArmRecSwitch();
    gsTxtAddressSave = gsTxtAddress;
    Skip([this] { txtAddress.Visible(true); });
    Skip([] { CheckTitle(); });
    // A copy is used from here on, since txtAddress_Change can clear or rewrite gsTxtAddress when
    // a later call alters the box.
    const std::string a = gsTxtAddress;
    if (DecideAddress(a, AddressEntry::Enter, false).local) {
        OpenLocalAddress(a, static_cast<int>(AddressEntry::Enter), "txtAddress_KeyUp local");
        return;
    }
    Skip([this] { txtAddress.Visible(true); });
    // Anything that is not local goes into the history before the browser opens, whether or not
    // the page then loads.
    AddToHistory(a);
    OpenInOnlineBrowser();
    gfAddressTyping = false;
}

void Form1Form::cmdGoWB_Click() {
    if (IsImportBusy()) return;
    Skip([] { PlayClick(); });
    if (txtAddress.Text().empty()) {
        app::Box(app::Lines({"First enter a  URL or folder name  ", "in the Address Bar and then click  ",
                             "this button  or  press the \"Enter\"", "key."}),
                 app::vbOKOnly | app::vbInformation, kTitle);
        Skip([this] { txtAddress.SetFocus(); });
        return;
    }
    mbAddressTyped = false;
    ClearPanel(*this);
    // The Go button has no key-down before it, so the address is taken from the box here.
    gsTxtAddress = txtAddress.Text();
    gsTxtAddressSave = gsTxtAddress;
    const std::string a = gsTxtAddress;
    ArmRecSwitch();
    Skip([this] { txtAddress.Visible(true); });
    Skip([] { CheckTitle(); });
    Guard(
        [&] {
            // The return below leaves the guarded block only; the flags are still reset and
            // Timer20 is still started after a local address.
            if (DecideAddress(a, AddressEntry::Go, false).local) {
                OpenLocalAddress(a, static_cast<int>(AddressEntry::Go), "GoTo local");
                return;
            }
            // A text with a backslash, such as "C:\docs", is kept out of the history on this path.
            if (txtAddress.Text().find('\\') == std::string::npos) AddToHistory(a);
            OpenInOnlineBrowser();
            Skip([] {
                if (Links().DisableFields) Links().DisableFields();
            });
            Skip([] {
                ui::Form* child = ActiveChildWindow();
                if (ui::Control* t = child ? child->FindControl("Text1") : nullptr) t->Visible(false);
            });
            if (PrefOn("Pref18")) Skip([this] { HideHeader(); });
            // Takes the focus away from the address box once the page has been asked for.
            Skip([this] { Picture1.SetFocus(); });
        },
        [](const vb::Error& e) {
            if (e.Number() > 0) LogErr("cmdGoWB", e.Number(), e.Description(), 9, "");
        });
    gfAddressTyping = false;
    gfRecSwitching = false;
    ArmTimer20();
}

void Form1Form::txtAddress_Click() {
    ClearPanel(*this);
    // A click raised while a key is being handled only clears the flag, so moving through the list
    // with the arrows opens nothing.
    if (gfAddressTyping) {
        gfAddressTyping = false;
        return;
    }
    if (IsImportBusy()) return;
    // Shared by the guards below: errors are logged whatever the debug level, and shown in a box
    // from level 2 up.
    auto onError = [this](const vb::Error& e) {
        LogErr("txtAddress_Click", e.Number(), e.Description(), 0,
               "txtAddress = " + app::AddressesForLog(txtAddress.Text()));
        if (giDebug > 1)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbOKOnly | app::vbCritical,
                     "txtAddress_Click");
    };
    // Edits to the current record are saved before anything can replace it.
    Guard([] {
        if (gfRecChanged && Links().SaveChanges) Links().SaveChanges();
    }, onError);
    mbAddressTyped = false;
    gsTxtAddress = txtAddress.Text();
    const std::string a = gsTxtAddress;
    gsTxtAddressSave = gsTxtAddress;
    Guard([] { CheckTitle(); }, onError);
    ArmRecSwitch();
    Guard([this] {
        // Work is needed only for a changed title or a new record. The title is made unique before
        // the tree and the navigation box are brought into line with it, and the two flags are
        // cleared last.
        if (!gfTitleChanged && !gfNewRecord) return;
        ChangeDupeTitle(txtTitle.Text());
        if (records::Others().SyncTVtitle) records::Others().SyncTVtitle();
        if (app::Startup().SyncNavBox) app::Startup().SyncNavBox(true);
        gfNewRecord = false;
        gfTitleChanged = false;
    }, onError);
    Guard(
        [&] {
            if (DecideAddress(a, AddressEntry::ListChoice, false).local) {
                OpenLocalAddress(a, static_cast<int>(AddressEntry::ListChoice), "txtAddress_Click local");
                return;
            }
            gsTask = "txtAddress_Click url";
            // A blank entry gives nothing to open: the user is told and the focus returns to the
            // box.
            if (vb::Trim(gsTxtAddressSave).empty()) {
                app::Box(app::Lines({"An unknown error occurred   ", "when trying to navigate to", "the URL you selected."}),
                         app::vbOKOnly | app::vbExclamation, "               Unknown Error");
                Skip([this] { txtAddress.SetFocus(); });
                return;
            }
            txtAddress.Visible(true);
            // Set before the browser opens. Events are handled in between, so the flag is tested
            // again afterwards, and Timer29 starts only if no handler has cleared it.
            mfTakeBrowserAddress = true;
            OpenInOnlineBrowser();
            app::DoEventsOnce();
            if (mfTakeBrowserAddress) Arm(Timer29, 500);
        },
        onError);
    gfRecSwitching = false;
    gsTask.clear();
    gbAddressSetByCode = false;
    ArmTimer20();
}

void Form1Form::Timer29_Timer() {
    gbAddressSetByCode = false;
    if (mfTakeBrowserAddress) {
        // With no child active there is no address to take: the box keeps
        // the chosen entry.
        Skip([this] {
            // Replaces the chosen entry with the address the active browser reports, which may
            // differ from it, for instance after a redirect.
            if (web::WebBrowser* wb = BrowserOf(ActiveChildWindow())) txtAddress.Text(wb->LocationURL());
        });
        mfTakeBrowserAddress = false;
    }
    // The timer runs once per choice; txtAddress_Click starts it again.
    Timer29.Enabled(false);
}

// ---- Focus, drag and drop ----

void Form1Form::txtAddress_GotFocus() {
    auto step = [](int line, const std::function<void()>& s) {
        Guard(s, [line](const vb::Error& e) {
            if (giDebug > 0 && e.Number() != 0)
                app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line),
                         app::vbOKOnly | app::vbCritical, "txtAddress_GotFocus");
        });
    };
    const bool busy = IsImportBusy();
    if (!busy) {
        step(1, [] {
            if (Links().SaveText1) Links().SaveText1();
        });
    } else {
        // While an import runs, a visible wizard takes the focus back and the rest is left out.
        bool wizard = false;
        Skip([&] {
            ui::Form* w = ui::FindForm("eWiz");
            if (w && w->Visible()) {
                w->SetFocus();
                wizard = true;
            }
        });
        if (wizard) return;
    }
    // During startup the box may not keep the focus, so it is passed on to Picture1.
    if (gfStartup) {
        ClearPanel(*this);
        Skip([this] { Picture1.SetFocus(); });
        return;
    }
    if (!busy && ActiveIsChild())
        Skip([] {
            web::WebBrowser* wb = BrowserOf(SlotWindow(ActiveSlot()));
            if (wb && !IsPdfUrl(wb->LocationURL()) && wb->Visible()) wb->ExecWB(18, 0);
        });
    // After Back or Forward the box is left without a selection, and the page is not clicked.
    if (gbBackForwardClick) {
        Skip([this] { txtAddress.SelLength(0); });
        return;
    }
    if (!busy && !txtAddress.Text().empty())
        step(5, [this] {
            Toolbar1.Buttons(vb::Variant(7)).Enabled(true);
            Toolbar1.Buttons(vb::Variant(8)).Enabled(true);
        });
    // Only focus gained with the left mouse button down goes further; arriving by Tab or from code
    // ends here.
    if (!IsLButtonDown() || gbFocusReturnPending) return;
    // This is the return visit after the click on the page further down. The flag is cleared and
    // the page hooked again, but not clicked a second time, which would go round in a circle.
    if (gbWBSetFocus) {
        gbWBSetFocus = false;
        RehookCurrent();
        ShowKeysHint();
        return;
    }
    // While a Back or Forward move is under way over a saved or online page, the focus goes to
    // Picture1 instead.
    if (records::mfBackWB || records::mfForwardWB) {
        bool stop = false;
        Skip([&] {
            const std::string kind = mainwin::Children().Icon ? mainwin::Children().Icon(ActiveSlot()) : std::string();
            stop = ActiveIsChild() && (SameText(kind, "web") || SameText(kind, "online"));
        });
        if (stop) {
            Skip([this] { Picture1.SetFocus(); });
            return;
        }
    }
    RehookCurrent();
    gsLastFocus = "txtAddress";
    Skip([this] {
        // The remembered caret is restored once, with a negative position raised to 0. Otherwise
        // the whole text is selected, ready to be typed over.
        if (gfRestoreCaret) {
            txtAddress.SelStart(std::max<std::int32_t>(giSelStart, 0));
            gfRestoreCaret = false;
            return;
        }
        txtAddress.SelStart(0);
        txtAddress.SelLength(static_cast<int>(vb::Len(txtAddress.Text())));
        giSelStart = 0;
    });
    if (ActiveIsChild() && CurrentBrowserShown()) {
        Skip([this] {
            std::shared_ptr<web::Document> doc = app::Startup().ChildDoc ? app::Startup().ChildDoc() : nullptr;
            if (!doc) return;
            gsLastHeaderFocus = "txtAddress";
            // Must be set before the click: clicking the page can move the focus and bring this
            // handler in again, and the flag is what stops that second run.
            gbWBSetFocus = true;
            if (web::ElementPtr body = doc->body()) body->click();
            app::DoEventsOnce();
        });
        ShowKeysHint();
    }
}

void Form1Form::txtAddress_LostFocus() {
    // Ends the typed state, so ShowAddress may write to the box again.
    mbAddressTyped = false;
    Skip([this] { txtAddress.SelLength(0); });
    if (ui::FindForm("eWiz")) return;
    Skip([this] {
        ui::Panel& p = StatusBar1.Panels(vb::Variant(1));
        // The panel is emptied only if it still shows the browser keys hint; another message
        // stays.
        if (ContainsText(p.Text(), "Browser keys")) {
            p.Text("");
            p.Picture(nullptr);
        }
    });
    Skip([this] {
        Toolbar1.Buttons(vb::Variant(7)).Enabled(false);
        Toolbar1.Buttons(vb::Variant(8)).Enabled(false);
    });
}

void Form1Form::mnuFileAddressBar_Click() {
    Skip([this] { txtAddress.SetFocus(); });
}

// Connects the box, its two menu items and Timer29 to their handlers; until it has run, their
// events do not reach the methods above.
void Form1Form::AttachAddressBox() {
    txtAddress.OLEDragMode(ui::vbOLEDragAutomatic);
    // With manual dropping the OLEDragDrop handler puts the text in, so it can be tidied first.
    txtAddress.OLEDropMode(ui::vbOLEDropManual);
    txtAddress.Change = [this] { txtAddress_Change(); };
    txtAddress.KeyDown = [this](int& k, int s) { txtAddress_KeyDown(k, s); };
    txtAddress.KeyPress = [this](int& k) { txtAddress_KeyPress(k); };
    txtAddress.KeyUp = [this](int& k, int s) { txtAddress_KeyUp(k, s); };
    txtAddress.Click = [this] { txtAddress_Click(); };
    txtAddress.GotFocus = [this] { txtAddress_GotFocus(); };
    txtAddress.LostFocus = [this] { txtAddress_LostFocus(); };
    txtAddress.OLEStartDrag = [this](ui::DataObject& data, int& allowed) {
        Skip([&] {
            data.SetData(vb::Variant(txtAddress.SelText()), ui::vbCFText);
            allowed = 1;
        });
    };
    txtAddress.OLEDragOver = [](ui::DataObject&, int&, int, int, float, float, int) {};
    txtAddress.OLEDragDrop = [this](ui::DataObject& data, int& effect, int, int, float, float) {
        Skip([&] {
            if (!data.GetFormat(ui::vbCFRTF) && !data.GetFormat(ui::vbCFText)) {
                // Effect 0 turns down data that is neither text nor rich text, and the box keeps
                // its content.
                effect = 0;
                if (giDebug > 0) PlaySnd(7);
                return;
            }
            effect = 1;
            std::string text = data.GetText(ui::vbCFText);
            // The pair "\r\n" is replaced first, so one line break gives one space: "a\r\nb"
            // becomes "a b". In another order the pair would give two.
            text = vb::Replace(vb::Replace(vb::Replace(text, "\r\n", " "), "\n", " "), "\r", " ");
            // This raises txtAddress_Change, but with no key pressed gfAddressKeyPress is not set,
            // so dropped text is not completed from the history.
            txtAddress.Text(StripCtrlChars(text));
        });
    };
    mnuFileAddressBar.Click = [this] { mnuFileAddressBar_Click(); };
    mnuFileDropDown.Click = [this] { Dropdown(); };
    Timer29.Tick = [this] { Timer29_Timer(); };
}

}  // namespace mainwin
