// The preparation of a captured text before Quick Save (or the wizard)
// chooses its title, date and keywords.
#include "capture/quicksave/quick_save.h"

#include "app/capture_state.h"
#include "app/text.h"
#include "app/waits.h"
#include "capture/common/cmd_state.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/common/import_state.h"
#include "capture/common/page_text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/record_text.h"
#include "capture/text/text_common.h"
#include "capture/text/text_filter.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "platform/ui/screen.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

using text::Has;

}  // namespace

// The answer starts as false and changes only once the value has been read, so a read that breaks
// off inside Skip counts as an unset preference.
bool PrefHasValue(const char* column, bool second) {
    bool has = false;
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue(column, second);
        has = !vb::IsNull(v) && text::HasValue(vb::CStr(v));
    });
    return has;
}

// The box formats only what is selected, hence the whole text is selected first. Setting the
// length back to 0 leaves the insertion point at the start with nothing marked.
void AlignLeft(rtf::RichTextBox& box) {
    box.SelStart(0);
    box.SelLength(static_cast<int>(vb::Len(box.Text())));
    box.SelAlignment(vb::Variant(0));
    box.SelLength(0);
}

void ZeroMargins(rtf::RichTextBox& box) {
    box.SelStart(0);
    box.SelLength(static_cast<int>(vb::Len(box.Text())));
    box.SelIndent(vb::Variant(0));
    box.SelRightIndent(vb::Variant(0));
    box.SelHangingIndent(vb::Variant(0));
    box.SelLength(0);
}

// Either slash ends the folder part: "C:\docs/a.txt" gives "a.txt". A path without one comes back
// whole, and one ending in a slash gives an empty name.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool PrefIsTrue(const char* column, bool second) {
    bool on = false;
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue(column, second);
        // Null is ruled out before the conversion, because CBool of Null is an error in VB.
        on = !vb::IsNull(v) && !vb::IsEmpty(v) && vb::CBool(v);
    });
    return on;
}

std::string CleanCaption(std::string caption) {
    // The bare " - " has to stay last: "Report - Microsoft Word" loses "- Microsoft Word" and is
    // trimmed to "Report", but with the separator removed first it would be "ReportMicrosoft
    // Word", which no entry matches.
    static const char* const kNames[] = {"- Wordpad", "- Microsoft Word", "- Microsoft Works", "AbiWord", "Agent",
                                         "MicroPlanet Gravity", "OpenOffice.org Writer", "Word Pro -", "Jarte",
                                         "- Outlook Express", "- Microsoft Outlook", "Eudora", " - "};
    for (const char* n : kNames) caption = text::RemoveAll(caption, n);
    return text::Trim(caption);
}

bool IsNewsCaption(const std::string& c) {
    const bool agent = text::StartsWith(c, "Agent") || text::StartsWith(c, "Free Agent");
    // Agent and Gravity count only with a "[" in the caption, while Outlook Express counts by its
    // name alone.
    return (agent && Has(c, "[")) || (Has(c, "MicroPlanet Gravity") && Has(c, "[")) || Has(c, "Outlook Express");
}

std::string CleanLocalPath(const std::string& path) {
    if (!text::StartsWith(path, "file:")) return path;
    // A file address, its blanks escaped once or twice.
    return text::ReplaceAll(inet::FileAddressToPath(path), "%20", " ");
}

PreparedText PrepareCapturedText() {
    PreparedText out;
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    child::frmChildForm* c = child::ActiveChild();
    if (gfDropPadDrop || gfRtbDropPadDrop || records::gbLocalText)
        mainwin::Skip([&] { f->txtAddress.Text(""); });
    // The captured text's look: left aligned, no margins, plain text when
    // rich text is switched off.
    if (c && PrefHasValue("PrefText19", true)) {
        mainwin::Skip([&] {
            AlignLeft(c->Text1);
        });
    }
    if (c && PrefHasValue("PrefText17", true)) mainwin::Skip([&] { ZeroMargins(c->Text1); });
    mainwin::Skip([] { app::DoEventsOnce(); });
    // The events just run may have closed or switched the child window, so the pointer fetched
    // before them must not be used further.
    c = child::ActiveChild();
    if (c && records::gfNoRichText) {
        mainwin::Skip([&] {
            // Assigning the box its own plain text drops the formatting; the store that follows
            // then writes the plain text, as gfNoRichText is set.
            c->Text1.Text(c->Text1.Text());
            text::StoreShownText(*c);
        });
    }
    mainwin::Skip([] { ClearCacheTables(); });
    mainwin::Skip([&] {
        f->Toolbar1.Visible(true);
        f->rtbDropPad.Visible(false);
    });
    if (gfSaveAllText && PrefIsTrue("Pref30")) mainwin::Skip([] { ApplyEmailFilter(); });
    mainwin::Skip([] {
        ui::Screen().MousePointer(0);
        records::EnableFields();
    });
    out.newsSource = IsNewsCaption(gLastAppFullCap);

    // A reference, so the cleaning below changes the shared page title itself and not a copy.
    std::string& title = records::gsPageTitle;
    if ((Has(title, "http") || Has(title, "ftp:") || Has(title, "feed:")) && !records::gsIETitle.empty())
        title = records::gsIETitle;
    // A page titled just "Error 404" skips the whole choice: sourceTitle stays empty and the
    // source box keeps its text.
    if (!vb::bytes::EqualsNoCase(title, "Error 404")) {
        title = FixHtml(text::ReplaceAll(
            text::ReplaceAll(StripCtrlChars(text::Trim(title)), "|", " "), "\u00A0", " "));
        const std::string& local = records::gsLocalFile;
        auto showPath = [&](const std::string& path) { mainwin::Skip([&] { f->txtURL.Text(path); }); };
        // A saved web page is its own source, whatever route the drop that
        // named it took.
        if ((!records::gbLocalText && !::gbNoSourceUrl && !gbLocalFile) || gfWebImport || gfExternalSave) {
            out.sourceTitle = title;
        } else if (::gbNoSourceUrl) {
            // Without a source address the dropped file's name comes first, then the cleaned
            // caption; with neither, sourceTitle stays empty.
            if (!local.empty()) {
                out.sourceTitle = FileNameOf(CleanLocalPath(local));
                showPath(CleanLocalPath(local));
            } else if (!gLastAppFullCap.empty()) {
                out.sourceTitle = CleanCaption(gLastAppFullCap);
            }
        } else if (!::gbOwnBrowserDrag) {
            // Reached for local text or a local file that still has a source. With no file path
            // known the title is empty and the source box is left alone.
            out.sourceTitle = local.empty() ? std::string() : FileNameOf(CleanLocalPath(local));
            if (!local.empty()) showPath(CleanLocalPath(local));
        } else {
            out.sourceTitle = title;
            if (c) showPath(inet::FileAddressToPath(c->WebBrowser1.LocationURL()));
        }
    }
    // The line kept from a web page serves one capture and is emptied on use, so that the next one
    // cannot inherit it. Drop pad text takes its own first line instead.
    if (!gFirstWebLine.empty() && !gfDropPadDrop && !gfRtbDropPadDrop) {
        out.firstLine = gFirstWebLine;
        gFirstWebLine.clear();
    } else {
        // SaveRecordText fills gsFirstTextLine only during Quick Save; otherwise the line goes to
        // the wizard's box and firstLine gets whatever the global already held.
        mainwin::Skip([] { SaveRecordText(); });
        out.firstLine = gsFirstTextLine;
    }
    return out;
}

}  // namespace capture
