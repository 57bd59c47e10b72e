// Highlighting inside a saved page: the text the user selected in the page
// is found in the record's page file and wrapped in a span with a yellow or
// blue background; the file is written back and the page reloaded, so the
// highlight is part of the saved record. Remove Highlight unwraps it.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/boxes.h"
#include "app/globals.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/wp_internal.h"
#include "platform/os/files.h"
#include "platform/vb/encoding.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// Saved pages hold these exact strings, and RemoveHighlightSelection searches for them whole. If a
// style changes here, highlights already written can no longer be removed. The two colour codes
// are repeated in that method and must change together with these.
const std::string kYellow = "<span style=\"background-color: #FFFF00\">";
const std::string kBlue = "<span style=\"background-color: #9EC8F2\">";
const std::string kClose = "</span>";

// Searches, counts and replacements ignore letter case.
std::size_t FindNoCase(const std::string& text, const std::string& part, std::size_t from = 0) {
    // An empty part is never found. Count and ReplaceAllNoCase move on by the length of part, so a
    // match of length zero would keep them in one place forever. The second test keeps the start
    // iterator inside the text.
    if (part.empty() || from > text.size()) return std::string::npos;
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), part.begin(), part.end(),
                          [](char a, char b) {
                              // The casts matter for bytes from 0x80 up, as in UTF-8 text:
                              // std::tolower is undefined for a negative char.
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
    return it == text.end() ? std::string::npos : static_cast<std::size_t>(it - text.begin());
}

bool Has(const std::string& text, const std::string& part) { return FindNoCase(text, part) != std::string::npos; }

// Matches do not overlap, since the search goes on behind each one: "aa" counts twice in "aaaa"
// and once in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t p = FindNoCase(text, part); p != std::string::npos; p = FindNoCase(text, part, p + part.size()))
        ++n;
    return n;
}

std::string ReplaceAllNoCase(const std::string& text, const std::string& part, const std::string& with) {
    std::string out;
    std::size_t last = 0;
    // The search stays on the original text and never enters out, so with may contain part, as it
    // does when a selection is replaced by itself inside a span.
    for (std::size_t p = FindNoCase(text, part); p != std::string::npos; p = FindNoCase(text, part, last)) {
        out.append(text, last, p - last);
        out += with;
        last = p + part.size();
    }
    out.append(text, last, std::string::npos);
    return out;
}

// Unlike the helpers above, this one minds letter case. It goes on behind the inserted text, so
// "&" can become "&amp;" without the new "&" being replaced again. from must not be empty.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

// The selection as the search uses it: no blanks at its ends, its line
// breaks gone.
std::string SearchText(const std::string& selected) { return Replace(vb::Trim(selected), "\r\n", ""); }

// path stays empty until ReadPage has succeeded; RemoveHighlightSelection uses that to tell a
// failed read.
struct PageFile {
    std::string path;
    std::string text;   // the file's bytes
    bool utf8 = true;   // the file's declared (or evident) charset
};

// The record's page file, from the record's own folder and the base name of
// its stored page: never a path typed into the address box.
PageFile ReadPage() {
    PageFile p;
    const std::string docNum = wp::CurrentDocNum();
    vb::Variant root = Rst().Fields("WebRoot").Value();
    if (docNum.empty() || !vb::HasValue(root)) vb::Raise(53);
    std::string base = vb::CStr(root);
    // Either kind of slash may separate the folders, so "a\b/page.htm" gives "page.htm".
    const std::size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const std::string folder = os::CanonicalPath(gsDataPath + "/Web/" + docNum);
    const std::string file = os::CanonicalPath(gsDataPath + "/Web/" + docNum + "/" + base);
    // The slash added to folder is part of the test: without it, a folder ending in /Web/12 would
    // also accept a file under /Web/123.
    if (folder.empty() || file.empty() || file.rfind(folder + "/", 0) != 0) vb::Raise(53);
    p.path = file;
    p.text = vb::ReadFileBytes(file);
    // A declaration beyond the first 4096 bytes counts as none, and the bytes themselves then
    // decide.
    const std::string head = p.text.substr(0, 4096);
    const std::size_t cs = FindNoCase(head, "charset=");
    if (cs != std::string::npos) {
        std::string name = head.substr(cs + 8, 16);
        // Drops an opening quote or blank, because the name is compared at position 0:
        // charset="utf-8" leaves a name beginning with utf-8. If nothing else follows, the name
        // becomes empty and the file is taken as not UTF-8.
        name.erase(0, name.find_first_not_of("\"' "));
        p.utf8 = FindNoCase(name, "utf-8") == 0 || FindNoCase(name, "utf8") == 0;
    } else {
        p.utf8 = vb::IsValidUtf8(p.text);
    }
    return p;
}

