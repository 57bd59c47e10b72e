// The store's state, its seams and the helpers its files share.
#include <algorithm>
#include <cstdlib>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/recordset_view.h"
#include "app/startup.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "db/startup_edit.h"
#include "db/recstore_internal.h"
#include "db/shown_page_check.h"
#include "platform/dao/dao.h"
#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace records {

// Holds the record store's shared flags and texts, and gives the store's files one way to reach
// the database, the recordsets, the header controls and the form hooks. The accessors return
// references, so what one caller sets through them the others see. The helpers in detail build on
// these accessors, and several test for a missing hook, control or recordset first. Register
// connects the store to the shared services and the start, and begins listening for refused
// writes.
bool gfRecDeleted = false, gfNoRichText = false, gfNewRecChild = false, mbAddBlankRec = false;
bool gfNewRecord = false, gfRecSwitching = false;
bool gfUserEditAtStart = false;
std::string gsLastRecDate;
bool gfWBCapture = false, gfSaveSelectedText = false, gfUrlDropRecord = false, gfOtherBrowser = false;
bool gfPdfSource = false, gbLocalText = false, gfForceSaveText = false, gfLinksSave = false, gfLinksAbort = false;
std::string gsLocalFile, gUrlWB, gPreUrl, gsIETitle, gsPageTitle, LastApp;

// The window handle and the file go together, so neither is left over from a pick the other has
// dropped.
void ForgetExplorerPick() {
    glExplorerHwnd = 0;
    gsLocalFile.clear();
}
bool gfKeepChildText = false, gfCtrlKey = false, gfBulkOperation = false, gfShowAfterDelete = false;
bool gfCompacting = false, gfBackFwdNav = false;
bool mbTextChange = false, mfLegitChange = false, mfBackWB = false, mfForwardWB = false;
std::string gsClosedChildSize;
std::string gsRec1Notes, gsRec1Date;
std::int32_t glAppendedDocNum = 0;

namespace {
// Reached from outside only through the pointers Slots() hands out; all start at zero.
std::int16_t g_giMDI = 0, g_giChangedMDI = 0, g_giNewMDI = 0, g_giMaxChild = 0;
bool g_childRecSwitch = false;
}  // namespace

// A reference to the global pointer itself: assigning through it replaces the database for the
// whole program.
dao::DatabasePtr& Db() { return ::db; }

WritesTogether::WritesTogether() {
    try {
        if (::db && ::db->Updatable()) {
            ::db->BeginTrans();
            // Set only once BeginTrans has succeeded, so after a failed begin the destructor has
            // nothing to commit. It also keeps the commit on this database if the global pointer
            // changes meanwhile.
            db_ = ::db;
        }
    } catch (const vb::Error& e) {
        // The writes then go one by one, as without this.
        LogErr("WritesTogether", e.Number(), e.Description(), 1, "");
    }
}

// The end of the scope commits even when an exception ends it: writes already made are kept, not
// undone. If the transaction was ended earlier, nothing happens here. Errors are caught because
// one leaving a destructor would end the program.
WritesTogether::~WritesTogether() {
    if (!db_ || !db_->InTransaction()) return;
    try {
        db_->CommitTrans();
    } catch (const vb::Error& e) {
        LogErr("WritesTogether", e.Number(), e.Description(), 2, "");
        try {
            // Asked again because the failed commit may have closed the transaction; one still
            // open would take in later writes.
            if (db_->InTransaction()) db_->Rollback();
        } catch (const vb::Error& again) {
            LogErr("WritesTogether", again.Number(), again.Description(), 3, "");
        }
    }
}
dao::RecordsetPtr& Rst() { return ::rst; }
dao::RecordsetPtr& RstPrefs() { return ::rstPrefs; }
dao::RecordsetPtr& RstKeys() { return ::rstKeys; }

RecordHeader& Header() {
    static RecordHeader h;
    return h;
}
ChildHooks& Children() {
    static ChildHooks c;
    return c;
}
ChildSlots& Slots() {
    static ChildSlots s{&g_giMDI, &g_giChangedMDI, &g_giNewMDI, &g_giMaxChild, &g_childRecSwitch};
    return s;
}
OtherHooks& Others() {
    static OtherHooks o;
    return o;
}

void Register() {
    // The shared services (the error log, the capture's notes and cache
    // flag) read and write the current record through this view; it follows
    // the records recordset wherever the start opens it.
    app::ViewRecordset(::rst);
    // Withdrawn before the program's globals go at exit: the forms' and the
    // recordset's destructors must not reach a recordset being destroyed.
    static const bool withdrawn = (std::atexit([] { app::SetRecords(nullptr); }), true);
    (void)withdrawn;
    app::Startup().EnableFields = [] { EnableFields(); };
    app::Startup().SyncNavBox = [](bool requery) { SyncNavBox(requery); };
    // A display check armed in an earlier run has no page here.
    ForgetShownPageCheck();
    detail::ListenForRefusedWrites();
}

