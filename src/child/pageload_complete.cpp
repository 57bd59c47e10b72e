// Page-load completion of a browser child, in two stages: the checks, the
// display repair of a saved page and the document hook, then the update of
// the main window by kind of page. Also the follow-up run for a live page
// whose completion never came.
#include "child/pageload_complete.h"

#include <algorithm>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/capture_state.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_internal.h"
#include "child/nav_state.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "db/shown_page_check.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace nav {

using child::frmChildForm;

namespace {

// The record is marked as a saved page with an inline frame (its part
// number 1); a Null or unreadable number counts as not marked.
bool InlineFramesMarked(const child::CurrentRecord& r) {
    // IsNumeric is asked first so that CLng only sees text that reads as a number; a conversion
    // that still fails ends in the catch and counts as not marked.
    try {
        return vb::IsNumeric(r.PartNumber) && vb::CLng(r.PartNumber) == 1;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

// Silent unless giDebug is above 0. The text passes through RedactForLog here, so callers hand
// over raw addresses.
void DebugLog(const std::string& proc, const std::string& mark, const std::string& text) {
    if (giDebug > 0) Log(proc, mark, child::RedactForLog(text), 0, 0, "", "");
}

// The list alternates, starting with a pause: {350, 80, 350} waits 350 ms, plays sound 80 and
// waits 350 ms again. The pauses hold up the caller, but only with giDebug above 0.
void DebugCue(std::initializer_list<int> pausesAndSounds) {
    if (giDebug <= 0) return;
    bool pause = true;
    for (int v : pausesAndSounds) {
        if (pause)
            app::PauseMs(static_cast<std::uint32_t>(v));
        else
            PlaySnd(static_cast<std::int16_t>(v));
        pause = !pause;
    }
}

// Slots count from 1, so 0 or a number beyond UBoundMDI gives null. Callers have to test the
// pointer before using it.
frmChildForm* Current() {
    if (child::giMDI <= 0 || child::giMDI > child::UBoundMDI()) return nullptr;
    return child::MDI(child::giMDI);
}

// Unlike Current, this does not compare giMDI with the upper bound; a slot whose state cannot be
// read throws and counts as closed.
bool SlotOpen() {
    try {
        return child::giMDI > 0 && !child::fState(child::giMDI).Deleted;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

// The child the main window shows as active, reached through its slot.
frmChildForm* ActiveSlotChild() {
    // SlotOf gives 0 for a child without a slot, which becomes null here. This child and the one
    // from Current() can differ, because Current() goes by giMDI and not by which child is active.
    std::int16_t s = child::SlotOf(child::ActiveChild());
    return s ? child::MDI(s) : nullptr;
}

// Points into the slot's own state, so a change made through it, such as taking letters out of BF,
// stays in the slot. Null when the active child has no slot.
child::ChildState* ActiveState() {
    std::int16_t s = child::SlotOf(child::ActiveChild());
    if (!s) return nullptr;
    return &child::fState(s);
}

bool PrefFalse(const char* name) { return app::PrefIsFalse(child::Pref(name)); }

// Each letter is taken out on its own, in either case and wherever it stands: with "bf" both "BF"
// and "fxb" lose their b and f, the second leaving "x".
void RemoveLetters(std::string& bf, const std::string& letters) {
    for (char l : letters) bf = vb::Replace(bf, std::string(1, l), "", 1, -1, vb::vbTextCompare);
}

// Without the hook the page is update.htm. An empty name from the hook matches no address, so it
// cannot turn every load into an update page.
bool IsUpdatePage(const std::string& url) {
    std::string page = Hook().UpdatePage ? Hook().UpdatePage() : std::string("update.htm");
    return !page.empty() && Has(url, page);
}

// While an address is being typed the focus stays where it is, so a page that finishes loading
// does not take the keys away from the user. A browser that refuses the focus is passed over, as
// the callers still have steps to do.
void FocusBrowser() {
    if (child::AddressTyped()) return;
    try {
        if (frmChildForm* a = ActiveSlotChild()) a->WebBrowser1.SetFocus();
    } catch (...) {
        app::PassOver();
    }
}

web::DocumentPtr ReadDocument(frmChildForm* c) {
    if (!c) return nullptr;
    return c->WebBrowser1.Document();
}

void SetAddressBox(const std::string& s) { child::SetAddress(s); }

// ---- The second stage: the window by kind of page ----

// The end of most rules: the load counts as finished, the press flags are
// cleared, the browser gets the focus and the icons follow the active child.
void FinishFocused() {
    LoadFinished();
    ClearBackForward();
    FocusBrowser();
    child::FinalIconCheck();
}

// A live address completing while a record switch is under way shows the
// current record instead: its saved copy, or nothing for a text record.
void RecordSwitchDisplay(frmChildForm* cur, const std::string& url, const child::CurrentRecord& r) {
    // Addresses in the program's web folder or the record folders, and those without a web word,
    // leave the display as it is. The callers go on to finish the load either way.
    if (Has(url, "eNotra\\Web") || Has(url, "eNotra/Web") || InRecordFolders(url) || !HasWebWord(url)) return;
    if (vb::HasValue(r.WebRoot)) {
        SetIcon(cur, 1);
        SetAddressBox(SavedCopyPath());
    } else {
        SetIcon(cur, 2);
        SetAddressBox("");
    }
    SavedLook();
    SetDropPad(false);
    child::EnableFields();
}

// The closing steps for pages that SecondStage did not finish with a return of its own. The
// caption goes to the current slot's child, while the address box follows the active child.
void CommonTail(const std::string& tUrl, bool dropTarget) {
    frmChildForm* cur = Current();
    if (!dropTarget && DropPadShown()) {
        try {
            if (cur) {
                std::string caption;
                try {
                    web::DocumentPtr doc = cur->WebBrowser1.Document();
                    // A missing document is raised as error 91 so that it takes the same way out
                    // as a title that cannot be read: the caption then comes from LocationName.
                    if (!doc) throw vb::Error(91);
                    caption = doc->title();
                } catch (...) {
                    app::PassOver();
                    caption = cur->WebBrowser1.LocationName();
                }
                cur->Caption(caption);
                // The caption is kept both on the form and in the slot's state; the two have to be
                // set together to agree.
                child::fState(child::giMDI).Caption = caption;
                SetIcon(cur, 4);
            }
        } catch (...) {
            app::PassOver();
        }
    }
    frmChildForm* active = child::ActiveChild();
    if (active) SetAddressBox(AddressBoxForm(active->WebBrowser1.LocationURL()));
    std::string box = child::Address();
    if (HasWebWord(box) && Has(box, "eNotra") && Has(box, "Web")) {
        // The position is found in the lowered copy but used on the original text, which works
        // because lowering ASCII letters keeps the length.
        std::size_t p = LowerAscii(box).find("program%20");
        // Only an address that carries the old program-folder path turns into
        // a local path; any other keeps its tidied form.
        if (!gfDataApart && p != std::string::npos && !gsDataPath.empty()) {
            // The drive letter comes from the data path and the rest from the address: with
            // gsDataPath "D:\Data" and a box ending in "program%20files/a.htm?", t becomes
            // "D:\program%20files/a.htm?" and then loses the final question mark.
            std::string t = gsDataPath.substr(0, 1) + ":\\" + box.substr(p);
            if (!t.empty() && t.back() == '?') t.pop_back();
            SetAddressBox(t);
        }
        // Reads the box again, so it tidies the local path if one was just written and otherwise
        // the address that was there.
        SetAddressBox(AddressBoxForm(child::Address()));
    }
    gsLastDocUrl = tUrl;
    if (child::Address().empty() && SlotOpen() && cur && TextTagOf(cur) != "online") SetDropPad(false);
    ClearBackForward();
    try {
        FocusBrowser();
        LoadFinished();
        // A javascript: address gets neither the online look nor the cue, because it is no page of
        // its own kind; other addresses that are not http or ftp keep the look they have.
        if (Begins(tUrl, "http") || Begins(tUrl, "ftp:"))
            OnlineLook();
        else if (!Has(tUrl, "javascript:"))
            DebugCue({350, 80, 350});
        // A blank page offers no way back, so the Back button and the letter b in the active
        // slot's BF go together; leaving one of them would make button and state disagree.
        if (Has(tUrl, "about:blank")) {
            if (child::Main().EnableBack) child::Main().EnableBack(false);
            if (child::ChildState* st = ActiveState()) RemoveLetters(st->BF, "b");
        }
        if (cur) {
            cur->WebBrowser1.Visible(true);
            cur->Text1.Visible(false);
        }
        child::FinalIconCheck();
    } catch (...) {
        app::PassOver();
    }
}


// The second stage: the main window in line with the kind of page.
void SecondStage(const std::string& tUrl, bool dropTarget) {
    // The rules are tried in order and the first that fits normally ends the work. Rule 6 is the
    // exception: for a slot not tagged "online" it sets the saved look and then goes on to rule 7
    // or 8 and the common tail.
    frmChildForm* cur = Current();
    child::CurrentRecord r = child::Rec();
    // Rule 1: a capture, or a record child active.
    // With no active child to look at, the page is treated as a record's.
    bool rule1 = true;
    // rule1 starts as true, so an error while looking at the active child also leads to the record
    // treatment.
    try {
        frmChildForm* a = child::ActiveChild();
        rule1 = IsImportBusy() || !a || IsNumeric(TextTagOf(a));
    } catch (...) {
        app::PassOver();
    }
    if (rule1) {
        SavedLook();
        SetDropPad(false);
        child::EnableFields();
        LoadFinished();
        ClearBackForward();
        // Here the focus depends on Pref31, whereas the rules ending in FinishFocused ask for it
        // regardless of that preference.
        if (PrefFalse("Pref31")) FocusBrowser();
        return;
    }
    // Rule 2: a saved page with an inline frame, at a non-web address.
    if (r.exists && InlineFramesMarked(r) && !BeginsWeb(tUrl)) {
        SavedLook();
        SetDropPad(false);
        if (frmChildForm* a = child::ActiveChild()) SetAddressBox(AddressBoxForm(a->WebBrowser1.LocationURL()));
        LoadFinished();
        child::FinalIconCheck();
        return;
    }
    // A numeric tag on Text1 marks a record's child, while "online" marks one showing a web page.
    // Rules 3 and 4 both rest on this one reading.
    bool recordSlot = SlotOpen() && cur && IsNumeric(TextTagOf(cur));
    // Rule 3: a saved copy's address in a record slot goes back to the copy.
    if (Has(tUrl, "file:///") && Has(tUrl, "http") && recordSlot) {
        gbLinkClicked = false;
        std::string page = SavedCopyPath();
        // With no saved copy to go back to, nothing is navigated and the page that loaded stays,
        // but the load is still closed below.
        if (!page.empty()) cur->WebBrowser1.Navigate(page);
        FinishFocused();
        return;
    }
    // Rule 4: a record child in the current slot.
    if (recordSlot) {
        SavedLook();
        SetIcon(cur, 1);
        child::EnableFields();
        SetDropPad(false);
        FinishFocused();
        return;
    }
    // Rule 5: a record navigation under way.
    if (gfDBNav) {
        // RecordSwitchDisplay may return without touching the display, so the load is finished
        // here and not inside it. The browser is not given the focus during a record switch.
        RecordSwitchDisplay(cur, tUrl, r);
        LoadFinished();
        ClearBackForward();
        child::FinalIconCheck();
        return;
    }
    // Rule 6: a page of the current record.
    std::string slotAddress = cur ? cur->WebBrowser1.LocationURL() : std::string();
    // The record's number alone could turn up in an unrelated address, so the address must also
    // name eNotra or lie in the record folders.
    if (r.exists && HoldsNumber(tUrl, r.DocNum) && (Has(tUrl, "eNotra") || InRecordFolders(tUrl)) &&
        SlotOpen()) {
        // Only the "online" branch returns. The other one continues, so the look set here can
        // still be changed by the rules that follow.
        if (TextTagOf(cur) != "online") {
            SetDropPad(false);
            SavedLook();
            child::EnableFields();
            SetIcon(cur, 1);
            LoadFinished();
        } else {
            OnlineLook();
            SetDropPad(true);
            if (child::Main().UnloadDropTarget && IsFormLoaded("form4")) child::Main().UnloadDropTarget();
            FinishFocused();
            return;
        }
    }
    // gbDropHintShown stops a second offer in the same run, and Pref29 is set to true by
    // OfferDropHint when the user answers No, which stops the offer for good.
    bool showHint = !gbDropHintShown && PrefFalse("Pref29");
    bool captureNav = Hook().CaptureNav && Hook().CaptureNav();
    // Form4 is unloaded only if it is loaded, and a failure is passed over so that the rest of the
    // rule still runs.
    auto closeDropTarget = [] {
        try {
            if (child::Main().UnloadDropTarget && IsFormLoaded("form4")) child::Main().UnloadDropTarget();
        } catch (...) {
            app::PassOver();
        }
    };
    // During startup a web page does not count under rule 7 and is judged by rule 8 from the
    // slot's address.
    if (HasWebWord(tUrl) && !gfStartup) {
        // Rule 7: a web page.
        closeDropTarget();
        SetDropPad(true);
        // A numeric tag ties the child to its record and must not be overwritten; any other child
        // becomes "online", which later tests of the tag look for.
        if (frmChildForm* a = ActiveSlotChild())
            if (!IsNumeric(TextTagOf(a))) a->Text1.Tag(vb::Variant(std::string("online")));
        SetAddressBox(AddressBoxForm(tUrl));
        gsLastDocUrl = tUrl;
        // Tests what the address box now holds, not tUrl, so the fields are closed only when a web
        // address is really on show. They stay open while gfUpdate is set.
        if (HasWebWord(child::Address())) {
            OnlineLook();
            if (Hook().ShowStatusLabel) Hook().ShowStatusLabel(true);
            if (!child::gfUpdate) child::DisableFields();
        }
        SetIcon(cur, 4);
        if (showHint) {
            // A capture must not be held up by a question box, so it leaves before the hint. That
            // also skips the common tail, which is why the load is closed here.
            if (captureNav) {
                LoadFinished();
                ClearBackForward();
                return;
            }
            if (Has(tUrl, "blank.htm") || gfExternalSave || gfWebImport) {
                SavedLook();
                SetDropPad(false);
                child::EnableFields();
                child::gfImportTimedOut = false;
                ClearBackForward();
                return;
            }
            if (!dropTarget) OfferDropHint(false);
            if (Hook().ShowStatusLabel) Hook().ShowStatusLabel(true);
        }
    } else {
        // Rule 8: any other page.
        if (slotAddress.empty() || gfExternalSave || gfWebImport) {
        } else if (Has(slotAddress, "eNotra/Web") || Has(slotAddress, "eNotra\\Web") || InRecordFolders(slotAddress)) {
            if (SlotOpen() && TextTagOf(cur) != "online") SetDropPad(false);
        } else if (Has(slotAddress, "res://") || Has(slotAddress, "blank.htm")) {
            SetDropPad(false);
        } else {
            closeDropTarget();
            SetDropPad(true);
            if (showHint) {
                if (captureNav) {
                    child::gfImportTimedOut = false;
                    ClearBackForward();
                    return;
                }
                if (!dropTarget) OfferDropHint(true);
            }
        }
    }
    CommonTail(tUrl, dropTarget);
}

}  // namespace

void WebBrowser1_DocumentComplete(frmChildForm& sender, const web::FramePtr& pDisp, const std::string& URL) {
    // Read once on entry, so the later stages work with the value the load began with even if the
    // flag changes while the event is handled.
    const bool dropTarget = child::gbDropTargetUrl;
    // Marks how far the event has come; its only use is in the error log entry at the end, so a
    // new stage should set its own number.
    int step = 1;
    try {
        if (gbCancelImport) return;
        const std::string tUrl = URL;
        // Cleared ahead of the PDF and drop exits, so those loads also end the navigating state. A
        // cancelled import leaves it untouched.
        IsNavigating = false;
        if (Has(tUrl, ".pdf") || gfDropPadDrop) return;
        // The awaited page has completed, so its address is dropped; otherwise Timer7_Timer could
        // run DocComplete_Alt for it a second time. The completion of a different address leaves
        // the wait in place.
        if (Same(tUrl, gUrlAlt)) gUrlAlt.clear();
        DebugLog(" *-- DocComp", "s", " tUrl: " + tUrl + "   gUrlAlt: " + gUrlAlt);

        step = 7;
        child::CurrentRecord r = child::Rec();
        std::string root = r.exists ? vb::ToText(r.WebRoot) : std::string();
        // Recognises the current record's own saved page: the address holds its WebRoot and its
        // number and lies in the program's or record folders, and the last navigation did not go
        // to an http address.
        if (r.exists && !r.WebRoot.IsNull() && !root.empty() && Has(tUrl, root) &&
            HoldsNumber(tUrl, r.DocNum) && (Has(tUrl, "eNotra") || InRecordFolders(tUrl)) &&
            !Has(gsLastNav, "http")) {
            gbIndexDocComplete = true;
            if (frmChildForm* a = child::ActiveChild()) {
                std::string path = child::FileUrlToPath(a->WebBrowser1.LocationURL());
                if (child::Address() != path) SetAddressBox(path);
            }
            DebugLog(" - - - - DocComplete", "s", "Index page just LOADED");
            // A page that shows within the wait needs no repair, so the wait
            // ends as soon as it shows. The check is made after this event:
            // waiting in it held every saved page shown, and the capture
            // that showed it.
            records::ShownPageCheck how;
            // Passed as a function, so the preference is read when the check asks for it and not
            // while this event runs.
            how.setting = [] { return vb::ToText(child::Pref("PrefText03")); };
            how.firstWaitMs = 2500;
            how.testedRefreshes = {3000};
            how.lastRefreshMs = 0;
            how.ask = false;
            how.defer = true;
            records::CheckShownPage(std::move(how));
        }

        step = 8;
        IsNavigating = false;
        DebugLog("---DocComp", "s", tUrl + " gsStatusText: " + child::gsStatusText);
        // Only the bare address ends here. A longer one that merely contains about:blank can go on
        // to the test in CommonTail.
        if (Same(tUrl, "about:blank")) return;
        // Done before the exits for deleted records, unloading and startup, so a disabled child
        // becomes usable again even when the rest is skipped.
        if (frmChildForm* c = Current())
            if (!c->Enabled()) c->Enabled(true);
        if (child::Main().RecDeleted && child::Main().RecDeleted()) return;
        if (gfUnloading) return;
        if (PrefFalse("Pref35") && gfStartup) return;
        if (tUrl.empty() || IsUpdatePage(tUrl)) return;

        step = 12;
        // A local page whose folder has gone: the child that showed it closes.
        if (!BeginsWeb(tUrl) && IsLocalAddress(tUrl)) {
            std::string path = PathOf(tUrl);
            std::string folder = GetParentFolder(path);
            if (!folder.empty() && !DirExists(folder)) {
                // The return has to follow at once, because the remaining steps work on children
                // and their browsers and this one has just been unloaded.
                sender.Unload();
                return;
            }
        }

        step = 13;
        frmChildForm* active = ActiveSlotChild();
        if (!Has(tUrl, ":pdf") && active) active->Doc = ReadDocument(active);

        step = 14;
        // True when the record's LastMsgNum is 1 or more. The steps below then leave Back and
        // Forward alone; an empty or unreadable value counts as no linked pages.
        bool linkedPages = false;
        try {
            linkedPages = vb::HasValue(r.LastMsgNum) && vb::CLng(r.LastMsgNum) >= 1;
        } catch (...) {
            app::PassOver();
        }
        if (!Has(tUrl, "http") && !Has(tUrl, "ftp:")) {
            child::ChildState* st = nullptr;
            try {
                // Throws when giMDI is no valid slot; st then stays null and the block below is
                // skipped.
                st = &child::fState(child::giMDI);
            } catch (...) {
                app::PassOver();
            }
            // A record's page without linked pages has nowhere to go back or forward to, unless an
            // anchor was followed within it. Buttons and BF letters are cleared together.
            if (st && IsNumeric(TextTagOf(child::ActiveChild())) && !linkedPages && st->Icon == "web" &&
                !st->AnchorNav && !gbAnchorNav) {
                child::SetBackForward(false, false);
                RemoveLetters(st->BF, "bf");
            }
        }

        step = 15;
        // A local address is finished in this block and does not reach SecondStage.
        if (IsLocalAddress(tUrl)) {
            // Works on the active child's state, not that of giMDI, and takes away only Back;
            // Forward and its letter are left.
            if (child::ChildState* st = ActiveState())
                if (!linkedPages && st->Icon == "web" && !st->AnchorNav) {
                    if (child::Main().EnableBack) child::Main().EnableBack(false);
                    RemoveLetters(st->BF, "b");
                }
            ClearBackForward();
            child::FinalIconCheck();
            if (!Has(tUrl, ":pdf") && active) {
                active->Doc = ReadDocument(active);
                if (!active->Doc) DebugCue({250, 9, 400, 9, 250});
            }
            ClearBackForward();
            // Outside an import the browser is offered the focus whatever Pref31 says; during one,
            // only when Pref31 is false.
            if (!IsImportBusy() || PrefFalse("Pref31")) FocusBrowser();
            return;
        }

        step = 16;
        try {
            // A slot marked as deleted keeps its old Doc. Failing to read the new one does not
            // stop the second stage.
            if (active && !child::fState(child::SlotOf(active)).Deleted) active->Doc = ReadDocument(active);
        } catch (...) {
            app::PassOver();
        }
        SecondStage(tUrl, dropTarget);
    } catch (const vb::Error& e) {
        // Errors 91 (object not set) and 5 (invalid call) are expected when a child or its
        // document goes away during the event, so they are not logged. Only vb::Error is caught
        // here.
        if (e.Number() != 91 && e.Number() != 5)
            LogErr("wb.DocumentComplete", e.Number(), e.Description(), step, " URL = " + child::RedactForLog(URL));
    }
}

// Works in two parts with a try block each: the first picks the look by kind of page, the second
// sets caption, address and timer. A vb::Error in the first is noted and the second still runs.
void DocComplete_Alt(const std::string& URL) {
    IsNavigating = false;
    // With this emptied, an earlier http navigation no longer keeps WebBrowser1_DocumentComplete
    // from recognising a record's saved page.
    gsLastNav.clear();
    ClearBackForward();
    if (child::Main().RecDeleted && child::Main().RecDeleted()) return;
    if (gfUnloading) return;
    // update.htm is tested by name as well, so it is left out even when the hook names another
    // update page.
    if ((gfStartup && PrefFalse("Pref35")) || Has(URL, "update.htm") || IsUpdatePage(URL)) return;
    if (URL.empty()) return;
    // Local pages need no follow-up beyond the icons; the rest is for live addresses.
    if (Begins(URL, "file://") || IsLocalPathText(URL)) {
        child::FinalIconCheck();
        return;
    }
    int step = 4;
    try {
        frmChildForm* cur = Current();
        bool open = SlotOpen();
        if (open && cur) {
            try {
                cur->Doc = cur->WebBrowser1.Document();
            } catch (...) {
                app::PassOver();
            }
            step = 5;
            child::CurrentRecord r = child::Rec();
            // The returns in this block leave the whole function, so the final step with its
            // caption, address box and Timer20 does not happen for these pages.
            if (Has(URL, "blank.htm") || gfExternalSave || gfStartup || gfWebImport || IsFormLoaded("eWiz") ||
                IsNumeric(TextTagOf(child::ActiveChild()))) {
                SavedLook();
                child::EnableFields();
                SetDropPad(false);
                LoadFinished();
                child::FinalIconCheck();
                return;
            }
            if (InlineFramesMarked(r) && !BeginsWeb(URL)) {
                SavedLook();
                LoadFinished();
                child::EnableFields();
                child::FinalIconCheck();
                return;
            }
            if (IsNumeric(TextTagOf(cur))) {
                SavedLook();
                SetIcon(cur, 1);
                child::EnableFields();
                child::FinalIconCheck();
                return;
            }
            if (gfDBNav) {
                RecordSwitchDisplay(cur, URL, r);
                child::FinalIconCheck();
                return;
            }
            // No return here: a page of the current record still goes through the web test and the
            // final step.
            if (r.exists && HoldsNumber(URL, r.DocNum) && Has(URL, "notra")) {
                SavedLook();
                child::EnableFields();
                SetIcon(cur, 1);
            }
            step = 10;
            if (HasWebWord(URL)) {
                try {
                    if (child::Main().UnloadDropTarget && IsFormLoaded("form4")) child::Main().UnloadDropTarget();
                } catch (...) {
                    app::PassOver();
                }
                SetDropPad(true);
                // Can be set without a test, because a child with a numeric tag has already
                // returned above.
                cur->Text1.Tag(vb::Variant(std::string("online")));
                SetAddressBox(AddressBoxForm(URL, false));
                gsLastDocUrl = URL;
                if (child::IsActiveForm()) {
                    if (HasWebWord(child::Address())) {
                        OnlineLook();
                        if (Hook().ShowStatusLabel) Hook().ShowStatusLabel(true);
                        child::DisableFields();
                    }
                } else {
                    SavedLook();
                    child::DisableFields();
                }
                SetIcon(cur, 4);
                if (!gbDropHintShown && PrefFalse("Pref29")) {
                    if (Hook().CaptureNav && Hook().CaptureNav()) {
                        // The capture goes on from here, so the hint waits; but
                        // the page did load, and the watchdog must not report
                        // the capture as timed out.
                        LoadFinished();
                        return;
                    }
                    OfferDropHint(true);
                }
            }
        }
    } catch (const vb::Error& e) {
        if (e.Number() != 91)
            LogErr("wb.DocumentComplete", e.Number(), e.Description(), step, "");
    }
    // The final step: the address box, the watchdog, the look.
    try {
        // Fetched again, since the hint box may have been open in between and the current slot may
        // have changed meanwhile.
        frmChildForm* cur = Current();
        if (DropPadShown() && SlotOpen() && cur) {
            std::string caption;
            try {
                // Uses the Doc stored on the child and not a fresh one from the browser; when it
                // is missing, error 91 leads to LocationName for the caption.
                if (!cur->Doc) throw vb::Error(91);
                caption = cur->Doc->title();
            } catch (...) {
                app::PassOver();
                caption = cur->WebBrowser1.LocationName();
            }
            cur->Caption(caption);
            child::fState(child::giMDI).Caption = caption;
            SetIcon(cur, 4);
        }
        SetAddressBox(AddressBoxForm(URL));
        std::string box = child::Address();
        std::size_t p = LowerAscii(box).find("program%20");
        if (HasWebWord(box) && Has(box, "Notra") && Has(box, "Web") && p != std::string::npos && !gsDataPath.empty()) {
            std::string t = gsDataPath.substr(0, 1) + ":/" + box.substr(p);
            if (!t.empty() && t.back() == '?') t.pop_back();
            SetAddressBox(AddressBoxForm(t));
        }
        gsLastDocUrl = URL;
        if (child::Address().empty()) SetDropPad(false);
        ClearBackForward();
        LoadFinished();
        if (Begins(URL, "http") || Begins(URL, "ftp:"))
            OnlineLook();
        else
            DebugCue({350, 80, 500, 1, 350});
        child::FinalIconCheck();
        // Reached only when the steps before it went through; an error in any of them goes to the
        // catch and the timer is not armed.
        ArmTimer("Timer20", 500);
    } catch (...) {
        app::PassOver();
    }
}

void Timer7_Timer() {
    std::string panel = child::Main().StatusPanelText ? child::Main().StatusPanelText() : std::string();
    // The follow-up runs only if an address is still waiting and nothing suggests the load ended:
    // no drop pad, and "Done" neither in the stored status text nor in the status panel.
    if (!DropPadShown() && !Same(child::gsStatusText, "Done") && !Same(panel, "Done") && !gUrlAlt.empty()) {
        try {
            DocComplete_Alt(gUrlAlt);
        } catch (...) {
            app::PassOver();
        }
    }
    // Cleared whether or not the follow-up ran or failed, so one waiting address gets at most one
    // run.
    gUrlAlt.clear();
}

void OfferDropHint(bool fromOtherPage) {
    // Set before the box opens, so that a page completing while the question is on screen does not
    // bring up a second one.
    gbDropHintShown = true;
    std::string title = fromOtherPage ? "            Using the Internal Drop Target"
                                      : "       Using the Internal Drop Target";
    std::string text = std::string("To Save Web pages and text,  click the\r") +
                       "internal  Drop  Target  (dizevoz)  to  the\r" + "right of the  Address Bar.\r" + "\r" +
                       "Selected text and images can be saved   \r" + "by  dragging  and dropping  them  from  \r" +
                       "the eNotra browser to the Drop Target. \r" + "\r" +
                       "NOTE: This Drop Target should be used  \r" +
                       "            ONLY  when  saving  information\r" +
                       "            from the eNotra browser or when\r" +
                       "            saving  text  and  local  text and    \r" +
                       "            other files with eNotra Explorer.\r" + "\r" +
                       "Do  you  want  to  see  this  message in \r" + "the future ?";
    int answer = app::Box(text, app::vbYesNo | app::vbQuestion, title);
    // Only No is stored. After Yes, Pref29 stays as it was and just gbDropHintShown holds the hint
    // back.
    if (answer == app::vbNo && app::Startup().SetPref) app::Startup().SetPref("Pref29", vb::Variant(true));
}

}  // namespace nav
