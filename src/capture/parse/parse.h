// The page, script, style-sheet, frame-page and playlist scanners: each
// finds the resources its text names, has them fetched into the record
// folder and points the text at the local copies (or at their absolute
// addresses when nothing could be had). The fetchers hand every script and
// frame page they save back to ParseJS and HtmlParseQuick.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace capture {

// The address a page's relative references resolve against: gUrl, or the
// one its <base href> names (resolved against gUrl), as the browser that
// showed it resolved them.
std::string PageBase(const std::string& html);

// The page resource collector: keeps the page as received ("original.htm",
// once per record folder), collects every image, script, style sheet,
// background, roll-over image, movie and playlist the page names, makes
// trackers inert and returns the page rewritten to the local files. The
// address is gUrl; `url` and `unused` are kept for the callers. Cancel
// returns the page as rewritten so far, Skip this link an empty text. It
// sets gsPageCharset, the set the page's references are read in.
std::string HtmlParse3(const std::string& html, const std::string& url, const std::string& docNum, int unused = 0);
// What HtmlParse3 would fetch for the page first, as absolute addresses
// (gUrl is the page's address), fetching and writing nothing: a run over
// several pages fetches them all together beforehand. `contentType` is the
// type the server gave the page.
std::vector<std::string> PageReferences(const std::string& html, const std::string& docNum,
                                        const std::string& contentType);

// The script references of a page text (`scan`) fetched through the script
// fetcher, `target` rewritten at the places found in `scan` (target is scan
// as it came, or a copy of it rewritten elsewhere); never empty when either
// text is not.
std::string GetJS(const std::string& scan, const std::string& target, const std::string& docNum);

// The background="..." images of a page; the same rule for `rewritten`.
std::string GetBackground(const std::string& page, const std::string& rewritten, const std::string& docNum);

// One saved script scanned: what it names is fetched (scripts first, so a
// script named in a script is scanned before this one goes on) and the
// script is returned rewritten. `url` is the script's own address: a name
// the page's folder does not have is looked for beside the script. A text that is an HTML page comes back as
// it came, with `notScript` set; one that reads cookies or carries a
// tracker comes back unscanned.
std::string ParseJS(const std::string& text, const std::string& url, const std::string& docNum,
                    const std::string& tag, const std::string& name, bool& notScript);

// One saved style sheet of the record folder scanned and rewritten in
// place, the sheets it imports with it.
void ParseCss(const std::string& name, const std::string& docNum);

// A saved frame page (or a page sent in place of a script) scanned for the
// files it names; returns the rewritten page.
std::string HtmlParseQuick(const std::string& html, const std::string& docNum, const std::string& name);

// The playlists (".xml") a page names, fetched, and the movies they name.
std::string ParseXml(const std::string& scan, const std::string& out, const std::string& docNum);

// The full address of an image of the page still shown in a browser, by its
// file name: in another program's browser window, or in the active child
// window's own browser; "" when none shows it.
std::string GetImageUrl(const std::string& find);
std::string FindImageSrcWB(const std::string& find);

}  // namespace capture
