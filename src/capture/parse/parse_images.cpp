// The full address of an image of the page still shown in a browser, found
// by its file name: the fetchers ask when a picture could not be had from
// the reference alone.
#include "capture/common/external_page.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_image_name.h"
#include "capture/parse/parse_scan.h"
#include "child/frmchild.h"
#include "mainwin/form1.h"

namespace capture {

std::string GetImageUrl(const std::string& find) {
    ExternalPage* page = ExternalPage::Current();
    if (!page) return {};
    const std::string where = page->LocationURL();
    if (where.empty() || scan::Has(where, "file://")) return {};
    return FirstImageNamed(page->WebBrowser1.Document(), find);
}

std::string FindImageSrcWB(const std::string& find) {
    mainwin::Form1Form* frame = mainwin::Form1.IfLoaded();
    if (!frame) return {};
    auto* child = dynamic_cast<child::frmChildForm*>(frame->ActiveForm());
    if (!child) return {};
    return FirstImageNamed(child->WebBrowser1.Document(), find);
}

}  // namespace capture
