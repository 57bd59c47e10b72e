/*
 * Moves text from Web pages and the clipboard into the rich text box of a record. The functions
 * ending in WB read the document in the active child's browser, add a record, convert the HTML to
 * rich text in the new box and save it with Store. They must read the page before adding the
 * record, because the active child is asked for again afterwards. The others serve pages of other
 * programs: CopyAllText reads a page that ExternalPage shows, and the selection functions there
 * only advise the user. A false result means that no text was saved.
 */
#include "capture/droptarget/page_copy.h"

#include "app/boxes.h"
#include "capture/common/page_text.h"
#include "app/capture_state.h"
#include "app/ref_kinds.h"
#include "capture/common/external_page.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "platform/rtf/document.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

namespace capture {

namespace {

void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }

// Matches do not overlap, since the search goes on after the end of each one. The part must not be
// empty: the position would then never move and the loop would not end.
std::size_t CountNoCase(const std::string& text, const char* part) {
    const std::string t = vb::LCase(text), p = vb::LCase(part);
    std::size_t n = 0;
    for (std::size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + p.size())) ++n;
    return n;
}

struct Selection {
    std::string text, html;
};

// The selection of a document's frames 0 to frames-1, joined by line
// breaks, else of the document itself.
Selection SelectionOf(const web::DocumentPtr& doc, int frames) {
    // Both strings are built from the same ranges, so html and text describe one selection. Frames
    // that are missing or have no document are passed over, and an error ends the loop but keeps
    // what was gathered.
    Selection s;
    if (!doc) return s;
    try {
        const auto all = doc->frames();
        for (int i = 0; i < frames && i < static_cast<int>(all.size()); ++i) {
            web::DocumentPtr d = all[i] ? all[i]->document() : nullptr;
            if (!d) continue;
            auto r = d->selection()->createRange();
            if (i > 0) {
                s.html += "\r\n";
                s.text += "\r\n";
            }
            s.html += r->htmlText();
            s.text += r->text();
        }
    } catch (const vb::Error&) {
    }
    // Two frames with nothing selected still leave the joining line break, so breaks are removed
    // before the test for emptiness. The document's own selection then replaces both strings
    // instead of being added to them.
    if (vb::Trim(vb::Replace(s.html, "\r\n", "")).empty()) {
        try {
            auto r = doc->selection()->createRange();
            s.html = r->htmlText();
            s.text = r->text();
        } catch (const vb::Error&) {
        }
    }
    return s;
}

// Gives null when there is no active child or its browser raises an error; callers must test for
// it.
web::DocumentPtr ActiveDocument() {
    try {
        if (child::frmChildForm* a = child::ActiveChild()) return a->WebBrowser1.Document();
    } catch (const vb::Error&) {
    }
    return nullptr;
}

// The record's box into the current record: its rich text, or its plain
// text while the program keeps plain text only.
void Store(rtf::RichTextBox& box) {
    // Edit must come before the field is set, and Update after it, or the change is not written.
    // The record set must already stand on the record that belongs to this box.
    Step([&] {
        auto& rs = records::Rst();
        rs->Edit();
        rs->Fields("Text1") = vb::Variant(records::gfNoRichText ? box.Text() : box.TextRTF());
        rs->Update();
    });
}

void Info(std::initializer_list<std::string> lines, const std::string& title = {}) {
    app::Box(app::Lines(lines), app::vbOKOnly + app::vbInformation, title);
}

void DragInsteadBox(bool toTarget) {
    Info({"Couldn't save the selected text. You ", "may be more successful by dragging ",
          toTarget ? "and dropping the selected text to " : "and dropping the selected text on ",
          "the eNotra Drop Target."});
}

}  // namespace

// Counts opening tags only, in either case: "<td>a</td><TD>b</TD>" gives 2, because "</td" does
// not contain "<td".
std::size_t TableCells(const std::string& html) { return CountNoCase(html, "<td"); }

