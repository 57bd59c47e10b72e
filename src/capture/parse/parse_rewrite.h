// A text the scanners search and the edits they make in it. The searched
// copy may have escapes decoded (so "%3Cimg" is found as a tag); the edits
// go into the text as it came, by position: only the occurrences a scanner
// examined change, and the whole text is rebuilt once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace capture {

struct Decoding {
    std::string_view find;  // compared without case
    std::string_view with;  // one byte, or as long as `find`
};

class Rewrite {
public:
    // `text` is what the edits apply to; the searched copy is `text` with
    // the decodings made, left to right, the first that matches winning.
    explicit Rewrite(std::string text, const std::vector<Decoding>& decodings = {});

    std::string_view Searched() const { return searched_; }
    const std::string& Original() const { return text_; }

    // Replaces `length` bytes of the searched text at `pos` (their original
    // bytes) by `with`. An edit that overlaps one already made is dropped
    // (the first rewrite of a place wins); returns whether it was taken.
    bool Replace(std::size_t pos, std::size_t length, std::string with);
    // Inserts `with` before the searched byte at `pos` (several at one place
    // keep their order).
    void Insert(std::size_t pos, std::string with);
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
