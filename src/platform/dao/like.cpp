#include "platform/dao/like.h"

#include <cstdint>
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

}  // namespace

struct LikePattern::Impl {
    std::vector<Element> elems;
};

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
}

LikePattern::~LikePattern() = default;
LikePattern::LikePattern(LikePattern&&) noexcept = default;
LikePattern& LikePattern::operator=(LikePattern&&) noexcept = default;

bool LikePattern::Matches(std::string_view text) const {
    const auto& el = impl_->elems;
    std::size_t ti = 0, pi = 0;
    // Backtracking point: the element after the last star and the text position
    // it was tried at.
    std::size_t starP = SIZE_MAX, starT = 0;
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
            const char32_t want = el[starP].ch;
            while (starT < text.size()) {
                const auto b = static_cast<unsigned char>(text[starT]);
                if (b >= 0x80 || static_cast<char32_t>(b >= 'A' && b <= 'Z' ? b + 32 : b) == want) break;
                ++starT;
            }
        }
        ti = starT;
        pi = starP;
    }
}

bool JetLike(std::string_view text, std::string_view pattern) {
    return LikePattern(pattern).Matches(text);
}

}  // namespace dao
