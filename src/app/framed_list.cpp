#include "app/framed_list.h"

#include "platform/vb/bytes.h"

namespace app {

namespace {

// The form an entry is kept and looked up in: as written. The entries are
// addresses and names of the web, whose paths tell letter case apart
// ("Pic.png" and "pic.png" are two files on most servers).
std::string LowerAscii(std::string_view s) { return std::string(s); }

}  // namespace

void FramedList::Assign(std::string text) {
    text_ = std::move(text);
    entries_.clear();
    indexed_ = 0;
    IndexFrom(0);
}

FramedList& FramedList::operator+=(std::string_view more) {
    text_.append(more);
    IndexFrom(indexed_);
    return *this;
}

void FramedList::Add(std::string_view name) {
    // The common case, an entry after a closed one: indexed at once.
    if (!name.empty() && indexed_ == text_.size() && name.find(' ') == std::string_view::npos) {
        text_ += ' ';
        text_.append(name);
        text_ += ' ';
        entries_.insert(LowerAscii(name));
        indexed_ = text_.size();
        return;
    }
    std::string framed;
    framed.reserve(name.size() + 2);
    framed += ' ';
    framed += name;
    framed += ' ';
    *this += framed;
}

void FramedList::IndexFrom(std::size_t from) {
    const std::size_t n = text_.size();
    std::size_t i = from;
    while (i < n) {
        if (text_[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < n && text_[i] != ' ') ++i;
        if (i == n) {  // the run may go on with the next append
            indexed_ = start;
            return;
        }
        if (start > 0) entries_.insert(LowerAscii(std::string_view(text_).substr(start, i - start)));
    }
    indexed_ = n;
}

void FramedList::EraseAll(std::string_view part) {
    if (part.empty()) return;
    using vb::bytes::Find;
    using vb::bytes::npos;
    if (part.find(' ') != std::string_view::npos) {
        // Entries could join or split: indexed afresh.
        Assign(vb::bytes::Replace(text_, part, "", 1, -1, vb::vbTextCompare));
        return;
    }
    std::size_t at = Find(text_, part, 0, vb::vbTextCompare);
    if (at == npos) return;
    const std::size_t n = text_.size();
    std::string out;
    // As much room as the text had: the list goes on growing.
    out.reserve(text_.capacity());
    std::size_t copied = 0, removedBeforeIndexed = 0;
    while (at != npos) {
        // The entry (run of non-blanks) that holds this match, whole: every
        // match in it goes, left to right, as a replacement of the whole
        // text would take them.
        std::size_t start = at, end = at;
        while (start > 0 && text_[start - 1] != ' ') --start;
        while (end < n && text_[end] != ' ') ++end;
        std::string run;
        std::size_t from = start;
        for (std::size_t m = at; m != npos && m + part.size() <= end; m = Find(text_, part, from, vb::vbTextCompare)) {
            run.append(text_, from, m - from);
            from = m + part.size();
        }
        run.append(text_, from, end - from);
        // Only an entry framed on both sides is indexed.
        if (start > 0 && end < n) {
            entries_.erase(LowerAscii(std::string_view(text_).substr(start, end - start)));
            if (!run.empty()) entries_.insert(LowerAscii(run));
        }
        if (start < indexed_) removedBeforeIndexed += (end - start) - run.size();
        out.append(text_, copied, start - copied);
        out += run;
        copied = end;
        at = end < n ? Find(text_, part, end, vb::vbTextCompare) : npos;
    }
    out.append(text_, copied, std::string::npos);
    // The unclosed last entry, if any, starts as much earlier as was taken
    // out before it.
    indexed_ = indexed_ == n ? out.size() : indexed_ - removedBeforeIndexed;
    text_ = std::move(out);
}

bool FramedList::Has(std::string_view name) const {
    if (name.empty() || name.find(' ') != std::string_view::npos) {
        std::string framed = " ";
        framed += name;
        framed += ' ';
        return text_.find(framed) != std::string::npos;
    }
    return entries_.count(LowerAscii(name)) > 0;
}

bool FramedList::Contains(std::string_view part) const {
    return vb::bytes::Find(text_, part, 0, vb::vbTextCompare) != vb::bytes::npos;
}

}  // namespace app
