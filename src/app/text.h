// Small text and value helpers that nearly every subsystem calls by name.
#pragma once

#include <string>
#include <string_view>

// True when `text` contains `part`, compared without regard to ASCII case.
bool InStrText(std::string_view text, std::string_view part);
// ASCII lower case.
std::string LowerAscii(std::string_view text);

// Makes a text fit for a one-line field: CR LF becomes a blank, and the
// characters 0 to 10 and 13 are removed; 11, 12 and 14 to 31 stay.
std::string StripCtrlChars(const std::string& text);
// Every character that is not a blank, a digit or an ASCII letter becomes a
// blank; the result is trimmed.
std::string StripLowAscii(const std::string& text);
// True when the address leads to a PDF document: ".pdf" outside its host
// name, or the capture under way names a PDF (gUrl holds ":pdf").
bool IsPdfUrl(const std::string& url);

namespace app {

// The parts of an address the program accepts from outside: scheme (lower
// case), host (lower case) and the rest (path, query, fragment).
struct ParsedUrl {
    std::string scheme, user, host, port, path, query, fragment;
};
// Parses "scheme://[user[:password]@]host[:port][/path][?query][#fragment]".
// False when the text is not of that form or its host is empty.
bool ParseUrl(std::string_view text, ParsedUrl& out);
// True when the text is an http, https or ftp address with a host name.
bool IsWebAddress(std::string_view text);
// The address the program's own browser opens for a text that a user or a
// page hands it (a record's source, a typed address, a link): the text
// without blanks at either end when it is a web address as IsWebAddress
// takes it, with no blank or control character inside; a "feed:" address as
// the http (or https) address of the feed it names. Empty for anything else,
// so an empty answer is "not a web address the program opens".
std::string WebAddressToOpen(std::string_view text);
// The address without its user name, password, query and fragment, as it may
// be written into a log that leaves the machine; empty when it is no address.
std::string AddressForLog(std::string_view text);
// `text` with each address in it ("scheme://...") as AddressForLog writes it;
// one that is no web address (a file address) without its query and
// fragment.
std::string AddressesForLog(std::string_view text);

}  // namespace app

// True when a window of that name is loaded now (case ignored); never loads
// one.
bool IsFormLoaded(const std::string& name);

// Switches the tooltips of the tree view with that window handle: on for
// exactly "on", off for any other text.
void SetTreeTipStyle(long hWnd, const std::string& onOff);
