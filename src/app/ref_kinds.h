// What a piece of text cut out of a page, a script or a style sheet is: its
// file-name part, whether it names a resource the program collects, a web
// page, a picture, or is script code rather than an address; and the small
// clean-ups every scanner and fetcher applies to such text. The capture
// engine decides by these rules which files a saved page keeps, and the
// browser child and the local file explorer ask the same questions, so there
// is one copy of each rule for all of them. Every test ignores case.
#pragma once

#include <string>
#include <string_view>

// The file-name part of an address or path: after the last "/" (or, without
// one, the last "\"), cut before its first "?"; the whole text when that
// part is empty ("/dir/" and "/dir/?q=1" come back whole).
std::string TrimSubdir(std::string_view subdir);
// The file-name part holds one of the collected endings (images, scripts,
// style sheets, fonts, movies, sounds, documents); a name holding ".js"
// counts only when it ends in ".js", and "g.sid" never counts.
bool IsWebResourceFile(std::string_view reference);
// The whole reference (with every "www." removed) holds a page ending such as
// ".htm", ".asp", ".cgi" or ".pl", and not ".htm_".
bool IsHtmlFileName(std::string_view reference);
// The reference is script code (a concatenation, a call, an expression)
// rather than a plain address.
bool HasJS(std::string_view reference);
// The file-name part ends in a picture ending (".gif", ".jpg", ".png", ...)
// once line breaks, NUL characters, a trailing ";" and framing quotes are
// removed.
bool IsImageFile(std::string_view text);

// The text names a share button's script: "button.js" or "buttons.js" as a
// whole file name, not the end of a longer one such as "copybutton.js" (a
// page's own script the copy needs).
bool NamesButtonScript(std::string_view text);
// Each "button.js" so named in `text` made inert by an "X" in front
// ("Xbutton.js").
void InertButtonScripts(std::string& text);

// Blanks at both ends, NUL characters and CR LF pairs removed, then line
// breaks at both ends and one trailing ";".
std::string StripCrLf(std::string_view text);
// One leading and one trailing double quote removed, then one leading and
// one trailing apostrophe.
std::string StripQuotes(std::string_view text);
// One character that may belong to a name: a letter, a digit, "_" or "-".
bool IsAlphaNum(std::string_view ch);

// The canonical form of an absolute address: "%25" first made "%", then the
// escapes of letters, digits and "-._~" decoded (the others keep their
// meaning), "." and ".." segments resolved, blanks encoded as %20, and "/?"
// made "?". Empty when the text is no absolute address.
std::string CanonUrl(std::string_view url);
// A file name without the bracketed copy number a browser cache adds
// (logo[1].gif is logo.gif): every occurrence of the text from the last "["
// to the last "]" removed, unless nothing would be left.
std::string RemoveBrackets(std::string_view name);