namespace detail {

// Null is tested first because VB's CStr raises an error on it.
std::string Str(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }
bool SameText(const std::string& a, const std::string& b) { return vb::StrComp(a, b, vb::vbTextCompare) == 0; }
// A text shorter than the prefix never matches, and an empty prefix always does.
bool StartsText(const std::string& s, const std::string& prefix) {
    return SameText(vb::Left(s, vb::Len(prefix)), prefix);
}
bool IsDigits(const std::string& s) {
    std::string t = vb::Trim(s);
    // Ten digits is the length of the largest 32-bit number, 2147483647. The limit is on length
    // alone; a sign or a decimal point fails the test below.
    if (t.empty() || t.size() > 10) return false;
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}
std::string BoxText(ui::TextBox* box) { return box ? box->Text() : std::string(); }
void SetBox(ui::TextBox* box, const std::string& text) {
    if (box) box->Text(text);
}
void ToolbarButton(int index, bool enabled) {
    auto* bar = Header().Toolbar1;
    // Buttons count from 1: a bar of 16 ignores a call for button 17.
    if (bar && bar->ButtonCount() >= index) bar->Buttons(vb::Variant(index)).Enabled(enabled);
}
void SaveButton(bool enabled) { ToolbarButton(17, enabled); }

vb::Variant Pref(const std::string& name) {
    auto& p = RstPrefs();
    if (!p) vb::Raise(vb::err::ObjectVariableNotSet);
    return p->Value(name);
}
// The fallback is for a read that raises an error, such as preferences not yet open. A Null value
// was read, becomes "" and counts as false.
bool PrefTrue(const std::string& name, bool whenUnreadable) {
    try {
        vb::Variant v = Pref(name);
        if (v.IsBoolean()) return vb::CBool(v);
        // Any nonzero number is true, since VB stores True as -1.
        if (v.IsNumber()) return vb::CDbl(v) != 0;
        return SameText(Str(v), "True");
    } catch (const vb::Error&) {
        return whenUnreadable;
    }
}
// Moves the recordset it is given: with Rst(), CurrentDocNum and later reads follow the move.
void FindDocNum(dao::Recordset& rs, std::int32_t docNum) { rs.FindFirst("[DocNum] = ?", {vb::Variant(docNum)}); }
std::int32_t CurrentDocNum() {
    try {
        auto& rs = Rst();
        // Both ends are tested because an empty recordset stands at both.
        if (!rs || rs->BOF() || rs->EOF_()) return 0;
        return vb::CLng(rs->Value("DocNum"));
    } catch (const vb::Error&) {
        return 0;
    }
}
// 1234567 gives "1,234,567"; 0 gives an empty text, as # shows no digit for zero.
std::string SizeText(long n) { return vb::Format(vb::Variant(n), "##,###,###"); }
ChildWindow ActiveChild() { return Children().ActiveChild ? Children().ActiveChild() : ChildWindow{}; }
std::int16_t FormSlot(ui::Form* form) {
    if (!form) return 0;
    std::string tag = Str(form->Tag());
    // Trimmed again because IsDigits lets outer spaces pass: " 3 " gives slot 3.
    return IsDigits(tag) ? static_cast<std::int16_t>(vb::CLng(vb::Variant(vb::Trim(tag)))) : 0;
}
void ReturnTo(std::int32_t docNum) {
    try {
        // A failed search is passed over, so callers cannot take the move for granted.
        if (docNum && Rst()) FindDocNum(*Rst(), docNum);
    } catch (const vb::Error&) {
    }
}
ChildWindow ChildAt(int slot) { return Children().MDI ? Children().MDI(slot) : ChildWindow{}; }
// gfWBCapture is not among the six.
bool AnyCaptureFlag6() {
    return gfExternalSave || gfWebImport || gfSaveAllText || gfDropPadDrop || gfRtbDropPadDrop || gfAddSelection;
}
void DebugBox(const std::string& routine, int number, const std::string& text, int line, int icon) {
    if (giDebug <= 0) return;
    ui::MsgBox(std::to_string(number) + ":  " + text + "\r" + "Line " + std::to_string(line), icon, routine);
}
void Flash(ui::Form* form, const std::string& caption, std::uint32_t ms) {
    // The notice stays its time in the title; the save goes on meanwhile.
    if (form) form->ShowCaptionNotice(caption, ms);
}
std::string ChildText(const ChildWindow& c) {
    // Raised rather than answered with "", which a caller could not tell from a text the user had
    // emptied.
    if (!c.Text1) vb::Raise(vb::err::ObjectVariableNotSet);
    return gfNoRichText ? c.Text1->Text() : c.Text1->TextRTF();
}
void LoadChildText(const ChildWindow& c, const std::string& stored) {
    if (!c.Text1) return;
    // A stored RTF text shows formatted, a plain text shows unchanged (the
    // rule the search reads stored texts by).
    if (rtf::IsRtf(stored))
        c.Text1->TextRTF(stored);
    else
        c.Text1->Text(stored);
}
void DeleteDependents(dao::Database& d, std::int32_t docNum) {
    const dao::Params p{vb::Variant(docNum)};
    // A table this database lacks is skipped. An error from a delete goes to the caller with the
    // earlier tables' rows already deleted, so the caller must roll back.
    for (const char* table : {"KeyWords", "Images", "tvdocnum"})
        if (d.TableDefs().Exists(table)) d.Execute(std::string("DELETE FROM ") + table + " WHERE DocNum = ?", 0, p);
}

}  // namespace detail
}  // namespace records