// The selection in the file's own characters.
std::string InFileCharset(const PageFile& p, const std::string& s) { return p.utf8 ? s : vb::Utf8ToAnsi(s); }

// Characters the file may write as entities, tried when the text is not
// found as it is.
std::string Substitute(const std::string& file, std::string s) {
    // "&" has to come first. "a < b & c" becomes "a < b &amp; c" and then "a &lt; b &amp; c"; with
    // "&" later in the table, the "&" of "&lt;" would itself be replaced.
    static const std::pair<const char*, const char*> table[] = {
        {"&", "&amp;"},      {"<", "&lt;"},          {">", "&gt;"},           {"\"", "&quot;"},
        {"\xC2\xA9", "&copy;"}, {"\xC2\xAE", "&reg;"}, {"\xE2\x84\xA2", "&trade;"}, {"'", "&apos;"},
        {"\xE2\x80\x9C", "&#0147;"}, {"\xE2\x80\x9D", "&#0148;"}};
    // An entity is used when it occurs anywhere in the file, and then for every such character of
    // the selection.
    for (const auto& [ch, entity] : table)
        if (Has(file, entity)) s = Replace(s, ch, entity);
    return s;
}

// Bare line feeds become CR LF; those that already follow a CR stay.
std::string BareLfToCrLf(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "a\nb\r\nc" becomes "a\r\nb\r\nc". The test for index 0 comes first, so the byte before
        // the text is never read.
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

void Reload(const std::string& path) {
    web::WebBrowser& wb = ui::Need(wp::ActiveBrowser());
    // While the browser is at a web address, a refresh would load that address again and not the
    // file just written, so it is sent to the file.
    if (wb.LocationURL().find("http") != std::string::npos) wb.Navigate(path);
    else wb.Refresh();
}

// The error raised here makes HighlightSelection leave before its Reload.
void WritePage(const PageFile& p, const std::string& text) {
    // A temporary file renamed over the page: a failed write keeps the page.
    if (!os::WriteFileAtomically(p.path, text)) vb::Raise(75);
}

const std::string kM8 = app::Lines({"Couldn't highlight this text. The", "HTML may be too complex.", "",
                                    "There may be duplicates of the ", "text you selected.", "",
                                    "Try a slightly different text", "selection."});

// text is what gets searched for in the file; html is only tested for tags and highlight colours.
struct Selected {
    std::string text, html;
};
Selected ReadSelection() {
    web::DocumentPtr doc = ui::Need(wp::ActiveBrowser()).Document();
    if (!doc) vb::Raise(91);
    auto range = doc->selection()->createRange();
    return {range->text(), range->htmlText()};
}

// Anchors: a start found by the selection's first characters (or a tag
// followed by them), an end by its last characters; the region between is
// highlighted. Empty when nothing is found (the box is already shown).
bool ByAnchors(std::string& file, const std::string& sel, const std::string& html, const std::string& tag) {
    const std::size_t L = vb::Len(sel);
    // Takes n characters from position start, fewer at the end of the selection. Positions are
    // turned into byte offsets first, since sel is cut by bytes.
    auto chars = [&sel](std::size_t start, std::size_t n) {
        const std::size_t b = vb::ByteOffsetOfChar(sel, start);
        const std::size_t e = vb::ByteOffsetOfChar(sel, std::min(start + n, vb::CharCount(sel)));
        return sel.substr(b, e - b);
    };
    std::size_t s = std::string::npos;
    std::string piece;
    // Tries the longest beginning first. With "The quick brown fox jumps" selected and "The quick
    // <b>brown</b> fox jumps" in the file, the pieces fail down to 10 characters, where "The quick
    // " matches.
    for (int n = 20; n >= 5 && s == std::string::npos; --n) {
        piece = chars(0, static_cast<std::size_t>(n));
        // A piece of blanks alone becomes empty here, which FindNoCase never finds.
        piece.erase(0, piece.find_first_not_of(' '));
        s = FindNoCase(file, piece);
    }
    // If the user goes on, the first match in the file is the start.
    if (s != std::string::npos && Count(file, piece) > 1 &&
        app::Box(app::Lines({"The text in this document may", "be too complex to highlight", "your selection.", "",
                             "Do you want to continue ?"}),
                 app::vbYesNo | app::vbQuestion, kTitle) == app::vbNo)
        return false;
    const std::pair<const char*, const char*> tags[] = {{"</b>", "<B>"}, {"</i>", "<i>"}, {"</u>", "<u>"}};
    // Used when a tag breaks up the first characters. The tag is tried before seven characters
    // taken from offsets 0 to 6: for "My title here" stored as "My<b> title here", offset 2 gives
    // "<B> title ", and the region then begins at the tag.
    for (const auto& [end, open] : tags) {
        if (s != std::string::npos || !Has(html, end)) continue;
        for (std::size_t i = 1; i <= 7 && s == std::string::npos; ++i)
            if (i - 1 < L) s = FindNoCase(file, std::string(open) + chars(i - 1, 7));
    }
    if (s == std::string::npos) {
        wp::Inform(kM8);
        return false;
    }
    std::size_t e = std::string::npos;
    std::string b;
    // The same from the other end, searching only from s on. In the example above, the last 10
    // characters are " fox jumps", trimmed to "fox jumps", and match; the region becomes "The
    // quick <b>brown</b> fox jumps".
    for (int n = 20; n >= 5 && e == std::string::npos; --n) {
        const std::size_t from = L > static_cast<std::size_t>(n) ? L - static_cast<std::size_t>(n) : 0;
        b = SearchText(chars(from, static_cast<std::size_t>(n)));
        e = FindNoCase(file, b, s);
    }
    for (const auto& [end, open] : tags) {
        if (e != std::string::npos || !Has(html, end)) continue;
        for (std::size_t i = 1; i <= 7 && e == std::string::npos; ++i) {
            // Keeps the unsigned L - i - 1 from wrapping when the selection is short.
            if (L < i + 1) continue;
            b = chars(L - i - 1, 7);
            e = FindNoCase(file, std::string(open) + b);
        }
    }
    // The tag search starts at the top of the file, so e may lie before s. With s = 100 and ten
    // bytes in b, e = 95 leaves a region of 5 bytes, while e = 80 would make the length below
    // wrap.
    if (e == std::string::npos || e + b.size() < s) {
        wp::Inform(kM8);
        return false;
    }
    const std::string region = file.substr(s, e - s + b.size());
    // The replacement below wraps every match, so a region that occurs twice is refused.
    if (Count(file, region) >= 2) {
        wp::Inform(app::Lines({"The text in this document is", "too complex to highlight", "your selection.", "",
                               "There are duplicate values", "of the text you selected.", "",
                               "Try a longer selection."}));
        return false;
    }
    // Reached when the end match stops exactly at s; Count gives 0 for an empty region, so the
    // test above lets it through.
    if (region.empty()) {
        wp::Inform(app::Lines({"Couldn't highlight this text.", "The HTML may be too complex.", "",
                               "Try a slightly different text", "selection."}));
        return false;
    }
    // region is a copy of the file's own bytes, so its tags and letter case stay as they were
    // inside the span.
    file = ReplaceAllNoCase(file, region, tag + region + kClose);
    return true;
}

}  // namespace

