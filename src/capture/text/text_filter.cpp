/*
 * Cuts the active child's text down to the part between two markers kept in the preferences.
 * ApplyEmailFilter reads the markers, lets EmailFilterCut work out the result from plain strings,
 * and puts it in Text1. Only then does it call StoreShownText, which takes the record's new text
 * from that box.
 */
#include "capture/text/text_filter.h"

#include "capture/text/text_common.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "platform/vb/strings.h"

namespace capture {

std::string EmailFilterCut(const std::string& orig, const std::string& start, const std::string& end) {
    std::string kept = orig;
    if (text::HasValue(start)) {
        const std::size_t iStart = text::Find(orig, start);
        if (iStart != text::npos) {
            std::size_t iDate = text::Find(orig, "Date:");
            if (iDate == text::npos) iDate = text::Find(orig, "Date :");
            // The kept text begins at the marker, or at a date line before it.
            kept = orig.substr(iDate != text::npos && iDate < iStart ? iDate : iStart);
        }
    }
    // The end marker is looked for in the kept text, so one that stands before the kept part does
    // not count.
    if (text::HasValue(end)) {
        // The last occurrence, found forward (the fast search runs that way).
        std::size_t iEnd = text::npos;
        for (std::size_t at = text::Find(kept, end); at != text::npos; at = text::Find(kept, end, at + 1)) iEnd = at;
        if (iEnd != text::npos) kept.resize(iEnd);
    }
    return kept;
}

void ApplyEmailFilter() {
    child::frmChildForm* c = child::ActiveChild();
    if (!c) return;
    std::string start, end;
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue("PrefText12");
        if (!vb::IsNull(v)) start = vb::CStr(v);
    });
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue("PrefText13");
        if (!vb::IsNull(v)) end = vb::CStr(v);
    });
    const std::string orig = c->Text1.Text();
    const std::string kept = EmailFilterCut(orig, start, end);
    // A cut that leaves nothing is dropped, so a filter that matches too much does not empty the
    // record.
    if (kept.empty() || vb::bytes::StrComp(kept, orig, vb::vbTextCompare) == 0) return;
    c->Text1.Text(kept);
    mainwin::Skip([&] { text::StoreShownText(*c); });
}

}  // namespace capture
