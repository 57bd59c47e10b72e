/*
 * Stores the active child's text in its record and offers its first visible line as a title, to
 * Quick Save's global or the wizard's box.
 */
#include "capture/text/record_text.h"

#include "app/text.h"
#include "capture/common/page_text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "mainwin/common.h"
#include "platform/ui/basic_controls.h"
#include "platform/vb/encoding.h"
#include "platform/vb/strings.h"

namespace capture {

std::string FirstLineOf(const std::string& t) {
    // The first character that shows (code page codes 33 to 254).
    std::size_t i = 0, n = 0;
    // Steps by whole characters; a reported length of 0 still moves one byte, so the loop ends.
    for (; i < t.size(); i += n ? n : 1) {
        const char32_t cp = vb::CodePointAt(t, i, &n);
        unsigned code = cp;
        if (cp >= 0x80) {
            bool ok = true;
            const unsigned char b = vb::UnicodeToCp1252(cp, &ok);
            code = ok ? b : 63;  // a character the code page lacks reads as "?"
        }
        if (code >= 33 && code <= 254) break;
    }
    if (i >= t.size()) return {};
    const std::size_t end = t.find_first_of("\r\n", i);
    // The cut starts at the beginning of the text, not at i: in "\r\n  Title\r\nBody" i is 4 and
    // end is 9, and the cleaning below leaves "Title".
    std::string l = end == std::string::npos ? vb::Left(t, 70) : t.substr(0, end);
    l = FixHtml(text::RemoveAll(text::Trim(StripCtrlChars(l)), "|"));
    return text::Trim(l);
}

void SaveRecordText() {
    child::frmChildForm* c = child::ActiveChild();
    if (!c) return;
    mainwin::Skip([&] { text::StoreShownText(*c); });
    const std::string l = FirstLineOf(c->Text1.Text());
    // A blank text leaves the earlier line in place.
    if (l.empty()) return;
    if (gfQuickSave) gsFirstTextLine = l;
    else if (ui::TextBox* box = Wizard().txtLineNum) box->Text(l);
}

}  // namespace capture
