// State of the browser children's navigation handling: the flags that carry
// a navigation from one browser event to the next (navigate-complete to
// document-complete, a link click to the filter, a pop-up to its new child),
// the seams through which the handlers reach the main window's controls that
// the child-window hooks do not cover, and the text tests the handlers share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace child {
class frmChildForm;
}

namespace nav {

// ---- Page-load tracking ----
// IsNavigating, gsLastNav and gbDropHintShown are the main window's own
// where the build has one: its diagnostics and its shutdown read and set
// the same values.
extern bool& IsNavigating;         // between a navigate-complete and its page-load completion
extern std::string& gUrlAlt;       // live address still waiting for its completion (Timer7)
extern std::string& gsLastNav;     // address of the last navigate-complete
extern std::string gsLastDocUrl;   // address of the last page whose load completed
extern bool& gbDropHintShown;      // the drop-target hint was offered in this run
extern bool gbUnrequestedNavShown; // the saved-page notice was shown for the record on screen

// ---- Links, anchors and pop-ups ----
extern bool& gbAnchorNav;          // an in-page "#" link was just followed
extern bool gbLinkChildPending;    // a link is being opened in a new online child (Timer3)
extern bool gbPopupPending;        // an allowed pop-up is being opened (Timer4)
extern bool& gbLinkInPlace;        // a saved page's link is followed inside its own child
extern bool& gbHoldBackForward;    // command-state reports are ignored until Timer33
extern bool gbLinkClicked;         // the page's mouse-down was on a link
extern bool gbLinkClickNav;        // ... on a link whose status text shows a script
extern std::string& gsLastLocation; // active child's address at the last Shift-click in a page

// The main window's Back/Forward press flags (set by its buttons before the
// browser steps, cleared once the step has landed): the record store's own.
extern bool& mfBackWB;
extern bool& mfForwardWB;

// A child's mbUserClick: the user pressed the mouse in its page less than
// 1.5 s ago (the page's mouse-down sets it and arms the child's Timer2).
bool& UserClick(const child::frmChildForm& c);

// What the handlers read or do on the main window and its neighbours beyond
// the child-window hooks. Their owners fill these in; an entry left empty
// gives the answer written beside it, so the handlers run on their own.
struct Hooks {
    std::function<std::string()> RecNumText;      // Form1.txtRecNum; empty: the current record's number
    std::function<std::string()> KeywordBoxText;  // Form1.txtAddKey; empty: ""
    std::function<std::string()> StatusLabel;     // Form1.lblImportStatus.Caption; empty: the last one set here
    std::function<void(bool)> ShowStatusLabel;    // lblImportStatus.Visible; empty: nothing
    std::function<bool()> DropPadVisible;         // Form1.rtbDropPad.Visible; empty: the last one set here
    std::function<std::string()> LinksPageUrl;    // gUrlOrig of Save Page Links; empty: ""
    std::function<bool()> SkipCancel;             // gbSkipCancel developer switch; empty: False
    std::function<bool()> ImageViewerClosed;      // gfImageViewerClosed; empty: False
    std::function<bool()> CaptureNav;             // gbCaptureNav; empty: False
    std::function<void(const std::string&)> NavToRecord;  // Form1.NavToRecord; empty: nothing
    // The saved main file (WebRoot) of any record, for a child that shows a
    // record other than the current one; empty: known only for the current record.
    std::function<std::string(std::int32_t)> RecordWebRoot;
    // The update page whose completion is nobody's business here; empty: "update.htm".
    std::function<std::string()> UpdatePage;
};
Hooks& Hook();

// ---- Shared text tests (letter case ignored throughout) ----
bool Has(const std::string& text, const std::string& part);
bool Begins(const std::string& text, const std::string& head);
bool Same(const std::string& a, const std::string& b);
// "http", "ftp:" or "feed:" somewhere in the text.
bool HasWebWord(const std::string& text);
// The number written out as a whole run of digits somewhere in the text, so
// that record 5 is found in ".../Web/5/..." but not in ".../Web/57/...".
bool HoldsNumber(const std::string& text, std::int64_t number);
// The first four characters are "http", "ftp:" or "feed".
bool BeginsWeb(const std::string& text);
// A local path as the browser reports it: a drive path ("C:\..."), an
// absolute path of this system ("/home/..."), or a network path.
bool IsLocalPathText(const std::string& text);
// A local address: a file URL or a local path.
bool IsLocalAddress(const std::string& text);
// A whole number in the text (a record child's Text1.Tag).
bool IsNumeric(const std::string& text);

// ---- Main-window looks ----
// The saved look (green light, "  Offline  (saved)"), the online look (red
// light, "   eNotra   Browser"), and the others the navigate-complete uses.
void SavedLook();
void OnlineLook();
void ExplorerLook();
void ErrorLook();
void SetDropPad(bool visible);
bool DropPadShown();
std::string StatusLabelText();
// Back/Forward off: the main window's press flags cleared.
void ClearBackForward();
// The watchdog of a capture's page load stops: gfImportTimedOut False, Timer6 off.
void LoadFinished();
// The child's icon from the main window's image list (1 saved page, 2 text,
// 4 live browser).
void SetIcon(child::frmChildForm* c, int index);

// ---- Notes in the information window ----
// Shows the text, keeps it for `ms` without letting anything else run, and
// closes it again.
void Note(const std::string& text, int ms, bool bold = false);
// The same, with the loop running meanwhile.
void NoteWaiting(const std::string& text, int ms, bool bold = false);

// ---- The deferred steps of the timer form ----
// Arms the named one-shot timer ("Timer7", "Timer20", "Timer33") of the
// navigation timers; the others go to the child windows' timer form.
void ArmTimer(const std::string& name, long ms);
void StopTimer(const std::string& name);
bool TimerEnabled(const std::string& name);

// The record folder of a record: gsDataPath + "/Web/" + number + "/".
std::string RecordFolder(std::int32_t docNum);
// The saved main file of the current record (empty without one).
std::string SavedCopyPath();
// The address box form of an address: file prefixes off, %20 to blanks, and
// a drive path with back slashes.
std::string AddressBoxForm(const std::string& address, bool dropTwoSlashes = true);

// Puts every flag above back to its start value (tests and a new run).
void ResetState();

}  // namespace nav
