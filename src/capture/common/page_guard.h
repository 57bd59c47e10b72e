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

// `html`, read in `charset`, with that set declared at the head's start
// when it holds letters beyond ASCII and declares no set or another one: a
// copy opened from disk has no server to say how to read it.
std::string DeclareCharset(std::string html, std::string_view charset);

}  // namespace capture
