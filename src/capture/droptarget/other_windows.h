// The address of the page shown in another program. The program reads no
// other program's windows, address bar or controls, asks nothing by DDE and
// sends no keystrokes: the searches that would read them find nothing and
// leave gUrl as it was. What is left is what the user hands over: an
// address copied to the clipboard, or the page a browser names beside the
// text selected or copied on it (GetUnknownUrl), read and left there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace capture {

// The searches of other programs' windows: gUrl (and gUrlCheck, gfPdfUrl)
// unchanged, since none of those windows can be read.
void GetUrl();
void FindUrlInWindows();
std::string GetWindowUrl(std::int64_t hwnd);
std::string GetControlText(std::int64_t hwnd);

// The getters by browser: the DDE requests never get a reply, and
// the address-bar copy through the clipboard is never made (the clipboard is
// the user's). Each then does what the browser's silence leads to: GetNetscape,
// GetOpera and GetMozilla fall back on GetUrl, GetAvant on FindUrlInWindows,
// GetNonIE keeps an address already found in gUrlCheck.
void GetFF();
void GetFF2();
void GetNetscape();
void GetOpera();
void GetMozilla();
void GetAvant();
void GetNonIE();

// An address the user copied: the clipboard's text, when it is one web
// address (http, https or ftp with a host, on one line, no longer than an
// address can be), goes into gUrl; else the page a browser names beside the
// text copied on it, or else beside the text selected there now (the
// primary selection). The clipboard is
// read only, never changed; anything else on it (words, another scheme, a
// local file, a long text) leaves gUrl as it was.
void GetUnknownUrl();

// The address a text names, by the rule GetUnknownUrl applies: the text with
// blanks around it removed, when that is one http, https or ftp address with
// a host; nothing otherwise.
std::optional<std::string> WebAddressIn(const std::string& text);

// The longest text taken as an address.
inline constexpr std::size_t kMaxAddressLength = 2083;

}  // namespace capture
