// libFuzzer target for the page reader that the fetchers ask for a picture
// by its file name: any bytes as a page must decode, parse into the
// document model and be searched for its images by name without a crash, a
// hang or a sanitizer report. What the search gives is always the address of
// one of the page's images, and every image with a file name is found by it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "app/ref_kinds.h"
#include "capture/parse/parse_image_name.h"
#include "platform/web/dom.h"
#include "platform/web/html_parser.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // The first line is the name looked for, the rest the page.
    const std::size_t cut = in.find('\n');
    const std::string find(in.substr(0, cut == std::string_view::npos ? 0 : cut));
    const std::string_view bytes = cut == std::string_view::npos ? in : in.substr(cut + 1);

    const std::string html = web::DecodeToUtf8(bytes, "text/html");
    (void)web::DeclareUtf8(html);
    const web::DocumentPtr doc = web::ParseHtml(html, "http://fuzz.test/dir/page.htm");
    if (!doc) return 0;
    std::set<std::string> sources;
    for (const web::ElementPtr& img : doc->images())
        if (img) sources.insert(img->src());

    const std::string found = capture::FirstImageNamed(doc, find);
    if (!found.empty() && !sources.count(found)) Fail("an address that no image of the page has: " + found);
    for (const std::string& src : sources) {
        const std::string name = TrimSubdir(src);
        if (!name.empty() && capture::FirstImageNamed(doc, name).empty())
            Fail("an image the search does not find by its own name: " + src);
    }
    return 0;
}
