#include "capture/droptarget/drop_images.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "platform/inet/file_address.h"
#include "platform/inet/url_cache.h"

namespace capture {

bool PathInCache(const std::string& path) {
    auto cache = inet::UrlCache::Default();
    return cache && inet::PathWithin(path, cache->Folder().string());
}

void AttachDroppedImage(const std::string& path, bool web) {
    const ImageAttachHooks& attach = ImageAttach();
    const auto& add = web ? attach.AddWebImage : attach.AddDiskImage;
    if (add) {
        add(path);
        return;
    }
    // Without the record images (a build that leaves them out) a dropped
    // picture is refused plainly, and nothing is made.
    app::Box(app::Lines({"Pictures cannot be added to records", "by drag and drop in this version", "of eNotra."}),
             app::vbInformation);
}

}  // namespace capture
