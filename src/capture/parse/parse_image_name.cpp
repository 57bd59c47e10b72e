/*
 * Returns the src of the first image in document order whose file name equals the wanted one, as
 * written or with its escapes decoded.
 */
#include "capture/parse/parse_image_name.h"

#include "app/ref_kinds.h"
#include "capture/parse/parse_scan.h"
#include "platform/inet/url.h"

namespace capture {

std::string FirstImageNamed(const web::DocumentPtr& doc, const std::string& find) {
    if (!doc || find.empty()) return {};
    for (const web::ElementPtr& img : doc->images()) {
        if (!img) continue;
        const std::string src = img->src();
        const std::string name = TrimSubdir(src);
        if (scan::Same(name, find) || scan::Same(inet::UnescapeUrl(name), find)) return src;
    }
    return {};
}

}  // namespace capture
