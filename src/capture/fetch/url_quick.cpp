/*
 * Chooses the text for a reference that was not fetched: unusable or folder-like references go
 * back untouched, then a file already saved is looked for by address and by name, and failing that
 * an absolute address is given.
 */
#include "capture/fetch/url_quick.h"

#include "app/capture_state.h"
#include "app/files.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "capture/common/leaf_name.h"

namespace capture {

using nocase::Begins;
using nocase::Ends;
using nocase::Same;

std::string BuildUrlQuick(std::string_view sDocNum, std::string_view sUrl, bool bNoLocalCheck) {
    std::string ref(sUrl);
    if (ref.empty()) return {};
    if (Same(ref, "http") || Same(ref, "http:") || Same(ref, "http://") || Ends(ref, "/") || HasJS(ref) ||
        nocase::Count(ref, '#') >= 2 || Same(ref, "null;") || Same(ref, "about:blank"))
        return ref;
    std::string working = IsHtmlFileName(ref) ? ConvertToHtmlFileName(ref) : ref;
    bool absolute = Begins(ref, "http") || Begins(ref, "ftp:");
    std::string address = absolute ? ref : ResolveUrl(gUrl, ref);

    if (!bNoLocalCheck) {
        // The file this very address was saved under, else a file of its
        // name that no other address of the capture holds.
        std::string known = NameOfAddress(sDocNum, address);
        if (!known.empty() && FileExist(RecordPath(sDocNum, known))) return known;
        std::string name = LeafName(TrimSubdir(working));
        // Two addresses can share a leaf name, as "a/logo.gif" and "b/logo.gif" do. If the first
        // holds logo.gif, the second must not be pointed at that picture and gets its address
        // instead.
        std::string holder = AddressOfName(sDocNum, name);
        if ((holder.empty() || holder == address) && FileExist(RecordPath(sDocNum, name))) return name;
    }
    if (absolute || address.empty()) return ref;
    return address;
}

}  // namespace capture
