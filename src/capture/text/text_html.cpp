#include "capture/text/text_html.h"

#include <algorithm>
#include <unordered_map>

#include "capture/common/page_text.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

// The first `c` at or after `from`, remembered: the callers ask with
// positions that never go back, so the text is read once.
class NextOf {
public:
    NextOf(const std::string& s, char c) : s_(s), c_(c) {}
    std::size_t At(std::size_t from) {
        if (!valid_ || from > at_ || from < asked_) {
            at_ = s_.find(c_, from);
            valid_ = true;
        }
        asked_ = from;
        return at_;
    }

private:
    const std::string& s_;
    char c_;
    std::size_t at_ = 0, asked_ = 0;
    bool valid_ = false;
};

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

}  // namespace

std::vector<text::TextEdit> TagEdits(const std::string& s, bool& decode) {
    decode = true;
    std::vector<text::TextEdit> edits;
    // The tags taken so far go wherever they occur, as one removal of every
    // occurrence would take them; a new tag is taken only while the kept
    // text holds no ">" before it.
    std::unordered_map<std::string, bool> taken;  // tag (lower case) -> leaves a blank
    NextOf gt(s, '>'), lt(s, '<');
    bool stopped = false, keptGt = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '>') {
            keptGt = true;
            continue;
        }
        if (s[i] != '<') continue;
        std::size_t z = gt.At(i + 1);
        if (z == std::string::npos) {
            stopped = true;
            continue;
        }
        if (lt.At(i + 1) < z) {
            // A nested "<": the tag reaches to the next ">" but one.
            const std::size_t z2 = z + 1 < s.size() ? gt.At(z + 1) : std::string::npos;
            if (z2 == std::string::npos) {
                if (!stopped) decode = false;
                stopped = true;
                continue;
            }
            z = z2;
        }
        const std::string key = LowerAscii(std::string_view(s).substr(i, z - i + 1));
        auto it = taken.find(key);
        if (it == taken.end()) {
            if (stopped || keptGt) {
                stopped = true;
                continue;
            }
            it = taken.emplace(key, key.compare(0, 3, "<a ") == 0).first;
        }
        edits.push_back({i, z - i + 1, it->second ? " " : ""});
        i = z;
    }
    return edits;
}

std::string RemTags(const std::string& o) {
    if (o.empty()) return o;
    bool decode = true;
    const std::vector<text::TextEdit> edits = TagEdits(o, decode);
    std::string s = text::ApplyEdits(o, edits);
    if (!decode) return s.empty() ? o : s;
    s = FixHtml(std::move(s));
    if (text::IsBlank(s)) {
        ui::Beep();
        return o;
    }
    return s;
}

namespace {

// The changes that bring a text to what RemTags makes of it, made inside
// its rich text: the tags, then the character references and mis-decoded
// characters, each where it stands.
bool StripTagsInPlace(rtf::RichTextBox& box) {
    const std::string plain = box.Text();
    bool decode = true;
    std::vector<text::TextEdit> edits = TagEdits(plain, decode);
    const std::string stripped = RemTags(plain);
    if (stripped == plain || text::IsBlank(stripped)) return false;
    text::EditRichText(box, plain, edits);
    if (!decode) return true;
    // References ("&amp;") and runs of characters beyond ASCII, each
    // decoded where it stands.
    const std::string now = box.Text();
    std::vector<text::TextEdit> fixes;
    for (std::size_t i = 0; i < now.size();) {
        std::size_t end = i;
        if (now[i] == '&') {
            end = now.find(';', i);
            if (end == std::string::npos || end - i > 10) end = i;
            else ++end;
        } else if (static_cast<unsigned char>(now[i]) >= 0x80) {
            end = i;
            while (end < now.size() && static_cast<unsigned char>(now[end]) >= 0x80) ++end;
        }
        if (end == i) {
            ++i;
            continue;
        }
        const std::string span = now.substr(i, end - i);
        std::string fixed = FixHtml(span);
        if (fixed != span) fixes.push_back({i, end - i, std::move(fixed)});
        i = end;
    }
    text::EditRichText(box, now, fixes);
    return true;
}

}  // namespace

void RemHtml() {
    child::frmChildForm* c = child::ActiveChild();
    if (!c) return;
    const std::string t = c->Text1.Text();
    if (std::count(t.begin(), t.end(), '<') < 3 || std::count(t.begin(), t.end(), '>') < 3) return;
    const int first = ui::MsgBox(
        "This  document may contain  HTML.\r\rDo you want to remove the HTML ?  \r\rTip:  If  the  document  looks  the\r"
        "way you expected, select \"No.\"",
        ui::vbYesNo | ui::vbQuestion);
    if (first != ui::vbYes) return;
    const std::string original = c->Text1.TextRTF();
    bool changed = false;
    mainwin::Skip([&] { changed = StripTagsInPlace(c->Text1); });
    if (!changed) return;
    mainwin::Skip([&] { text::StoreShownText(*c); });
    if (ui::MsgBox("Do you want to keep this document\rwithout the HTML ?", ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
        return;
    mainwin::Skip([&] { c->Text1.TextRTF(original); });
    mainwin::Skip([&] { text::StoreShownText(*c); });
}

}  // namespace capture