void Form1Form::HighlightSelection(const std::string& colour) {
    if (rtbDropPad.Visible()) {
        wp::Inform(app::Lines({"You are online now. Yellow highlighting", "only works with saved Web pages.", "",
                               "To save this page, click the Drop Target",
                               "(dizevoz) to the right of the Address Bar."}));
        return;
    }
    rtf::RichTextBox* t = wp::ActiveText1();
    if (t && t->Visible()) {
        wp::Inform(app::Lines({"Yellow highlighting only", "works with Web pages."}));
        return;
    }
    // The file is written only after all searching is done, so an error raised before that leaves
    // the page as it was.
    try {
        const Selected selected = ReadSelection();
        if (selected.text.empty()) {
            wp::Inform(app::Lines({"No selected text was found.", "", "Yellow highlighting does not",
                                   "work with frame pages in this", "version of eNotra."}));
            return;
        }
        // Any colour but yellow gives the blue span.
        const std::string& tag = SameText(colour, "yellow") ? kYellow : kBlue;
        PageFile page = ReadPage();
        std::string sel = InFileCharset(page, SearchText(selected.text));
        std::string file = page.text;
        const int count = Count(file, sel);
        // A link whose text repeats its target, as in <a href="page.htm">page.htm</a>, holds the
        // selection twice. Searching with "</a>" attached leaves the one in the attribute alone,
        // where a span would break the tag.
        if (Has(file, sel + "</a>") && count == 2) {
            file = ReplaceAllNoCase(file, sel + "</a>", tag + sel + "</a>" + kClose);
            bool lineEnds = false;
            // Looks for a line feed right after one of these characters, a sign of bare line
            // feeds. In a file with CR LF throughout, each line feed follows a CR, so nothing
            // matches and no conversion is made.
            for (char c : std::string(";>,}etrs \n."))
                if (file.find(std::string(1, c) + "\n") != std::string::npos) lineEnds = true;
            if (lineEnds) file = BareLfToCrLf(file);
        } else if (count >= 2) {
            wp::Inform(app::Lines({"The text in this document is", "too complex to highlight", "your selection.", "",
                                   "There are duplicate values of", "the text you selected.", "",
                                   "Try a longer selection."}));
            return;
        } else {
            if (count == 0) sel = Substitute(file, sel);
            if (Has(file, sel)) file = ReplaceAllNoCase(file, sel, tag + sel + kClose);
            else if (!ByAnchors(file, sel, selected.html, tag)) return;
        }
        WritePage(page, file);
        Skip([this] { Toolbar1.Buttons(vb::Variant(8)).Enabled(false); });
        Reload(page.path);
    } catch (const vb::Error&) {
        wp::Inform(kM8);
    }
}

