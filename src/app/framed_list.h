// A capture-wide list of names kept as one text in which every entry stands
// framed by blanks (" a.gif  b.js "), the form every subsystem appends to and
// searches. Beside the text it keeps an index of its entries, so the test
// for " name " stays fast when a page has tens of thousands of references.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace app {

class FramedList {
public:
    FramedList() = default;
    FramedList(std::string text) { Assign(std::move(text)); }
    FramedList& operator=(std::string text) {
        Assign(std::move(text));
        return *this;
    }
    FramedList& operator+=(std::string_view more);

    // Appends " name ".
    void Add(std::string_view name);
    // Removes every `part` from the text, case ignored (as the text's
    // replacement by "" would), updating only the entries that held it: a
    // links run takes its sheets out of a list of thousands at every page.
    void EraseAll(std::string_view part);
    // True when the text holds " name ", letter case told apart: the names
    // are the web's, whose paths tell "Pic.png" from "pic.png".
    bool Has(std::string_view name) const;
    // True when the text holds `part` anywhere, compared without case.
    bool Contains(std::string_view part) const;

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    void clear() { Assign(std::string()); }

private:
    void Assign(std::string text);
    void IndexFrom(std::size_t from);

    std::string text_;
    // Lower-cased entries: the runs of non-blank characters with a blank on
    // both sides.
    std::unordered_set<std::string> entries_;
    // Where indexing resumes: the start of the last run not yet known to be
    // closed by a blank.
    std::size_t indexed_ = 0;
};

}  // namespace app
