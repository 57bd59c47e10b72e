#include "app/framed_list.h"

#include "platform/vb/bytes.h"

namespace app {

namespace {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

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

bool FramedList::Has(std::string_view name) const {
    if (name.empty() || name.find(' ') != std::string_view::npos) {
        std::string framed = " ";
        framed += name;
        framed += ' ';
        return Contains(framed);
    }
    return entries_.count(LowerAscii(name)) > 0;
}

bool FramedList::Contains(std::string_view part) const {
    return vb::bytes::Find(text_, part, 0, vb::vbTextCompare) != vb::bytes::npos;
}

}  // namespace app
