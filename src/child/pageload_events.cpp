// The browser child's progress events: navigate-complete, status texts,
// Back/Forward availability and navigation errors.
#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_internal.h"
#include "child/nav_state.h"
#include "child/pageload_complete.h"
#include "child/showchild.h"
#include "platform/inet/file_address.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/web/engine.h"

namespace nav {

using child::frmChildForm;

namespace {

// Writes only while giDebug is above zero. The text goes through RedactForLog here, so callers may
// pass addresses as they come; proc and mark are logged unchanged.
void DebugLog(const std::string& proc, const std::string& mark, const std::string& text) {
    if (giDebug > 0) Log(proc, mark, child::RedactForLog(text), 0, 0, "", "");
}

// Gives null when giMDI lies outside 1 to UBoundMDI(), so callers test the result before they
// touch the window.
frmChildForm* Current() {
    if (child::giMDI <= 0 || child::giMDI > child::UBoundMDI()) return nullptr;
    return child::MDI(child::giMDI);
}

// The test for a positive index comes first, so that slot 0, which means no child, is not looked
// up in fState.
bool SlotOpen() { return child::giMDI > 0 && !child::fState(child::giMDI).Deleted; }

// Answers for the window that is active now, which need not be slot giMDI. SlotOf gives 0 for a
// window without a slot, and the result is then null.
child::ChildState* ActiveState() {
    std::int16_t s = child::SlotOf(child::ActiveChild());
    return s ? &child::fState(s) : nullptr;
}

// The letter is removed before it is added, so it stands in bf at most once however often the
// browser repeats a report. With "bf" and "b", add true gives "fb" and add false gives "f". The
// order has no meaning, because Timer33_Timer only looks whether a letter is present.
void AddLetter(std::string& bf, const std::string& l, bool add) {
    bf = vb::Replace(bf, l, "", 1, -1, vb::vbTextCompare);
    if (add) bf += l;
}

void SetPanel(const std::string& s) {
    if (child::Main().SetStatusPanelText) child::Main().SetStatusPanelText(s);
}

// Whether the text holds the current record's number as digits.
bool HoldsRecordNumber(const std::string& text) {
    child::CurrentRecord r = child::Rec();
    return r.exists && HoldsNumber(text, r.DocNum);
}

// The browser's report on Back (2) or Forward (1): the button and the slot's letter.
void ApplyReport(child::ChildState& st, int command, bool enable) {
    if (command == web::CSC_NAVIGATEBACK) {
        if (child::Main().EnableBack) child::Main().EnableBack(enable);
        AddLetter(st.BF, "b", enable);
    } else if (command == web::CSC_NAVIGATEFORWARD) {
        if (child::Main().EnableForward) child::Main().EnableForward(enable);
        AddLetter(st.BF, "f", enable);
    }
}

}  // namespace

// Records the address, then picks the look of the main window and the text of the address box. The
// windows acted on come from giMDI and ActiveChild(). The early returns matter: an import, a
// record without a saved page and a live page each end before the general tidying of the address
// box below.
void WebBrowser1_NavigateComplete2(frmChildForm& sender, const web::FramePtr& pDisp, const std::string& URL) {
    const std::string address = URL;
    IsNavigating = true;
    gsLastNav = address;
    try {
        if (frmChildForm* c = Current()) c->Enabled(true);
        if (frmChildForm* a = child::ActiveChild()) a->Enabled(true);
    } catch (...) {
        app::PassOver();
    }
    DebugLog("--NavComp2", "s", address + " gsStatusText: " + child::gsStatusText);
    // A web address starts a wait of 15 seconds. gUrlAlt keeps the address for the follow-up that
    // Timer7 runs when no completion arrives.
    if (HasWebWord(address)) {
        gUrlAlt = address;
        ArmTimer("Timer7", 15000);
    }
    try {
        frmChildForm* active = child::ActiveChild();
        std::string location = active ? active->WebBrowser1.LocationURL() : std::string();
        if (gfExternalSave || gfStartup || gfWebImport) {
            SetDropPad(false);
            return;
        }
        child::CurrentRecord r = child::Rec();
        // A record whose WebRoot is null has no saved page, so neither the look nor the address
        // box is changed for it.
        if (!r.exists || r.WebRoot.IsNull()) return;
        frmChildForm* cur = Current();
        // A live page reached by something other than a Back or Forward step. The child's tag then
        // decides: a tag that is no number marks a live window, while a record number means a
        // record's window, which keeps the saved look and picture 1.
        if (!mfBackWB && !mfForwardWB && HasWebWord(address) && !HoldsRecordNumber(address) && SlotOpen() && cur) {
            if (!IsNumeric(TextTagOf(cur))) {
                OnlineLook();
                child::SetAddress(address);
            } else {
                SavedLook();
                child::SetAddress(AddressBoxForm(address));
                SetIcon(cur, 1);
            }
            return;
        }
        // From here the active browser's own location decides, not the address of the event. A
        // page in the record folders that lacks the current record's number belongs to another
        // record, so the record is moved to match the page.
        if (Has(location, "Notra/Web") || InRecordFolders(location)) {
            SavedLook();
            if (HoldsRecordNumber(location)) {
                child::EnableFields();
            } else {
                std::string recNum = Hook().RecNumText ? Hook().RecNumText() : std::to_string(r.DocNum);
                if (Hook().NavToRecord) Hook().NavToRecord(recNum);
                // The letters go together with the buttons; letters left behind would let
                // Timer33_Timer switch the buttons on again.
                if (child::ChildState* st = ActiveState()) st->BF.clear();
                child::SetBackForward(false, false);
            }
        } else if (!Has(location, "res:") && !Has(location, "blank.htm")) {
            if (Has(address, "file://") || IsLocalPathText(address))
                ExplorerLook();
            else
                OnlineLook();
        } else {
            // A browser error or blank page: a Back or Forward step goes on past it.
            try {
                // The flag is cleared before the step is taken, so one request passes at most one
                // such page, even when GoBack throws.
                if (mfBackWB) {
                    mfBackWB = false;
                    if (SlotOpen() && cur) cur->WebBrowser1.GoBack();
                } else if (mfForwardWB) {
                    mfForwardWB = false;
                    if (SlotOpen() && cur) cur->WebBrowser1.GoForward();
                }
            } catch (...) {
                app::PassOver();
            }
            ErrorLook();
        }
        // The address box sees each step of the tidying.
        std::string box = address;
        child::SetAddress(box);
        if (Begins(box, "file:///")) {
            box = inet::FileAddressToPath(box);
            child::SetAddress(box);
        } else {
            // "%2520" is a blank that was escaped twice, the "%" of "%20" having become "%25".
            // Both forms end as a plain blank.
            box = vb::Replace(box, "%2520", " ", 1, -1, vb::vbTextCompare);
            child::SetAddress(box);
            box = vb::Replace(box, "%20", " ", 1, -1, vb::vbTextCompare);
            child::SetAddress(box);
        }
        // A colon as second character marks a drive path, so "C:/a/b.htm" is shown as
        // "C:\a\b.htm".
        if (box.size() > 1 && box[1] == ':') child::SetAddress(vb::Replace(box, "/", "\\"));
    } catch (const vb::Error& e) {
        if (e.Number() != web::errUnspecified && e.Number() != 53 && e.Number() != 91)
            LogErr("WB.NavigateComplete2", e.Number(), e.Description(), 0, "");
    }
}

// A chain of tests in which the first match decides what the status panel shows. gsStatusText
// takes the raw text first and is replaced when a file path or a live address is shown instead, so
// that later readers get the translated form.
void WebBrowser1_StatusTextChange(frmChildForm& sender, const std::string& Text) {
    try {
        if (Text.empty()) {
            SetPanel("");
            return;
        }
        if (gfUnloading) return;
        child::gsStatusText = Text;
        child::CurrentRecord r = child::Rec();
        frmChildForm* cur = Current();
        // "Done" counts as the end of a saved page only when the browser is complete and the last
        // address lies in the record folders, holds the record's number and has no "http" in it.
        // The flag set here also ends the wait for the browser in ShowNewChild.
        if (Same(Text, "Done") && cur && cur->WebBrowser1.ReadyState() == web::READYSTATE_COMPLETE && r.exists &&
            (Has(gsLastNav, "eNotra") || InRecordFolders(gsLastNav)) && HoldsRecordNumber(gsLastNav) &&
            !Has(gsLastNav, "http")) {
            gbIndexDocComplete = true;
            std::string page = SavedCopyPath();
            if (!page.empty() && !Same(child::Address(), page)) child::SetAddress(page);
            DebugLog(" - - - - StatusTextChange", "s", "Text: " + Text + "    JUST set gbIndexDocComplete = True");
        }
        if (Has(child::Address(), "javascript:") && cur)
            child::SetAddress(child::FileUrlToPath(cur->WebBrowser1.LocationURL()));
        std::string source = child::Main().GetSourceUrl ? child::Main().GetSourceUrl() : std::string();
        // A "#" at the very end names no place in the page and is left to the later tests. For a
        // link within the page itself the panel shows the address box plus the part from the last
        // "#", such as "#top".
        if (Has(Text, "#") && Text.back() != '#') {
            if (Has(Text, source)) {
                SetPanel(child::Address() + Text.substr(Text.rfind('#')));
                return;
            }
            if (Has(Text, "file://")) {
                SetPanel(AddressBoxForm(Text));
                return;
            }
        }
        if (Has(Text, "Downloading ") || Has(Text, " remaining") || Has(Text, "Waiting for") || Has(Text, "Opening ")) {
            frmChildForm* a = child::ActiveChild();
            if (a) a->Enabled(true);
            if (cur) cur->Enabled(true);
            if (a) {
                if (!IsPdfUrl(source)) a->Doc = a->WebBrowser1.Document();
                a->Text1.Enabled(true);
            }
            // With giDebug at 0 progress texts leave the panel empty. Otherwise the text is shown
            // and still runs through the tests below.
            if (giDebug == 0) {
                SetPanel("");
                return;
            }
            SetPanel(Text);
        }
        if (Same(Text, "Done")) return;
        if (frmChildForm* a = child::ActiveChild()) a->Enabled(true);
        // "terror" contains "error", so a text such as "terrorism report" must not count as a
        // browser error.
        if (Has(Text, "error") && !Has(Text, "terror")) {
            // A LastMsgNum that cannot be converted leaves this false, and the record is treated
            // as having no message number.
            bool linked = false;
            try {
                linked = vb::HasValue(r.LastMsgNum) && vb::CLng(r.LastMsgNum) >= 1;
            } catch (...) {
                app::PassOver();
            }
            std::int16_t s = child::SlotOf(child::ActiveChild());
            if (!linked && s && child::fState(s).Icon != "online" &&
                !BeginsWeb(child::MDI(s)->WebBrowser1.LocationURL())) {
                child::SetBackForward(false, false);
                child::fState(s).BF.clear();
            }
        }
        if (Has(Text, "Opening page") &&
            (DropPadShown() || IsNumeric(TextTagOf(child::ActiveChild())))) {
            SetPanel("");
            return;
        }
        // The path is tried fully decoded first, then with its file name as the address writes it.
        // The second try finds a file whose name on disk really contains "%20".
        if (!Has(Text, "http")) {
            std::string path = child::FileUrlToPath(Text);
            if (FileExist(path)) {
                SetPanel(path);
                child::gsStatusText = path;
                return;
            }
            path = child::FileUrlToPath(Text, false, true);
            if (FileExist(path)) {
                SetPanel(path);
                child::gsStatusText = path;
                return;
            }
        }
        if (Begins(Text, "file://")) {
            // A saved page's link to a file that was not saved shows the
            // live address it stands for on the site.
            std::string shown = child::BuildUrl(Text);
            if (!shown.empty()) {
                SetPanel(shown);
                child::gsStatusText = shown;
            }
            // When no live address can be built the panel keeps what it showed before.
            return;
        }
        SetPanel(Text);
        child::gsStatusText = Text;
    } catch (const vb::Error& e) {
        if (giDebug > 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "WB1_StatusTextChange");
    }
}

// The order of the tests sets who owns the Back and Forward buttons: a hold, a record move and an
// import each come before the browser's own report. Only a report that passes them reaches
// ApplyReport.
void WebBrowser1_CommandStateChange(frmChildForm& sender, int Command, bool Enable) {
    try {
        if (gfUnloading || gfStartup) return;
        if (Command == web::CSC_UPDATECOMMANDS) return;
        if (gbHoldBackForward) return;
        if (gfDBNav) {
            child::SetBackForward(false, false);
            if (child::ChildState* st = ActiveState()) st->BF.clear();
            return;
        }
        // An import switches the buttons off but leaves the child's letters as they are, unlike
        // the record move above, which clears them.
        if (IsImportBusy()) {
            child::SetBackForward(false, false);
            return;
        }
        gbAnchorNav = false;
        child::ChildState* st = ActiveState();
        // A live window's report is applied at once and needs no later correction by Timer33.
        if (child::IsActiveForm() && st && st->Icon == "online") {
            ApplyReport(*st, Command, Enable);
            return;
        }
        // Back is switched on here without waiting for a report, and the hold turns further
        // reports away until Timer33_Timer lifts it.
        if (gbLinkInPlace) {
            gbLinkInPlace = false;
            gbHoldBackForward = true;
            if (child::Main().EnableBack) child::Main().EnableBack(true);
            if (st) AddLetter(st->BF, "b", true);
        } else {
            if (child::fState(child::giMDI).Icon == "rtb") {
                child::SetBackForward(false, false);
                return;
            }
            frmChildForm* a = child::ActiveChild();
            if (!a || vb::Trim(vb::ToText(a->Tag())).empty() || !st) return;
            ApplyReport(*st, Command, Enable);
        }
        // One second later Timer33_Timer sets both buttons from the letters and ends the hold;
        // without it a hold set above would go on turning reports away.
        ArmTimer("Timer33", 1000);
        DebugLog("CmdStateChange", "e", " just exited Timer33");
    } catch (const vb::Error& e) {
        LogErr("WB1_CommandStateChange", e.Number(), e.Description(), 0, "");
    }
}

void Timer33_Timer() {
    try {
        if (child::ChildState* st = ActiveState())
            child::SetBackForward(Has(st->BF, "b"), Has(st->BF, "f"));
    } catch (...) {
        app::PassOver();
    }
    // These stand after the catch so that the hold ends even when setting the buttons failed.
    gbLinkInPlace = false;
    gbHoldBackForward = false;
    gbAnchorNav = false;
}

// Speaks up only when giDebug is not 0, and skips addresses with "DNSERROR" in them. Cancel is
// left as it came in. The box redacts the address itself, since only DebugLog does so on its own.
void WebBrowser1_NavigateError(frmChildForm& sender, const std::string& URL, int StatusCode, bool& Cancel) {
    if (giDebug == 0 || Has(URL, "DNSERROR")) return;
    DebugLog(" > > > > WB1_NavError", "", " StatusCode: " + std::to_string(StatusCode) + "  URL: " + URL);
    app::Box("NAV ERROR   URL: " + child::RedactForLog(URL) + "\r\rStatusCode: " + std::to_string(StatusCode),
             app::vbCritical, "NavigateError");
}

}  // namespace nav
