// A text the scanners search and the edits they make in it. The searched
// copy may have escapes decoded (so "%3Cimg" is found as a tag); the edits
// go into the text as it came, by position: only the occurrences a scanner
// examined change, and the whole text is rebuilt once at the end. A page
// (as against a script or a style sheet, which are code throughout) is
// searched in its markup alone: its words are blanks in the searched copy
// and no edit reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/common/markup_spans.h"

namespace capture {

struct Decoding {
    std::string_view find;  // compared without case
    std::string_view with;  // one byte, or as long as `find`
};

// What a scanned text is: code (a script, a sheet, a playlist), all of it
// open to the scanners, or a page, whose markup alone is.
enum class TextKind { Code, Page };

class Rewrite {
public:
    // `text` is what the edits apply to; the searched copy is `text` with
    // the decodings made, left to right, the first that matches winning
    // (in a page: in its markup, with its words blanked).
    explicit Rewrite(std::string text, const std::vector<Decoding>& decodings = {}, TextKind kind = TextKind::Code);

    std::string_view Searched() const { return searched_; }
    const std::string& Original() const { return text_; }

    // Replaces `length` bytes of the searched text at `pos` (their original
    // bytes) by `with`. An edit that overlaps one already made, or that
    // would reach a page's words, is dropped (the first rewrite of a place
    // wins); returns whether it was taken.
    bool Replace(std::size_t pos, std::size_t length, std::string with);
    // Inserts `with` before the searched byte at `pos` (several at one place
    // keep their order).
    void Insert(std::size_t pos, std::string with);
    // What the searched byte at `pos` is in a page (a script's or sheet's
    // bytes are all code: Script).
    SpanKind KindAt(std::size_t pos) const;
    // True when an edit already covers a byte of the span.
    bool Edited(std::size_t pos, std::size_t length) const;
    bool Changed() const { return !edits_.empty() || !inserts_.empty(); }

    // The text with every edit made.
    std::string Result() const;
    // The edits made in another copy of the text (the text rewritten
    // elsewhere): each edit goes where that copy still holds the original
    // bytes with the byte before and after them, in order; the same as
    // Result() for the text itself.
    std::string ApplyTo(std::string_view target) const;
    // Where a searched position lands in Result().
    std::size_t ResultPosition(std::size_t pos) const;

private:
    std::size_t ToOriginal(std::size_t pos) const;

    std::string text_;
    std::string searched_;
    std::optional<MarkupSpans> spans_;  // a page's
    // Each decoded byte that stands for a longer original sequence:
    // (searched offset, original offset, original length).
    struct Anchor {
        std::size_t at, orig, length;
    };
    std::vector<Anchor> anchors_;
    struct Edit {
        std::size_t end;  // exclusive, searched offsets
        std::string with;
    };
    std::map<std::size_t, Edit> edits_;  // by start
    std::vector<std::pair<std::size_t, std::string>> inserts_;
};

}  // namespace capture
