// The full address of an image of the page still shown in a browser, found
// by its file name: the fetchers ask when a picture could not be had from
// the reference alone.
#include "app/ref_kinds.h"
#include "capture/common/external_page.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_scan.h"
#include "child/frmchild.h"
#include "mainwin/form1.h"
#include "platform/inet/url.h"
#include "platform/web/dom.h"

namespace capture {

namespace {

// The first image of the document whose file name is `find` (blanks may
// stand for %20); the name must match whole, so logo.gif never picks
// biglogo.gif.
std::string FirstImage(const web::DocumentPtr& doc, const std::string& find) {
    if (!doc || find.empty()) return {};
    for (const web::ElementPtr& img : doc->images()) {
        if (!img) continue;
        const std::string src = img->src();
        const std::string name = TrimSubdir(src);
        if (scan::Same(name, find) || scan::Same(inet::UnescapeUrl(name), find)) return src;
    }
    return {};
}

}  // namespace

std::string GetImageUrl(const std::string& find) {
    ExternalPage* page = ExternalPage::Current();
    if (!page) return {};
    const std::string where = page->LocationURL();
    if (where.empty() || scan::Has(where, "file://")) return {};
    return FirstImage(page->WebBrowser1.Document(), find);
}

std::string FindImageSrcWB(const std::string& find) {
    mainwin::Form1Form* frame = mainwin::Form1.IfLoaded();
    if (!frame) return {};
    auto* child = dynamic_cast<child::frmChildForm*>(frame->ActiveForm());
    if (!child) return {};
    return FirstImage(child->WebBrowser1.Document(), find);
}

}  // namespace capture
