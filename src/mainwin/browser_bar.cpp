// The browser bar's buttons and the document hook of the active child: each
// acts on the active child's browser and does nothing while a capture runs.
#include "mainwin/browser_bar.h"

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "db/shown_page_check.h"
#include "mainwin/address_history.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/navigation.h"
#include "platform/inet/file_address.h"
#include "platform/ui/picture.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace mainwin {

// ---- Rules without a window ----

std::string BFAfterPress(const std::string& bf, bool back) {
    // A press makes the opposite step possible, so the letter of the opposite direction is removed
    // wherever it stands and put back once at the end. Back on "b" gives "bf", Back on "bf" stays
    // "bf", and Forward on "bf" gives "fb".
    const char* other = back ? "f" : "b";
    return vb::Replace(bf, other, "", 1, -1, vb::vbTextCompare) + other;
}

std::string AddressDisplayText(const std::string& text) {
    std::string s = text;
    if (ContainsText(s, "file://")) {
        // A file address shows as the path it names; a drive path with the
        // drive's separators.
        if (inet::IsFileAddress(s)) {
            s = inet::FileAddressToPath(s);
        } else {
            s = vb::Replace(s, "file:///", "", 1, -1, vb::vbTextCompare);
            s = vb::Replace(s, "file://", "", 1, -1, vb::vbTextCompare);
        }
        // "%2520" is a space that was escaped twice, so its percent sign was escaped as well.
        s = vb::Replace(s, "%2520", " ", 1, -1, vb::vbTextCompare);
        s = vb::Replace(s, "%20", " ", 1, -1, vb::vbTextCompare);
        // "/C:/docs" loses its first slash here, and the next line then makes it "C:\docs".
        if (s.size() > 2 && s[0] == '/' && s[2] == ':') s.erase(0, 1);
        if (s.size() > 1 && s[1] == ':') s = vb::Replace(s, "/", "\\");
    }
    if (SameText(vb::Left(s, 4), "http")) s = vb::Replace(s, "\\", "/");
    static const char* const rows[][2] = {{"PROGRAM FILES", "Program Files"},
                                          {"ENOTRA", "eNotra"},
                                          {"DOCUMENTS AND SETTINGS", "Documents and Settings"},
                                          {"MY DOCUMENTS", "My Documents"},
                                          {"USERS", "Users"}};
    // find minds the letter case, so a row applies only where the text has the name in capitals:
    // "C:\USERS\x" becomes "C:\Users\x".
    for (const auto& r : rows)
        if (s.find(r[0]) != std::string::npos) s = vb::Replace(s, r[0], r[1]);
    return s;
}

std::string GoToolTip(const std::string& t) {
    // The double backslash must be tested before the single one below, which would match a network
    // path too and call it a local folder.
    if (vb::Left(t, 2) == "\\\\") return "Go to This Network Location";
    if (vb::Mid(t, 2, 1) == ":" || vb::Left(t, 1) == "\\" || vb::Left(t, 1) == "/") return "Go to This Local Folder";
    if (t.empty()) return "Enter a URL or a Local or Network Location";
    return "Go to This Web Page";
}

namespace {

bool EndsInSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// A backslash is chosen only when the text has backslashes and no slash. Mixed text and text
// without either get '/'.
char SeparatorOf(const std::string& s) {
    return s.find('/') == std::string::npos && s.find('\\') != std::string::npos ? '\\' : '/';
}

}  // namespace

// Sorts an address into web or local, and for a local one finds the folder to open. A web address
// returns at once with the defaults of AddressDecision. A typed path that is no folder falls back
// to the folder part before its last separator; a choice from the list gets no such second try.
AddressDecision DecideAddress(const std::string& address, AddressEntry entry, bool keepFolders) {
    AddressDecision d;
    std::string a = address;
    const bool typed = entry != AddressEntry::ListChoice;
    const bool fileUrl = typed && SameText(vb::Left(a, 7), "file://");
    // Mid counts from 1, so this looks for the colon of a drive path such as "C:\docs". A file
    // address counts as local only when it did not come from the list.
    d.local = vb::Mid(a, 2, 1) == ":" || vb::Left(a, 1) == "\\" || vb::Left(a, 1) == "/" || fileUrl;
    if (!d.local) return d;
    // A file address names its folder only once it is a path.
    if (fileUrl) a = inet::IsFileAddress(a) ? inet::FileAddressToPath(a) : a.substr(7);
    if (!vb::DirExists(a)) {
        const std::size_t k = a.find_last_of("/\\");
        // The separator itself is kept: "C:\docs\a.txt" gives "C:\docs\". Without any separator p
        // stays empty and the address counts as not found.
        const std::string p = typed && k != std::string::npos ? a.substr(0, k + 1) : std::string();
        if (!p.empty() && vb::DirExists(p)) {
            a = p;
        } else {
            // The folder is left unset on this path, so a caller has to look at found before using
            // it.
            d.found = false;
            return d;
        }
    }
    d.folder = a;
    if (typed) {
        // A typed folder ends in one separator of the kind it already uses, "C:\docs" becoming
        // "C:\docs\". A list choice is passed on as it stands.
        if (!EndsInSeparator(d.folder)) d.folder += SeparatorOf(d.folder);
        d.intoHistory = keepFolders && !IsWebResourceFile(d.folder) && !IsHtmlFileName(d.folder);
    }
    return d;
}

