#include "capture/quicksave/capture_reset.h"

#include <cstring>
#include <functional>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/program_state.h"
#include "capture/common/cmd_state.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_download.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/common/write_file.h"
#include "capture/fetch/links_collect.h"
#include "capture/fetch/links_dialog.h"
#include "capture/parse/parse_state.h"
#include "capture/text/quick_save_state.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

// One statement of the reset: a failure is passed over.
void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }

bool Holds(const std::string& text, const char* part) {
    return vb::InStr(1, text, part, vb::vbTextCompare) > 0;
}

}  // namespace

std::vector<text::TextEdit> MisdecodedPunctuation(const std::string& t) {
    // Each sequence is "â" (or "Â": letters compare without regard to case)
    // and "€", then the character that tells which one it is.
    static const std::pair<const char*, const char*> kTails[] = {
        {"\xE2\x80\x9D", "-"},   // em dash
        {"\xE2\x80\x9C", "-"},   // en dash
        {"\xE2\x84\xA2", "'"},   // right single quotation mark
        {"\xC5\x93", "\""},       // left double quotation mark
        {"\xC2\x9D", "\""},       // right double quotation mark
    };
    std::vector<text::TextEdit> edits;
    for (std::size_t at = t.find("\xE2\x82\xAC"); at != std::string::npos; at = t.find("\xE2\x82\xAC", at + 1)) {
        if (at < 2 || t[at - 2] != '\xC3' || (t[at - 1] != '\xA2' && t[at - 1] != '\x82')) continue;
        for (const auto& [tail, with] : kTails)
            if (t.compare(at + 3, std::strlen(tail), tail) == 0) {
                edits.push_back({at - 2, 5 + std::strlen(tail), with});
                break;
            }
    }
    return edits;
}

std::string RepairMisdecodedPunctuation(const std::string& text) {
    const std::vector<text::TextEdit> edits = MisdecodedPunctuation(text);
    if (edits.empty()) return text;
    return text::ApplyEdits(text, edits);
}

void ResetCaptureState() {
    // No capture is under way any more.
    Step([] { records::ClearCaptureMark(); });
    Step([] { records::LastApp.clear(); });
    Step([] { gUrl.clear(); });
    Step([] { records::gsPageTitle.clear(); });
    Step([] {
        if (auto* f = mainwin::Form1a.IfLoaded()) {
            f->txtHtml.Text("");
            f->txtPlain.Text("");
        }
    });
    gbCaptureNav = false;
    gfExternalSave = false;
    gfSaveAllText = false;
    Step([] { ClearCacheTables(); });
    records::gfWBCapture = false;
    gFirstWebLine.clear();
    // What a capture cancelled with "keep what was saved" still held of its
    // fetched files goes with the capture.
    if (gbCancelImport && gbSalvageImport) {
        gbSalvageImport = false;
        Step([] { DoneWithFetched(); });
    }
    gbCancelImport = false;
    gbSalvageImport = false;
    gfWebImport = false;
    records::gbLocalText = false;
    ::gbNoSourceUrl = false;
    glExplorerHwnd = 0;
    gLastAppFullCap.clear();
    records::gfRecSwitching = false;
    records::gsIETitle.clear();
    records::gPreUrl.clear();
    gfAddSelection = false;
    gsLinksPageUrl.clear();
    gsLinksPageHtml.clear();
    records::gfNewRecord = false;
    giErrCount = 0;
    gfDBNav = false;
    child::gfImportTimedOut = false;
    records::gfOtherBrowser = false;
    gbNonIESource = false;
    records::gsLocalFile.clear();
    gbLocalFile = false;
    gUrlCheck.clear();
    gsImportInfo.clear();
    ::gbOwnBrowserDrag = false;
    Step([] { ResetParserState(); });
    Step([] { ForgetNoRoom(); });
    // The active page's events reach the program again.
    Step([] {
        child::frmChildForm* a = child::ActiveChild();
        if (!a || !child::IsActiveForm()) return;
        const std::string at = a->WebBrowser1.LocationURL();
        if (Holds(at, ".pdf") || Holds(at, ":pdf") || !a->WebBrowser1.Visible()) return;
        if (mainwin::Links().SetDoc) mainwin::Links().SetDoc();
    });
    giDownloadState = 0;
    records::gUrlWB.clear();
    gfPdfUrl = false;
    gbPdfCapture = false;
    // Left set, every record shown after a PDF capture would show as a
    // page, its text hidden.
    records::gfPdfSource = false;
    gsCurLinkFile.clear();
    glSelLinks = 0;
    gbLinksCancel = false;
    gbLinksChosen = false;
    gbLinksAbort = false;
    records::gfLinksSave = false;
    records::gfLinksAbort = false;
    glLastDocNum = 0;
    // A finished or abandoned capture names no row: a later capture's
    // failure can only remove the row it appends itself.
    records::glAppendedDocNum = 0;
    gfRecChanged = false;
    records::gfTitleChanged = false;
    Step([] { ClearSavedNames(); });
    Step([] { records::RestoreRecNotes(); });
    // The record shown now (the one the capture made, or the one the user
    // had when it was given up) is the one a later capture's clean-up comes
    // back to: the windows that note it stand still while a capture runs.
    Step([] {
        const dao::RecordsetPtr& rs = records::Rst();
        if (rs && rs->IsOpen() && !rs->BOF() && !rs->EOF_()) mainwin::StorePref("LastCurrentRec", rs->Value("DocNum"));
    });
    gfDropPadDrop = false;
    gfRtbDropPadDrop = false;
    gsFirstTextLine.clear();
    gsDateFromText.clear();
    gfHeaderKeysAdded = false;
    gfFavTipShown = false;
    gvAllTextDate.clear();
    // A page left at the empty address is loaded again.
    Step([] {
        child::frmChildForm* a = child::ActiveChild();
        if (a && a->WebBrowser1.LocationURL() == "http:///") a->WebBrowser1.Refresh();
    });
    records::mbTextChange = false;
    child::gsStatusText.clear();
    Step([] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false);
    });
    gbSkipLink = false;
    gbRecAlreadyAdded = false;
    gbImageDragPage = false;
    gbRecAdded = false;
    gbBrowserCapture = false;
    gbDropImageUrl = false;
    gsUrlFileTarget.clear();
    // A word-processor record keeps no mis-decoded punctuation.
    Step([] {
        const int slot = child::giMDI;
        if (slot < 1 || slot > child::UBoundMDI() || !child::MDI(slot)) return;
        if (vb::LCase(child::fState(slot).Icon) != "rtb") return;
        child::frmChildForm& c = *child::MDI(slot);
        // Mended inside the rich text and only where a sequence stands, so
        // the record keeps its formatting; the record the child shows
        // stores it.
        const std::string plain = c.Text1.Text();
        if (text::EditRichText(c.Text1, plain, MisdecodedPunctuation(plain))) text::StoreShownText(c);
        if (auto* f = mainwin::Form1.IfLoaded()) f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false);
        gfRecChanged = false;
        child::giChangedMDI = 0;
    });
}

}  // namespace capture
