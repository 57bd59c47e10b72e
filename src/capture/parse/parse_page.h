// Inside the page resource collector: its phases share the searched page,
// the edits and the roll-over list. Each phase returns False when the
// import was cancelled, and the collector then returns what it has.
#pragma once

#include <string>
#include <string_view>

#include "capture/parse/parse_core.h"
#include "capture/parse/parse_rewrite.h"

namespace capture {

// Phases that also stand on their own (GetBackground, GetJS, ParseXml).
void PageBackgrounds(Scanner& sc);
void FindScripts(Scanner& sc);
void PagePlaylists(Scanner& sc);

class PageCollector {
public:
    PageCollector(const std::string& html, const std::string& docNum);
    std::string Run();

private:
    enum class Stop { None, Cancel, SkipLink };

    // Logged as 6000: every src="..." of the page, and the attributes that name
    // pictures the same way (srcset candidates, poster, an SVG image's href).
    Stop SrcPass();
    Stop ExtraAttributes();
    void SrcsetValue(std::size_t valueStart, std::string_view value);
    // One picture named by an attribute that is no src (srcset, poster, href).
    void AttributeReference(std::size_t pos, std::string_view found);
    // The known-name and fetch paths of one src reference.
    void KnownPath(std::size_t pos, std::string_view found, std::string w);
    Stop FetchPath(std::size_t pos, std::string_view found, const std::string& w, const std::string& key);

    // Scripts, preloads and roll-overs (logged as 6010 to 6070).
    void Scripts();
    void PreloadCall();
    void MouseOver();
    void MouseOut();
    void MouseOutVariable(std::size_t match);
    void MsfpPreload();
    void InlineUrls();
    // Style sheets, logged as 6070 to 6130 (the sheets collected, each scanned with the
    // sheets it names).
    void LinkedSheets();
    Stop Imports();
    Stop SheetMembers();
    Stop SheetInSheet(const std::string& name);
    // Flash objects (logged as 6140) and the end phase.
    void Flash();
    std::string Finish();

    std::string Cancel();
    // The page's own saved-name rewrite of a reference met before.
    void SavedName(std::size_t pos, std::size_t len, const std::string& ref);
    std::size_t Locate(std::size_t from, std::size_t to, std::string_view ref) const;

    std::string doc_;
    Rewrite rw_;
    Scanner sc_;
    std::string_view s_;
    std::string rollover_;  // blank-framed references of the roll-over phases
};

}  // namespace capture