// One format with more than blanks in it is enough. The whole data object is returned, so the
// caller can still read its other formats, such as the source address; an empty object means there
// is no text.
ui::DataObject OtherProgramText() {
    auto holdsText = [](const ui::DataObject& d) {
        for (int format : {ui::vbCFText, ui::vbCFHTML, ui::vbCFRTF})
            if (d.GetFormat(format) && !vb::Trim(d.GetText(format)).empty()) return true;
        return false;
    };
    // What the user copied, and only that: whatever was highlighted last
    // anywhere (a terminal, a box of this program) is no choice of theirs.
    ui::DataObject copied;
    Step([&] { copied = ui::Clipboard().Contents(); });
    return holdsText(copied) ? copied : ui::DataObject();
}

// The lower-case copy serves the test only, and the address is returned in its own case. The
// prefix "http" covers https too; anything else gives an empty string.
std::string SourcePageOf(const ui::DataObject& data) {
    if (!data.GetFormat(ui::vbCFSourceUrl)) return {};
    const std::string page = vb::Trim(data.GetText(ui::vbCFSourceUrl));
    const std::string low = vb::LCase(page);
    return low.rfind("http", 0) == 0 || low.rfind("ftp:", 0) == 0 ? page : std::string();
}

// True only when both questions are answered Yes. The plain form is shown between them so that the
// user judges the result, and showRich undoes it after a No to the second. A No to the first runs
// neither function.
bool AskTableQuestions(const std::function<void()>& showPlain, const std::function<void()>& showRich) {
    if (app::Box(app::Lines({"This document  may contain table ", "data.", "", "Do you want to attempt to format ",
                             "this data as a table ?", "", "Tip:  If  the  document  looks the   ",
                             "way you expected, select  \"No.\""}),
                 app::vbYesNo + app::vbQuestion) != app::vbYes)
        return false;
    Step(showPlain);
    if (app::Box(app::Lines({"Do you want to keep", "the data formatted ", "as a table ?"}),
                 app::vbYesNo + app::vbQuestion) == app::vbYes)
        return true;
    Step(showRich);
    return false;
}

bool CopySelectionOnPage(bool noTablePrompt) {
    // No window of another program is found, so nothing is copied. A drop
    // (no table prompt) carries its own text, which its handler takes: the
    // advice to drag the text would be beside the point there.
    if (noTablePrompt) return false;
    Info({"Couldn't save the selected   ", "text on this Web page. ", "", "Please  save  this  text  by ",
          "dragging  it  to  the  eNotra ", "Drop Target (dizevoz)."},
         std::string(11, ' ') + "Failed To Save Text");
    // Starts as true so that having no active child counts as an empty box, which brings up the
    // second message unless gfAddSelection is set.
    bool empty = true;
    Step([&] {
        if (child::frmChildForm* a = child::ActiveChild()) empty = a->Text1.Text().empty();
    });
    if (empty && !gfAddSelection) DragInsteadBox(false);
    return false;
}

bool CopySelectionOnPage2() {
    Info({"Couldn't acquire selected  ", "text on this Web page."});
    return false;
}

bool IsWebTable() { return false; }

bool IsWebTableWB() {
    const Selection s = SelectionOf(ActiveDocument(), 2);
    return TableCells(s.html) > 0;
}

bool CopySelectionOnPageWB() {
    // The selection is taken first: after AddRec the active child is fetched again and its browser
    // is hidden.
    const Selection sel = SelectionOf(ActiveDocument(), 2);
    Step([] { records::AddRec(""); });
    child::frmChildForm* a = child::ActiveChild();
    if (!a) return false;
    rtf::RichTextBox& box = a->Text1;
    const std::string rich = sel.html.empty() ? std::string() : rtf::RtfFromHtml(sel.html);
    Step([&] {
        a->WebBrowser1.Visible(false);
        box.Visible(true);
        box.TextRTF(rich);
    });
    // Table cells that the selection does not begin with: the user may
    // rather keep the plain text.
    const std::size_t td = vb::LCase(sel.html).find("<td");
    bool stored = false;
    if (td != std::string::npos && td >= 2 && !sel.text.empty() &&
        AskTableQuestions([&] { box.Text(sel.text); }, [] {})) {
        Store(box);
        stored = true;
    }
    // The rich text is set again because the table questions may have left plain text in the box;
    // that is why their showRich is empty here. If the conversion gives no text, the selection's
    // plain text is stored instead.
    if (!stored) {
        Step([&] { box.TextRTF(rich); });
        const std::string& plain = sel.text;
        if (!box.Text().empty()) {
            Store(box);
        } else if (!plain.empty()) {
            Step([&] { box.Text(plain); });
            Store(box);
        }
    }
    if (vb::Trim(box.Text()).empty()) {
        DragInsteadBox(true);
        return false;
    }
    return true;
}

