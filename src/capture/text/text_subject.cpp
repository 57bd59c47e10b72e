/*
 * Finds the subject of a text by searching for a few labels and taking what stands on the label's
 * line, or on a line below when that is blank. SubjectOf works on a given text: it cuts the value
 * out by 1-based positions, cleans it, cuts off what trails it and refuses one that holds "View
 * All" or fails HasJS. GetSubject feeds it the hidden plain-text box and delivers only after a
 * true return. HasSubjectLines is a separate test on the active record window.
 */
#include "capture/text/text_subject.h"

#include "app/ref_kinds.h"
#include "app/text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "mainwin/common.h"
#include "mainwin/form1a.h"
#include "platform/ui/basic_controls.h"

namespace capture {

namespace {

using text::Has;
using text::Trim;

// Tried in this order, not by place in the text: with "title:" on line one and "subject:" on line
// two, the subject is taken.
const char* const kPatterns[] = {"subject:", "thread:", "title:", "topic:", "subj:", "subject :"};

// Every "re:" goes once the value opens with one.
std::string ReplyRule(std::string v) {
    if (text::StartsWith(v, "re:")) v = Trim(text::RemoveAll(v, "re:"));
    return v;
}
std::string CleanA(const std::string& v) { return ReplyRule(StripCtrlChars(text::RemoveAll(Trim(v), "|"))); }
// The bars go before the trim here, so in "| re: Hi" the "re:" comes to the front and ReplyRule
// sees it; CleanA trims first and leaves the blank behind the bar.
std::string CleanB(const std::string& v) { return ReplyRule(StripCtrlChars(Trim(text::RemoveAll(v, "|")))); }

// What stands before the first `marker`, or all of it.
std::string CutBefore(const std::string& v, const char* marker) {
    const std::size_t at = text::Find(v, marker);
    return at == text::npos ? v : v.substr(0, at);
}
std::string CutTail(std::string v) {
    v = text::RemoveAll(v, "bottom of form 1");
    return CutBefore(CutBefore(v, "date:"), "Newsgroups:");
}

// Positions are 1-based as the rules count them. The last character before
// the first line end at or after `from`; -1 when none follows.
long LineEndBefore(const std::string& b, long from) {
    if (from < 1) from = 1;
    const std::size_t at = b.find("\r\n", static_cast<std::size_t>(from - 1));
    // The 0-based index of the "\r" is also the 1-based number of the character before it: for
    // "ab\r\n" both are 2.
    return at == std::string::npos ? -1 : static_cast<long>(at);
}
// Characters first..last, 1-based and inclusive.
std::string Chars(const std::string& b, long first, long last) {
    if (first < 1 || last < first || first > static_cast<long>(b.size())) return {};
    return b.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

}  // namespace

bool HasSubjectLines() {
    child::frmChildForm* a = child::ActiveChild();
    if (!a) return false;
    const std::string plain = a->Text1.Text();
    bool any = false;
    for (const char* p : kPatterns) any = any || Has(plain, p);
    if (!any) return false;
    const std::string rich = a->Text1.TextRTF();
    return !Has(rich, "<h") && !Has(rich, "<!") && !Has(rich, "<t");
}

bool SubjectOf(const std::string& b, std::string& out) {
    if (!Has(b, "subject") && Has(b, "Hot Topic:")) return false;
    long s = 0;
    for (const char* p : kPatterns) {
        const std::size_t at = text::Find(b, p);
        if (at == text::npos) continue;
        s = static_cast<long>(at) + 1 + static_cast<long>(std::char_traits<char>::length(p));
        break;
    }
    if (s == 0) return false;
    // Searching from s + 2 steps over a line end right behind the label: in "subject:\r\nHi\r\n" s
    // is 9 and e is 12, so the piece cut holds the break and "Hi".
    long e = LineEndBefore(b, s + 2);
    std::string v;
    bool delivered = false;
    if (e - s >= 1) v = CleanA(Chars(b, s, e));
    if (!Trim(v).empty()) {
        v = Trim(CutTail(v));
        if (Has(v, "View All") || HasJS(v)) return false;
        out = v;
        delivered = true;
    } else {
        // The line end takes e + 1 and e + 2, so the next line starts at e + 3.
        long n = LineEndBefore(b, e + 3);
        if (e <= 0 || n <= e) return false;
        v = CleanB(Chars(b, e, n));
        if (Trim(v).empty()) {
            n = LineEndBefore(b, n + 3);
            if (n > e) v = CleanB(Chars(b, e, n));
        }
        if (!v.empty()) {
            v = CutTail(v);
            if (text::HasValue(Trim(v))) {
                v = Trim(v);
                if (Has(v, "View All") || HasJS(v)) return false;
                out = v;
                delivered = true;
            }
        }
    }
    if (Trim(v).empty()) {
        // A later subject line.
        const std::size_t later = text::Find(b, "subject:", e > 0 ? static_cast<std::size_t>(e - 1) : 0);
        if (later != text::npos) {
            s = static_cast<long>(later) + 1 + 8;
            e = LineEndBefore(b, s + 2);
            v = CleanA(Chars(b, s, e));
        }
    }
    if (Trim(v).empty()) return delivered;
    if (HasJS(v)) return delivered;
    out = v;
    return true;
}

void GetSubject() {
    std::string b;
    mainwin::Skip([&] {
        // With the form not loaded b stays empty, no label is found and the destination keeps its
        // value.
        if (auto* f = mainwin::Form1a.IfLoaded()) b = f->txtPlain.Text();
    });
    std::string v;
    if (!SubjectOf(b, v)) return;
    if (gfQuickSave) gsSubjectLine = v;
    else if (ui::TextBox* box = Wizard().txtSubject) box->Text(v);
}

}  // namespace capture