void Form1Form::RemoveHighlightSelection() {
    rtf::RichTextBox* t = wp::ActiveText1();
    if (t && t->Visible()) {
        wp::Inform(app::Lines({"Yellow highlighting only", "works with Web pages."}));
        return;
    }
    // A failed step shows its error, and the method then goes on. The tests between the steps
    // therefore look for what a failure leaves behind: an empty text or an empty path.
    auto step = [](const std::function<void()>& f) {
        Guard(f, [](const vb::Error& e) {
            wp::Inform(app::Lines({"Error: " + std::to_string(e.Number()), e.Description()}));
        });
    };
    Selected selected;
    step([&] { selected = ReadSelection(); });
    if (selected.text.empty()) {
        wp::Inform("No selected text was found.");
        return;
    }
    PageFile page;
    step([&] { page = ReadPage(); });
    const std::string sel = InFileCharset(page, SearchText(selected.text));
    std::string tag;
    // Yellow is tested first, so a selection holding both colours is treated as yellow.
    if (Has(selected.html, "#FFFF00")) tag = kYellow;
    else if (Has(selected.html, "#9EC8F2")) tag = kBlue;
    else {
        wp::Inform("Couldn't find the highlighted text.");
        return;
    }
    // The selection must cover the whole highlight: with "blue sky" highlighted, selecting "blue"
    // builds a span that is not in the file.
    const std::string span = tag + sel + kClose;
    if (page.path.empty() || !Has(page.text, span)) {
        wp::Inform(app::Lines({"Couldn't find the highlighted", "text. It may be too complex or",
                               "you may not have selected all", "of the highlighted text."}));
        return;
    }
    step([&] { WritePage(page, ReplaceAllNoCase(page.text, span, sel)); });
    step([&] { Reload(page.path); });
}

void Form1Form::YellowHighlight_Click() {
    // The guard is armed after each attempt, also when HighlightSelection returned early with a
    // message.
    Skip([this] { HighlightSelection("yellow"); });
    ArmPageMenuGuard();
}

void Form1Form::BlueHighlight_Click() {
    Skip([this] { HighlightSelection("blue"); });
    ArmPageMenuGuard();
}

void Form1Form::RemoveHighlight_Click() { Skip([this] { RemoveHighlightSelection(); }); }

void Form1Form::ArmPageMenuGuard() {
    // Set outside Skip, so the flag holds even if the timer cannot be started. The interval of
    // 5000 milliseconds is set before the timer is enabled.
    gbPageMenuBlocked = true;
    Skip([] {
        Form1a->Timer19.Interval(5000);
        Form1a->Timer19.Enabled(true);
    });
}

}  // namespace mainwin