// Signs that markup or code came through instead of prose: an escape such as "%20" or "%3D", five
// or more "<", or script as HasJS finds it. Four "<" alone still pass.
bool SuspectCopy(const std::string& text) {
    const std::string t = vb::LCase(text);
    if (t.find("%3") != std::string::npos || t.find("%2") != std::string::npos) return true;
    if (CountNoCase(text, "<") >= 5) return true;
    return HasJS(text);
}

// Adds no record: the text goes into the active child's box and the current record, so both must
// be in place before the call. A missing page, an error or blank text returns false before
// anything is changed.
bool CopyAllText() {
    ExternalPage* page = ExternalPage::Showing(gUrl);
    if (!page) return false;
    std::string text;
    try {
        if (web::DocumentPtr doc = page->Browser().Document())
            if (auto body = doc->body()) text = body->innerText();
    } catch (const vb::Error&) {
    }
    child::frmChildForm* a = child::ActiveChild();
    if (vb::Trim(text).empty() || !a) return false;
    Step([&] { a->Text1.Text(text); });
    Store(a->Text1);
    return true;
}

bool CopyAllTextWB(const std::string& pageText) {
    std::string location;
    Step([&] {
        if (child::giMDI > 0 && child::giMDI <= child::UBoundMDI() && child::MDI(child::giMDI))
            location = child::MDI(child::giMDI)->WebBrowser1.LocationURL();
    });
    // Checked before AddRecWB, so this way out leaves no new record behind.
    if (location.empty() && pageText.empty()) {
        app::Box(app::Lines({"Couldn't  retrieve the data for ", "this Web page.  Aborting this ", "import. ", "",
                             "Please close and reopen eNotra  ", "and try again."}),
                 app::vbOKOnly + app::vbExclamation, std::string(19, ' ') + "Unknown Error ");
        return false;
    }
    // The whole page as the browser shows it: the body's markup and text,
    // and those of its frames (inline or of a frame set, those inside them
    // too), each after an empty line.
    std::string html, plain;
    // An error part of the way through keeps the body and frames already read, and the import goes
    // on with them.
    try {
        if (web::DocumentPtr doc = ActiveDocument()) {
            if (auto body = doc->body()) {
                html = body->innerHTML();
                plain = body->innerText();
            }
            ForEachFrameDocument(doc, [&](const web::DocumentPtr& frame) {
                if (auto body = frame->body()) {
                    html += "<p>&nbsp;</p>" + body->innerHTML();
                    plain += "\r\n\r\n" + body->innerText();
                }
            });
        }
    } catch (const vb::Error&) {
    }
    Step([] { records::AddRecWB(); });
    child::frmChildForm* a = child::ActiveChild();
    if (!a) return false;
    rtf::RichTextBox& box = a->Text1;
    Step([&] { box.TextRTF(html.empty() ? std::string() : rtf::RtfFromHtml(html)); });
    const std::string copied = box.Text();
    // The caller's page text replaces the converted copy only if that copy looks suspect and the
    // page text is present and free of script. Otherwise a copy that is not empty is kept, suspect
    // or not.
    const bool usePage = SuspectCopy(copied) && !pageText.empty() && !HasJS(pageText);
    if (!usePage) {
        if (!copied.empty()) {
            Store(box);
            return true;
        }
        // The conversion gave no text, so the body's plain text is stored for now. Control then
        // runs on below, where page text from the caller, if there is any, overwrites it.
        if (!plain.empty()) {
            Step([&] { box.Text(plain); });
            Store(box);
        }
    }
    if (pageText.empty()) {
        if (box.Text().empty()) {
            Info({"Couldn't save the text on this page.   ", "", "You  may  be  more  successful  by    ",
                  "dragging and dropping the text on  ", "the eNotra Drop Target."});
            return false;
        }
        return true;
    }
    // Reached when the copy was suspect or empty and the caller supplied page text; this replaces
    // whatever the box holds.
    Step([&] { box.Text(vb::Trim(pageText)); });
    Store(box);
    return true;
}

}  // namespace capture
