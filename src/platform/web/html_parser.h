// HTML to our document object model, over gumbo.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/dom.h"

namespace web {

// Parses UTF-8 markup into a document at address `url`.
DocumentPtr ParseHtml(std::string_view utf8, std::string url);

// The page's bytes as UTF-8: a byte-order mark, the charset of the
// Content-Type header or of the page's own <meta> decides; undeclared pages
// are UTF-8 when they are valid UTF-8 and code page 1252 otherwise.
std::string DecodeToUtf8(std::string_view bytes, std::string_view contentType = {});

// Markup that is now UTF-8 says so: a charset its meta tags name becomes
// utf-8, and markup that names none gets <meta charset="utf-8"> at the start
// of its head.
std::string DeclareUtf8(std::string html);

}  // namespace web