// ---- The active and the current child ----

namespace {

ui::Form* ActiveChildWindow() {
    ui::MDIForm* frame = ui::TheMDIForm();
    return frame ? frame->ActiveForm() : nullptr;
}

int CurrentSlot() { return mainwin::Children().giMDI ? *mainwin::Children().giMDI : 0; }

// Slots count from 1; 0 means no child and gives null, as does a link that is not set yet.
ui::Form* SlotWindow(int slot) { return mainwin::Children().MDI && slot > 0 ? mainwin::Children().MDI(slot) : nullptr; }

web::WebBrowser* BrowserOf(ui::Form* child) {
    return child ? dynamic_cast<web::WebBrowser*>(child->FindControl("WebBrowser1")) : nullptr;
}

// Throws VB's error 91, object variable not set, when there is no active child or it has no
// browser. Call it inside Skip or Guard, as the button handlers do.
web::WebBrowser& ActiveBrowser() {
    web::WebBrowser* wb = BrowserOf(ActiveChildWindow());
    if (!wb) throw vb::Error(91);
    return *wb;
}

// Null stands both for a record without a web root and for one that could not be read, so test
// with HasValue before CStr.
vb::Variant CurrentWebRoot() {
    vb::Variant v = vb::Variant::Null();
    Skip([&] { v = Rst().Fields("WebRoot").Value(); });
    return v;
}

bool PrefOn(const char* name) {
    bool on = false;
    Skip([&] { on = ReadsTrue(PrefValue(name)); });
    return on;
}

void FocusStatusLight(Form1Form& f) {
    Skip([&] { f.Picture1.SetFocus(); });
}

}  // namespace

bool ActiveIsChild() { return ActiveChildWindow() != nullptr && ActiveSlot() > 0; }

// ---- The document hook ----

void Form1Form::SetDoc() {
    // Works through a row of conditions and hooks the document of the current slot only when none
    // objects. The slot is read once here, so the busy test and the hook at the end concern the
    // same child even if the pauses let the active one change.
    const int cur = CurrentSlot();
    ui::Form* current = SlotWindow(cur);
    try {
        if (cur > 0) {
            web::WebBrowser* wb = BrowserOf(current);
            if (!wb || wb->Busy()) return;
        }
    } catch (...) {
        app::PassOver();
        return;  // a browser that cannot say counts as busy
    }
    Skip([&] {
        web::WebBrowser* wb = BrowserOf(current);
        if (wb && SameText(wb->LocationURL(), "http:///") && giDebug != 0) {
            app::PauseMs(150);
            PlaySnd(6);
            app::PauseMs(250);
            ClickTwice();
            app::PauseMs(150);
        }
    });
    // A return inside the lambda leaves the lambda alone, so a PDF is reported through this flag.
    // The early return for a missing or hidden browser leaves it false, and the later conditions
    // still decide.
    bool stop = false;
    Skip([&] {
        ui::Form* active = ActiveChildWindow();
        const int tag = ActiveSlot();
        web::WebBrowser* wb = BrowserOf(SlotWindow(tag));
        if (!active || tag <= 0 || !wb || !wb->Visible() || gfExternalSave || gfWebImport) return;
        const std::string kind = mainwin::Children().Icon ? mainwin::Children().Icon(tag) : std::string();
        if (!SameText(kind, "online")) {
            // A child that is not online is judged by the record's web root, an online one by the
            // address its browser shows.
            vb::Variant root = CurrentWebRoot();
            if (vb::HasValue(root) && ContainsText(vb::CStr(root), ".pdf")) stop = true;
        } else if (ContainsText(wb->LocationURL(), ".pdf") || ContainsText(gUrl, ":pdf")) {
            stop = true;
        }
    });
    if (stop) return;
    ui::Form* active = ActiveChildWindow();
    if (!active) return;
    if (auto* text = active->FindControl("Text1"); text && text->Visible()) return;
    if (cur <= 0 || !current || !ActiveIsChild()) return;
    if (gbAddressNav) return;  // a local folder is being opened
    vb::Variant root = CurrentWebRoot();
    // This applies to online children as well: without a web root in the record nothing is hooked.
    if (!vb::HasValue(root) || ContainsText(vb::CStr(root), ".pdf")) return;
    Skip([&] {
        if (mainwin::Children().HookDocument) mainwin::Children().HookDocument(cur);
    });
}

