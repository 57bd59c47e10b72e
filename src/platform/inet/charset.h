// Character sets of pages: which one a page or its server declares, text in
// it as UTF-8, and a reference of the page as a browser sends it.
#pragma once

#include <string>
#include <string_view>

namespace inet {

// The set named after "charset=" in `text` (a Content-Type value, a meta
// tag), lower case; "" when none.
std::string CharsetParam(std::string_view text);

// The set a page declares in a <meta> within its first 1024 bytes (by
// charset= or by http-equiv), lower case; "" when none.
std::string DeclaredCharset(std::string_view page);

// Whether `charset` reads as UTF-8 ("utf-8", "utf8").
bool IsUtf8Charset(std::string_view charset);

// `bytes` in `charset` as UTF-8. Code page 1252 and its kin are read by
// their own table; any other set the system knows by its converter; an
// unknown set reads as code page 1252, the Western default, unless the
// bytes are valid UTF-8.
std::string DecodeCharset(std::string_view bytes, std::string_view charset);

// A reference written in a page of `charset`, as a browser sends it: its
// path and fragment in UTF-8, its query in the page's own set, each byte
// beyond ASCII escaped. A reference of ASCII only is given back as it is.
std::string ReferenceAsSent(std::string_view reference, std::string_view charset);

}  // namespace inet
