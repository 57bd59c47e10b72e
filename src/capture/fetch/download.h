// The capture's downloaders: one resource of a page into its record folder,
// screened by the server's answer before a byte is kept, and a whole page
// (or any address) into a text. Both go through the program's shared
// download session, with the proxy the environment names and the cookies the
// live browser holds for the site.
#pragma once

#include <string>

namespace capture {

// Set by the resource fetchers while the reference they work on is itself a
// full "http" or "ftp:" address: a 404 then flashes "Protected file".
extern bool gbFullUrl;

// The status and content type of a raw header block (the status line's code
// and the first Content-Type header, trimmed); error is 0 unless the block
// could not be read.
struct HeaderInfo {
    int status = 0;
    std::string contentType;
    int error = 0;
};
HeaderInfo GetHeader(const std::string& rawHeaders);

// Downloads `url` into `path` (a file of a record folder) unless the capture
// was cancelled, the address was dealt with already (gsDupes), names a port,
// or the file is there already (a style sheet then takes a free numbered
// name). The answer is screened before anything is kept: error statuses and
// answers whose type does not fit the kind of file asked for are refused
// with a short verdict in the progress window. A name holding ".js" followed
// by something that cannot belong to a name ("jquery.js_v=3") is written as
// the ".js" name. Returns the path written, "" when nothing was.
std::string DLFile_InetOpen(const std::string& url, std::string path, const std::string& reference = {});

// The whole answer of `url` as text (an error page's too); "" when the
// address cannot be read, or at once when `giveUpOnCancel` and the capture
// is cancelled. The proxy the environment names is always honoured. With a
// `limit` (bytes, 0: none), an answer that announces or reaches more stops
// there: "" is returned and `*overLimit` set. `contentType`, when given,
// receives the answer's Content-Type.
std::string OpenUrl(const std::string& url, bool useProxy = false, bool giveUpOnCancel = true,
                    std::size_t limit = 0, bool* overLimit = nullptr, std::string* contentType = nullptr);

}  // namespace capture
