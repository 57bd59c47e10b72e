// The text that stands in a saved page in place of a reference that was not
// fetched: the bare name of a file already saved beside the page, or an
// absolute address that still works from the offline copy.
#pragma once

#include <string>
#include <string_view>

namespace capture {

// `sDocNum` names the record folder; `sUrl` is the reference as found in the
// page at gUrl. Script code, "about:blank", folder references and the like
// come back unchanged; with `bNoLocalCheck` the record folder is not looked
// at. A relative reference is resolved as the browser resolves it, against
// the page's own folder.
std::string BuildUrlQuick(std::string_view sDocNum, std::string_view sUrl, bool bNoLocalCheck = false);

}  // namespace capture