// ---- Back and Forward ----

namespace {

// The shared body of both buttons. Apart from the import test the steps are wrapped one by one, so
// a failing one does not keep the buttons, the slot's letters and the page check from being
// brought up to date.
void BackOrForward(Form1Form& f, bool back) {
    if (IsImportBusy()) return;
    Skip([] {
        // Pending edits are saved before the browser moves away from the page they were made on.
        if (gfRecChanged && Links().SaveChanges) Links().SaveChanges();
    });
    Skip([] { CheckTitle(); });
    Skip([] { PlayClick(); });
    (back ? records::mfBackWB : records::mfForwardWB) = true;
    // This flag and the one above are set before the navigation starts, so whatever it sets off
    // already finds them.
    gbBackForwardClick = true;
    Skip([] { Arm(Form1a->Timer38, 300); });
    Skip([&] { back ? ActiveBrowser().GoBack() : ActiveBrowser().GoForward(); });
    Skip([&] { f.txtAddress.Enabled(true); });
    // After going back there is a page to go forward to, and the other way round, so the opposite
    // button is enabled.
    Skip([&] { (back ? f.cmdForwardWB : f.cmdBackWB).Enabled(true); });
    Skip([&] {
        const int slot = ActiveSlot();
        ChildLink& c = mainwin::Children();
        if (slot > 0 && c.BF && c.SetBF) c.SetBF(slot, BFAfterPress(c.BF(slot), back));
    });
    FocusStatusLight(f);
    f.FixDisplayProblem(1000);
}


}  // namespace

void Form1Form::cmdBackWB_Click() { BackOrForward(*this, true); }
void Form1Form::cmdForwardWB_Click() { BackOrForward(*this, false); }

void Form1Form::FixDisplayProblem(int firstWaitMs) {
    records::ShownPageCheck how;
    how.firstWaitMs = firstWaitMs;
    records::CheckShownPage(std::move(how));
}

// ---- Stop, Refresh, Home and Search ----

void Form1Form::cmdStopWB_Click() {
    if (IsImportBusy()) return;
    Skip([] { PlayClick(); });
    Guard([] { ActiveBrowser().Stop(); },
          [](const vb::Error& e) {
              if (giDebug != 0) LogErr("cmdStopWB", e.Number(), e.Description(), 1, "");
          });
    FocusStatusLight(*this);
}

void Form1Form::cmdRefreshWB_Click() {
    if (IsImportBusy()) return;
    Skip([] { PlayClick(); });
    // The error is kept here and logged at the end, after waiting events have run and the focus
    // has moved.
    int number = 0;
    std::string description;
    Guard([] { ActiveBrowser().Refresh(); },
          [&](const vb::Error& e) {
              number = e.Number();
              description = e.Description();
          });
    app::DoEventsOnce();
    FocusStatusLight(*this);
    // 438 is VB's "object doesn't support this property or method" and is passed over. 0 means
    // that Refresh raised nothing.
    if (number > 0 && number != 438) LogErr("cmdRefreshWB", number, description, 1, "");
}

void Form1Form::cmdHomeWB_Click() {
    if (IsImportBusy()) return;
    Skip([] { PlayClick(); });
    vb::Variant home = vb::Variant::Null();
    Skip([&] { home = PrefValue("PrefText01"); });
    if (!vb::HasValue(home)) return;
    Guard(
        [&] {
            // The calls below are given just the word "home", so the globals and the address box
            // must hold the address before them.
            gsTxtAddress = vb::Replace(vb::CStr(home), "\\", "/");
            gsTxtAddressSave = gsTxtAddress;
            txtAddress.Text(gsTxtAddress);
            // An open browser child is used again if there is one; otherwise a new child is shown.
            if (mainwin::Children().LastBrowser && mainwin::Children().LastBrowser() != 0 && mainwin::Children().ReuseFirstBrowser)
                mainwin::Children().ReuseFirstBrowser("home");
            else if (app::Startup().ShowNewChild)
                app::Startup().ShowNewChild("home");
        },
        [](const vb::Error& e) {
            LogErr("cmdHomeWB", e.Number(), e.Description(), 5,
                   "WebRoot = " + app::AddressesForLog(vb::ToText(CurrentWebRoot())));
        });
    FocusStatusLight(*this);
}

void Form1Form::cmdSearchWB_Click() {
    if (IsImportBusy()) return;
    Skip([] { PlayClick(); });
    Skip([] {
        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("search");
    });
    FocusStatusLight(*this);
}

// ---- The record's own address in the online browser ----

