#include "capture/text/text_common.h"

#include "child/frmchild.h"
#include "child/manager.h"

namespace capture::text {

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view with) {
    if (find.empty()) return std::string(s);
    std::size_t at = Find(s, find);
    if (at == npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    for (; at != npos; at = Find(s, find, from)) {
        out.append(s.substr(from, at - from)).append(with);
        from = at + find.size();
    }
    out.append(s.substr(from));
    return out;
}

std::string Trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

std::string ActiveText() {
    child::frmChildForm* a = child::ActiveChild();
    return a ? a->Text1.Text() : std::string();
}

}  // namespace capture::text

#include "platform/rtf/document.h"
#include "platform/rtf/rich_text_box.h"
#include "db/recstore.h"
#include "platform/vb/strings.h"

namespace capture::text {

bool EditRichText(rtf::RichTextBox& box, const std::string& plain, const std::vector<TextEdit>& edits) {
    if (edits.empty()) return false;
    // Document positions: characters, a line end (CR LF in Text) being one.
    std::vector<std::pair<int, int>> spans;  // start and length in the document
    spans.reserve(edits.size());
    int pos = 0;
    std::size_t b = 0;
    auto advance = [&](std::size_t to) {
        while (b < to) {
            const unsigned char c = static_cast<unsigned char>(plain[b]);
            if (c == '\r' && b + 1 < plain.size() && plain[b + 1] == '\n') {
                b += 2;
            } else {
                ++b;
                while (b < plain.size() && (static_cast<unsigned char>(plain[b]) & 0xC0) == 0x80) ++b;
            }
            ++pos;
        }
    };
    for (const TextEdit& e : edits) {
        advance(e.at);
        const int start = pos;
        advance(e.at + e.length);
        spans.emplace_back(start, pos - start);
    }
    rtf::Document doc;
    doc.SetRtf(box.TextRTF());
    for (std::size_t i = edits.size(); i-- > 0;) doc.ReplaceText(spans[i].first, spans[i].second, edits[i].with);
    box.TextRTF(doc.Rtf());
    return true;
}

std::string ApplyEdits(const std::string& text, const std::vector<TextEdit>& edits) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (const TextEdit& e : edits) {
        out.append(text, from, e.at - from).append(e.with);
        from = e.at + e.length;
    }
    return out.append(text, from, std::string::npos);
}

}  // namespace capture::text

namespace capture::text {

void StoreShownText(child::frmChildForm& c) {
    auto& rs = records::Rst();
    if (!rs || rs->EOF_() || rs->BOF()) return;
    const std::string shown = vb::ToText(c.Text1.Tag());
    const vb::Variant doc = rs->Value("DocNum");
    if (!shown.empty() && shown != "online" && shown != vb::CStr(doc)) return;
    std::string text = records::gfNoRichText ? c.Text1.Text() : c.Text1.TextRTF();
    // The capture that made the record has mostly stored this very text
    // already: writing it again would change nothing and cost a commit to
    // disk. The stored value is read from the file, not from the
    // recordset's copy of the row, which may be older.
    if (records::Db()) {
        auto stored = records::Db()->OpenRecordset("SELECT Text1 FROM Imports WHERE DocNum = ?", dao::dbOpenSnapshot, {doc});
        if (!stored->EOF_()) {
            const vb::Variant v = stored->Value("Text1");
            if (v.IsString() && *v.StringPtr() == text) return;
        }
    }
    rs->Edit();
    rs->Fields("Text1") = vb::Variant(std::move(text));
    rs->Update();
}

}  // namespace capture::text
