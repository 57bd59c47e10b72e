#include "platform/dao/like.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace dao {

namespace {

// Next code point of UTF-8 text at i; a byte that starts no valid sequence is
// taken as a character of its own (its byte value).
char32_t Next(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    std::size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return c;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

// Simple case folding: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t Fold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x178) return 0xFF;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

struct Range {
    char32_t lo, hi;
};

struct Element {
    enum Kind { Literal, Any, Digit, Set, Star } kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<Range> ranges;

    static Element Of(Kind k, char32_t c = 0) {
        Element e;
        e.kind = k;
        e.ch = c;
        return e;
    }

    bool Accepts(char32_t c) const {
        switch (kind) {
            case Literal: return c == ch;
            case Any: return true;
            case Digit: return c >= '0' && c <= '9';
            case Set: {
                bool in = false;
                for (const auto& r : ranges)
                    if (c >= r.lo && c <= r.hi) {
                        in = true;
                        break;
                    }
                return in != negated;
            }
            case Star: return true;
        }
        return false;
    }
};

// Finds the next place where an ASCII character `want` (folded) stands in
// either case. No other character folds to an ASCII one, and an ASCII byte
// never sits inside a longer sequence, so nothing in between can match. The
// positions found for each case are kept, so a text is scanned once per case.
class CandidateFinder {
public:
    CandidateFinder(std::string_view text, char32_t want) : text_(text), want_(want) {}
    std::size_t Next(std::size_t from) {
        lower_ = Find(lower_, from, static_cast<int>(want_));
        if (want_ >= 'a' && want_ <= 'z') {
            upper_ = Find(upper_, from, static_cast<int>(want_ - 32));
            return std::min(lower_, upper_);
        }
        return lower_;
    }

private:
    std::size_t Find(std::size_t cached, std::size_t from, int c) const {
        if (cached != kUnknown && cached >= from) return cached;
        if (from >= text_.size()) return text_.size();
        const void* p = std::memchr(text_.data() + from, c, text_.size() - from);
        return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text_.data()) : text_.size();
    }
    static constexpr std::size_t kUnknown = SIZE_MAX;
    std::string_view text_;
    char32_t want_;
    std::size_t lower_ = kUnknown, upper_ = kUnknown;
};

}  // namespace

struct LikePattern::Impl {
    std::vector<Element> elems;
    // "*text*" with an ASCII text (the plain phrase search): the folded text.
    std::optional<std::string> contains;
};

namespace {

std::optional<std::string> PlainContains(const std::vector<Element>& el) {
    if (el.size() < 3 || el.front().kind != Element::Star || el.back().kind != Element::Star) return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < el.size(); ++i) {
        if (el[i].kind != Element::Literal || el[i].ch >= 0x80) return std::nullopt;
        out += static_cast<char>(el[i].ch);
    }
    return out;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

int CompareFolded(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = Fold(Next(a, i)), y = Fold(Next(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

LikePattern::LikePattern(std::string_view p) : impl_(std::make_unique<Impl>()) {
    auto& out = impl_->elems;
    std::size_t i = 0;
    while (i < p.size()) {
        const char32_t c = Next(p, i);
        if (c == '*') {
            if (out.empty() || out.back().kind != Element::Star) out.push_back(Element::Of(Element::Star));
        } else if (c == '?') {
            out.push_back(Element::Of(Element::Any));
        } else if (c == '#') {
            out.push_back(Element::Of(Element::Digit));
        } else if (c == '[') {
            // Find the closing bracket; without one "[" is literal.
            std::size_t close = p.find(']', i);
            if (close == std::string_view::npos) {
                out.push_back(Element::Of(Element::Literal, '['));
                continue;
            }
            Element e = Element::Of(Element::Set);
            std::string_view body = p.substr(i, close - i);
            std::size_t j = 0;
            if (!body.empty() && body[0] == '!') {
                e.negated = true;
                j = 1;
            }
            while (j < body.size()) {
                char32_t lo = Fold(Next(body, j));
                char32_t hi = lo;
                if (j + 1 < body.size() && body[j] == '-') {
                    ++j;
                    hi = Fold(Next(body, j));
                }
                if (hi < lo) std::swap(lo, hi);
                e.ranges.push_back({lo, hi});
            }
            out.push_back(std::move(e));
            i = close + 1;
        } else {
            out.push_back(Element::Of(Element::Literal, Fold(c)));
        }
    }
    impl_->contains = PlainContains(out);
}

LikePattern::~LikePattern() = default;
LikePattern::LikePattern(LikePattern&&) noexcept = default;
LikePattern& LikePattern::operator=(LikePattern&&) noexcept = default;

bool LikePattern::Matches(std::string_view text) const {
    if (const auto& needle = impl_->contains) {
        CandidateFinder finder(text, static_cast<unsigned char>((*needle)[0]));
        for (std::size_t at = finder.Next(0); at + needle->size() <= text.size(); at = finder.Next(at + 1)) {
            std::size_t k = 1;
            while (k < needle->size() && FoldAscii(text[at + k]) == (*needle)[k]) ++k;
            if (k == needle->size()) return true;
        }
        return false;
    }
    const auto& el = impl_->elems;
    std::size_t ti = 0, pi = 0;
    // Backtracking point: the element after the last star and the text position
    // it was tried at.
    std::size_t starP = SIZE_MAX, starT = 0;
    std::optional<CandidateFinder> finder;
    std::size_t finderFor = SIZE_MAX;
    while (true) {
        if (pi < el.size() && el[pi].kind == Element::Star) {
            starP = ++pi;
            starT = ti;
            if (pi == el.size()) return true;  // a trailing star takes the rest
            continue;
        }
        if (ti < text.size()) {
            if (pi < el.size()) {
                std::size_t next = ti;
                const char32_t c = Fold(Next(text, next));
                if (el[pi].Accepts(c)) {
                    ti = next;
                    ++pi;
                    continue;
                }
            }
        } else if (pi == el.size()) {
            return true;
        }
        // Mismatch: let the last star take one more character.
        if (starP == SIZE_MAX || starT >= text.size()) return false;
        Next(text, starT);
        // Skip quickly to the next place where a literal after the star can start.
        if (el[starP].kind == Element::Literal && el[starP].ch < 0x80) {
            if (!finder || finderFor != starP) {
                finder.emplace(text, el[starP].ch);
                finderFor = starP;
            }
            starT = finder->Next(starT);
        }
        ti = starT;
        pi = starP;
    }
}

bool JetLike(std::string_view text, std::string_view pattern) {
    return LikePattern(pattern).Matches(text);
}

}  // namespace dao
