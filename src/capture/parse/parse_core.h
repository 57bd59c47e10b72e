// The part every scanner shares once it has cut one reference out of the
// text it searches: resolving it against the address of the file it stands
// in, fetching it through the seam within the capture's limits, the text
// that replaces it, and the position edits that put that text in place.
// What each scanner tests before and records after stays in the scanner.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "capture/parse/parse_rewrite.h"
#include "capture/parse/parse_seam.h"
#include "capture/parse/parse_text.h"

namespace capture {

// What a reference to the web that nothing could be saved for becomes in
// the copy: an empty data address, which a tag, a style rule or a script may
// hold like any other and which the engine refuses at once, asking neither
// the network nor the disk; a picture shows as missing, as it did on the
// page.
inline constexpr std::string_view kInertReference = "data:";

// True for a reference the browser would ask the network for as it stands
// (an address of the web, or one of the page's scheme: "//host/...").
bool NamesWeb(std::string_view text);

class Scanner {
public:
    // `base` is the absolute address of the text's own file (the page, a
    // sheet, a frame page); empty leaves references as they stand.
    Scanner(Rewrite& rewrite, std::string docNum, std::string base);

    std::string_view Text() const { return rw_.Searched(); }
    Rewrite& Edits() { return rw_; }
    const std::string& DocNum() const { return docNum_; }
    const std::string& Base() const { return base_; }
    // The seam in force now (a dry run puts its own in place).
    ParserSeam& Seam() { return capture::Seam(); }
    bool InComment(std::size_t pos);

    // The absolute address of a reference (as it stands when the base is
    // unknown or the reference has a scheme of its own).
    std::string Resolve(std::string_view reference) const;
    // False for what must never be fetched or rewritten: addresses of other
    // schemes than http, https and ftp (data:, javascript:, mailto:, ...).
    bool Fetchable(std::string_view reference);
    // Fetches the reference (resolved) within the capture's limits, naming
    // its host when it lies on another site; the address is remembered as
    // the source of the saved file.
    FetchResult Fetch(std::string_view reference, bool script = false);
    // The same for a style sheet; `again` when it was saved and scanned
    // before in this record folder and lies there unchanged (nothing was
    // fetched, and it needs no scan).
    FetchResult FetchSheet(std::string_view reference, bool& again);
    // Fetches and puts the local name at the span, or (with `orAddress`)
    // the reference's address when nothing was fetched.
    FetchResult FetchPut(std::size_t pos, std::size_t length, std::string_view reference, bool script = false,
                         bool orAddress = true);
    // The host to name for a reference: its own when it lies on another
    // site than the page, else empty.
    std::string ForeignHost(std::string_view reference);
    // The text for a reference that was not fetched: the bare name of a
    // file of the folder, a reference that names no file of the web as it
    // stands, else kInertReference.
    std::string Unfetched(std::string_view reference);
    // The text for a reference known from earlier: the file-name part when
    // that file lies in the folder, else Unfetched.
    std::string Known(std::string_view reference);
    bool Exists(std::string_view name);
    // The text a reference listed in gsDupes takes: its file name (or the
    // name saved for an extension-less address) when that file lies in the
    // folder, else its address; nothing for script code.
    std::optional<std::string> SavedText(const std::string& reference);

    // Replaces the span by `with` (a local name is written as a reference:
    // its blanks as %20).
    bool Put(std::size_t pos, std::size_t length, std::string_view with);
    bool PutName(std::size_t pos, std::size_t length, std::string_view localName);

    // The handled list of one call: a key (start character and found text,
    // letter case told apart: "Pic.png" and "pic.png" are two files of the
    // web) and the text that replaced it, if any, for the later occurrences.
    bool Handled(std::string_view key, std::optional<std::string>* with = nullptr) const;
    void MarkHandled(std::string_view key, std::optional<std::string> with);
    // A later occurrence of a handled reference gets the same text; True
    // when the key was handled.
    bool Again(std::string_view key, std::size_t pos, std::size_t length);

    // A video file's tag completed once the edits are made (at the
    // reference's searched position).
    void CompleteVideo(const std::string& local, const std::string& attribute, std::size_t pos);
    // The text with every edit and video completion made.
    std::string Result();

private:
    FetchResult FetchAs(std::string_view reference, bool script, bool* sheetAgain);

    Rewrite& rw_;
    std::string docNum_, base_, pageHost_;
    std::string folder_;  // the base's folder, for the plain relative names
    std::optional<CommentIndex> comments_;
    std::unordered_map<std::string, std::optional<std::string>> handled_;
    struct Video {
        std::string local, attribute;
        std::size_t pos;
    };
    std::vector<Video> videos_;
};

// Where a reference that ends at `e` starts, by the bytes after it: after
// the matching quote (a backslash-escaped quote too) or "(" for those; for
// the bytes of `nearest` after the nearest quote, "=" or blank before it;
// for those of `nearestNotFirst` the same, unless that delimiter is the
// text's first byte; with `percent2F` an escaped "/" counts as a
// delimiter; with `angle` a "<" starts after the last ">". npos when none.
struct StartRules {
    std::string_view nearest;
    std::string_view nearestNotFirst;
    bool percent2F = false;
    bool angle = false;
};
std::size_t StartBefore(std::string_view s, std::size_t e, const StartRules& rules);
// A reference that reaches back over a src attribute starts after its "="
// (and up to two blanks), when a name byte stands there before `end`.
std::size_t AfterSrc(std::string_view s, std::size_t start, std::size_t end);

// An address a script builds from the page's protocol
// ('"+window.location.protocol+"//host/...) written as a plain one.
std::string JoinProtocol(std::string text);

// A local name as it stands in a reference: blanks as %20.
std::string AsReference(std::string_view localName);

}  // namespace capture
