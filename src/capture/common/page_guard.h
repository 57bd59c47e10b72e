// The guard every saved page carries: a content security policy in its own
// head that lets the copy load only local files and in-page data. Whatever
// a kept script builds at run time, and whatever reference could not be
// saved and still names the web, then stays in the copy: opened in this
// program or in any browser, the copy sends nothing to the network.
#pragma once

#include <string>
#include <string_view>

namespace capture {

// The policy's tag.
extern const std::string_view kPageGuard;

// `html` with the guard in its head: after its character-set declaration
// when that comes first (so the declaration stays where a browser looks
// for it), else at the head's start. A page that has it already is left
// as it is.
std::string GuardSavedPage(std::string html);

// `html`, read in `charset`, with that set declared first in its head when
// it declares no set or another one: a copy opened from disk has no server
// to say how to read it. A page of ASCII alone reads the same in any set
// that keeps ASCII as it is, and is left as it is unless it declares one
// that does not (UTF-16, UTF-32, UTF-7).
std::string DeclareCharset(std::string html, std::string_view charset);

// The character set a page was read in: the server's (from `contentType`),
// else the one the page declares, else UTF-8 for valid UTF-8 and code page
// 1252 for anything else.
std::string PageCharset(std::string_view html, std::string_view contentType);

}  // namespace capture