void Form1Form::ShowWebBrowser() {
    // Runs one step under its own Guard: a failure is logged with the step's number and the next
    // step still runs.
    auto step = [](int line, const std::function<void()>& s) {
        Guard(s, [line](const vb::Error& e) { LogErr("ShowWebBrowser", e.Number(), e.Description(), line, ""); });
    };
    gsTask = "ShowWebBrowser";
    if (PrefOn("Pref18")) Skip([this] { Picture1.SetFocus(); });
    step(3, [] {
        if (Links().DisableFields) Links().DisableFields();
    });
    step(4, [this] { Picture1.Picture(ui::LoadPicture(gsAppPath + "/redled.gif")); });
    step(5, [this] { lblImportStatus.Caption(""); });
    step(6, [this] {
        // Only a web address at the start of the box is opened: the source
        // box is free text and may hold anything. A feed shows as the http
        // address it is read from.
        const std::string url = app::WebAddressToOpen(txtURL.Text());
        // Leaves step 6 only. Without a web address no child is opened, but the task name is still
        // cleared and step 8 still runs.
        if (url.empty()) return;
        txtAddress.Text(url);
        if (app::Startup().ShowNewChild) app::Startup().ShowNewChild("txturl");
    });
    gsTask.clear();
    step(8, [] {
        if (app::Startup().FinalIconCheck) app::Startup().FinalIconCheck(false);
    });
}

void Form1Form::HideWebBrowser() {
    Skip([] {
        if (app::Startup().EnableFields) app::Startup().EnableFields();
    });
}

// ---- Tooltips and focus bookkeeping ----

void Form1Form::BrowserButtonMouseMove(ui::CommandButton& b) {
    // The tip is worked out at each mouse move because the home address and the text of the
    // address box can change meanwhile. With Pref11 off it is emptied.
    Skip([&] {
        if (!PrefOn("Pref11")) {
            b.ToolTipText("");
        } else if (&b == &cmdHomeWB) {
            vb::Variant home = PrefValue("PrefText01");
            if (vb::HasValue(home)) b.ToolTipText("Go to " + vb::CStr(home));
        } else if (&b == &cmdGoWB) {
            b.ToolTipText(GoToolTip(txtAddress.Text()));
        } else {
            b.ToolTipText(vb::ToText(b.Tag()));
        }
    });
}

void Form1Form::lblURL_MouseMove() {
    Skip([this] {
        // Emptied first, so a tip from an earlier long address does not linger. From 37 characters
        // on the full address is shown.
        lblURL.ToolTipText("");
        if (vb::Len(txtAddress.Text()) > 36) lblURL.ToolTipText(txtAddress.Text());
    });
}

void AttachBrowserBar(Form1Form& f) {
    // The buttons' tags and first tool tips are set with the main window's
    // layout.
    struct Button {
        ui::CommandButton* button;
        void (Form1Form::*click)();
    };
    const Button buttons[] = {
        {&f.cmdBackWB, &Form1Form::cmdBackWB_Click},       {&f.cmdForwardWB, &Form1Form::cmdForwardWB_Click},
        {&f.cmdStopWB, &Form1Form::cmdStopWB_Click},       {&f.cmdRefreshWB, &Form1Form::cmdRefreshWB_Click},
        {&f.cmdHomeWB, &Form1Form::cmdHomeWB_Click},       {&f.cmdSearchWB, &Form1Form::cmdSearchWB_Click},
        {&f.cmdGoWB, &Form1Form::cmdGoWB_Click},
    };
    for (const Button& b : buttons) {
        ui::CommandButton* c = b.button;
        // The handlers outlive this function, so the member pointer and the button pointer are
        // captured by value. The form is captured by reference and must live as long as its
        // buttons' handlers.
        c->Click = [&f, click = b.click] { (f.*click)(); };
        c->GotFocus = [c] { gsLastFocus = c->Name(); };
        c->MouseMove = [&f, c](int, int, float, float) { f.BrowserButtonMouseMove(*c); };
    }
    // Both start disabled, as a new window has no page to go back or forward to.
    f.cmdBackWB.Enabled(false);
    f.cmdForwardWB.Enabled(false);
    f.lblURL.MouseMove = [&f](int, int, float, float) { f.lblURL_MouseMove(); };
    f.AttachAddressBox();
}

void RegisterBrowserBar() {
    Links().AddressHistoryLoad = [](ui::ComboBox& box) { MakeAddressHistory(box); };
    // Read at the time of the call, so a history loaded later is taken into account.
    Links().ComboDropWidth = [] { return static_cast<long>(giComboDropWidth); };
    Links().SetDoc = [] {
        // IfLoaded gives null while there is no main window, and the call then does nothing.
        if (Form1Form* f = Form1.IfLoaded()) f->SetDoc();
    };
}

}  // namespace mainwin
