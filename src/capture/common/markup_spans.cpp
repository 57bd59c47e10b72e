#include "capture/common/markup_spans.h"

#include <algorithm>
#include <cstring>

#include "platform/vb/bytes.h"

namespace capture {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Low(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Attribute values a reader of the page sees as words: a picture's
// alternative text, a tooltip, a field's hint and value, a label. A movie's
// <param value> names its file, so it stays markup.
bool WordsAttribute(std::string_view tag, std::string_view attribute) {
    if (attribute == "value") return tag != "param";
    return attribute == "alt" || attribute == "title" || attribute == "placeholder" || attribute == "aria-label" ||
           attribute == "label";
}

using Attribute = MarkupSpans::Attribute;

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Low(a[i]) != Low(b[i])) return false;
    return true;
}

// A <link> whose every relation is to another document, which the browser
// shows only when the user goes there: an alternate form (a translation, a
// feed), the canonical or short address, the author, the licence, the next
// page. Icons, sheets, preloads, manifests and servers to connect to ahead
// are loaded with the page; a link that names no relation is left to the
// sheets' pass, which takes a "text/css" one for a sheet.
bool LeadsElsewhere(std::string_view rel) {
    static constexpr std::string_view kToDocuments[] = {
        "alternate", "author",  "bookmark", "canonical", "external", "help",    "license", "next",
        "prev",      "previous", "search",  "privacy-policy", "terms-of-service", "tag", "nofollow",
        "noopener",  "noreferrer", "opener", "shortlink", "amphtml",  "me",      "home",    "index",
        "up",        "first",   "last",     "archives",  "edituri",  "pingback"};
    bool any = false;
    for (std::size_t i = 0; i < rel.size();) {
        while (i < rel.size() && Space(rel[i])) ++i;
        const std::size_t start = i;
        while (i < rel.size() && !Space(rel[i])) ++i;
        if (i == start) break;
        const std::string_view word = rel.substr(start, i - start);
        if (std::none_of(std::begin(kToDocuments), std::end(kToDocuments),
                         [&](std::string_view w) { return SameNoCase(word, w); }))
            return false;
        any = true;
    }
    return any;
}

// An address the tag leads to without the page loading it (see
// SpanKind::Link): `rel` is the tag's own rel value. A script given as an
// address runs in the page, like a handler's.
bool LinkAttribute(std::string_view tag, std::string_view attribute, std::string_view value, std::string_view rel) {
    bool leads = false;
    if (tag == "a" || tag == "area") leads = attribute == "href" || attribute == "xlink:href" || attribute == "ping";
    else if (tag == "form") leads = attribute == "action";
    else if (tag == "button" || tag == "input") leads = attribute == "formaction";
    else if (tag == "blockquote" || tag == "q" || tag == "del" || tag == "ins") leads = attribute == "cite";
    else if (tag == "link") leads = attribute == "href" && LeadsElsewhere(rel);
    if (!leads) return false;
    std::size_t k = 0;
    while (k < value.size() && static_cast<unsigned char>(value[k]) <= ' ') ++k;
    return !SameNoCase(value.substr(k, std::min<std::size_t>(11, value.size() - k)), "javascript:");
}

// A tag's attributes from `k` (after its name) as a browser reads them,
// each handed to `each`; where the tag ends (after its ">", or the page's
// end), and whether it closed itself ("/>").
template <typename Each>
std::size_t ReadAttributes(std::string_view p, std::size_t k, bool& selfClosing, Each&& each) {
    const std::size_t n = p.size();
    selfClosing = false;
    while (true) {
        while (k < n && (Space(p[k]) || p[k] == '/')) {
            if (p[k] == '/' && k + 1 < n && p[k + 1] == '>') selfClosing = true;
            ++k;
        }
        if (k >= n) return n;
        if (p[k] == '>') return k + 1;
        selfClosing = false;
        // The attribute's name; a first "=" belongs to it.
        Attribute a;
        const std::size_t an = k++;
        while (k < n && !Space(p[k]) && p[k] != '/' && p[k] != '>' && p[k] != '=') ++k;
        a.name.assign(p.substr(an, k - an));
        for (char& ch : a.name) ch = Low(ch);
        std::size_t m = k;
        while (m < n && Space(p[m])) ++m;
        if (m < n && p[m] == '=') {
            a.hasValue = true;
            k = m + 1;
            while (k < n && Space(p[k])) ++k;
            if (k < n && (p[k] == '"' || p[k] == '\'')) {
                a.quote = p[k];
                const std::size_t q = p.find(p[k], k + 1);
                a.valueBegin = k + 1;
                a.valueEnd = q == kNone ? n : q;
                k = q == kNone ? n : q + 1;
            } else {
                a.valueBegin = k;
                while (k < n && !Space(p[k]) && p[k] != '>') ++k;
                a.valueEnd = k;
            }
        } else {
            a.valueBegin = a.valueEnd = k;
            k = m;
        }
        each(a);
    }
}

class Reader {
public:
    Reader(std::string_view page, std::vector<PageSpan>& out, std::vector<MarkupSpans::TagSpan>& tags,
           std::vector<MarkupSpans::Value>& values)
        : p_(page), n_(page.size()), out_(out), tags_(tags), values_(values) {}

    void Run() {
        std::size_t i = 0;
        int foreign = 0;  // inside <svg> or <math>, where only scripts and styles hold code
        while (i < n_) {
            const void* hit = std::memchr(p_.data() + i, '<', n_ - i);
            if (!hit) break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - p_.data());
            const char c = At(at + 1);
            if (Letter(c)) {
                const MarkupSpans::TagSpan& tag = ReadTag(at, false);
                i = tag.end;
                const std::string_view name = tag.name;
                if ((name == "svg" || name == "math") && !selfClosing_) ++foreign;
                if (i >= n_) break;
                if (name == "script" || name == "style") {
                    if (foreign > 0 && selfClosing_) continue;
                    const std::size_t end = name == "script" ? ScriptEnd(i) : RawTextEnd(i, name);
                    Emit(end, name == "script" ? SpanKind::Script : SpanKind::Style);
                    i = end;
                } else if (foreign == 0 && (name == "title" || name == "textarea" || name == "xmp" ||
                                            name == "iframe" || name == "noembed" || name == "noframes")) {
                    // Text to their own end tag: shown as words, or kept as
                    // a browser without frames would show them.
                    i = RawTextEnd(i, name);
                    Emit(i, SpanKind::Text);
                } else if (foreign == 0 && name == "plaintext") {
                    i = n_;
                    Emit(i, SpanKind::Text);
                }
                continue;
            }
            if (c == '/') {
                const char d = At(at + 2);
                if (Letter(d)) {
                    const MarkupSpans::TagSpan& tag = ReadTag(at, true);
                    if ((tag.name == "svg" || tag.name == "math") && foreign > 0) --foreign;
                    i = tag.end;
                } else if (d == '>') {
                    Emit(at, SpanKind::Text);
                    i = at + 3;
                    Emit(i, SpanKind::Comment);
                } else if (at + 2 >= n_) {
                    break;
                } else {
                    i = Bogus(at, at + 2);
                }
                continue;
            }
            if (c == '!') {
                if (Starts(at, "<!--")) {
                    Emit(at, SpanKind::Text);
                    i = CommentEnd(at + 4);
                    Emit(i, SpanKind::Comment);
                } else if (foreign > 0 && Starts(at, "<![CDATA[")) {
                    const std::size_t close = p_.find("]]>", at + 9);
                    i = close == kNone ? n_ : close + 3;
                } else {
                    i = Bogus(at, at + 2);
                }
                continue;
            }
            if (c == '?') {
                i = Bogus(at, at + 2);
                continue;
            }
            i = at + 1;  // a "<" of the text
        }
        Emit(n_, SpanKind::Text);
    }

private:
    char At(std::size_t i) const { return i < n_ ? p_[i] : '\0'; }
    bool Starts(std::size_t i, std::string_view s) const {
        if (n_ - std::min(i, n_) < s.size()) return false;
        for (std::size_t k = 0; k < s.size(); ++k)
            if (Low(p_[i + k]) != Low(s[k])) return false;
        return true;
    }

    // [done_, end) becomes one span of `kind` (joined to the one before
    // when that is of the same kind).
    void Emit(std::size_t end, SpanKind kind) {
        if (end <= done_) return;
        if (!out_.empty() && out_.back().kind == kind && out_.back().end == done_) out_.back().end = end;
        else out_.push_back({done_, end, kind});
        done_ = end;
    }

    // A tag from its "<": its name, its attributes (quoted values may hold
    // ">"), to after its ">" or to the page's end.
    const MarkupSpans::TagSpan& ReadTag(std::size_t at, bool endTag) {
        Emit(at, SpanKind::Text);
        std::size_t k = at + (endTag ? 2 : 1);
        const std::size_t ns = k;
        while (k < n_ && !Space(p_[k]) && p_[k] != '/' && p_[k] != '>') ++k;
        std::string name(p_.substr(ns, k - ns));
        for (char& ch : name) ch = Low(ch);
        attributes_.clear();
        const std::size_t end = ReadAttributes(p_, k, selfClosing_, [&](const Attribute& a) {
            if (endTag || !a.hasValue || a.valueEnd <= a.valueBegin) return;
            attributes_.push_back(a);
        });
        // A <link>'s rel says what its address is, wherever it stands.
        std::string_view rel;
        if (name == "link")
            for (const Attribute& a : attributes_)
                if (a.name == "rel") {
                    rel = p_.substr(a.valueBegin, a.valueEnd - a.valueBegin);
                    break;
                }
        for (const Attribute& a : attributes_) {
            values_.push_back({a.valueBegin, a.valueEnd, a.quote});
            const std::string_view value = p_.substr(a.valueBegin, a.valueEnd - a.valueBegin);
            const SpanKind kind = WordsAttribute(name, a.name)              ? SpanKind::Text
                                  : LinkAttribute(name, a.name, value, rel) ? SpanKind::Link
                                                                            : SpanKind::Tag;
            if (kind == SpanKind::Tag) continue;
            Emit(a.valueBegin, SpanKind::Tag);
            Emit(a.valueEnd, kind);
        }
        Emit(end, SpanKind::Tag);
        tags_.push_back({at, end, std::move(name), endTag});
        return tags_.back();
    }

    // Where an end tag of `name` (lower case) stands at i: "</name" and a
    // blank, "/" or ">" (or the page's end).
    bool EndTagAt(std::size_t i, std::string_view name) const {
        if (At(i) != '<' || At(i + 1) != '/' || !Starts(i + 2, name)) return false;
        const char d = At(i + 2 + name.size());
        return Space(d) || d == '/' || d == '>' || i + 2 + name.size() >= n_;
    }

    // Raw text and replaceable character data run to their own end tag.
    std::size_t RawTextEnd(std::size_t from, std::string_view name) const {
        for (std::size_t k = from; k < n_;) {
            const void* hit = std::memchr(p_.data() + k, '<', n_ - k);
            if (!hit) break;
            k = static_cast<std::size_t>(static_cast<const char*>(hit) - p_.data());
            if (EndTagAt(k, name)) return k;
            ++k;
        }
        return n_;
    }

    // Script data ends at "</script" too, except inside a "<!--" that
    // itself opened a "<script": the escapes a browser honours.
    std::size_t ScriptEnd(std::size_t from) const {
        enum { Data, Escaped, DoubleEscaped } state = Data;
        int dashes = 0;
        for (std::size_t k = from; k < n_; ++k) {
            const char c = p_[k];
            if (c == '-') {
                ++dashes;
                continue;
            }
            const int run = dashes;
            dashes = 0;
            if (c == '>' && run >= 2 && state != Data) {
                state = Data;
                continue;
            }
            if (c != '<') continue;
            if (state != DoubleEscaped && EndTagAt(k, "script")) return k;
            if (state == Data && Starts(k, "<!--")) {
                state = Escaped;
                k += 3;
                dashes = 2;
            } else if (state == Escaped && Starts(k, "<script")) {
                const char d = At(k + 7);
                if (Space(d) || d == '/' || d == '>') state = DoubleEscaped;
            } else if (state == DoubleEscaped && EndTagAt(k, "script")) {
                state = Escaped;
            }
        }
        return n_;
    }

    // A comment's end after its "<!--": "-->" or "--!>", at once for
    // "<!-->" and "<!--->".
    std::size_t CommentEnd(std::size_t k) const {
        if (At(k) == '>') return k + 1;
        if (At(k) == '-' && At(k + 1) == '>') return k + 2;
        for (std::size_t d = p_.find("--", k); d != kNone; d = p_.find("--", d + 1)) {
            if (At(d + 2) == '>') return d + 3;
            if (At(d + 2) == '!' && At(d + 3) == '>') return d + 4;
        }
        return n_;
    }

    // A declaration, a processing instruction or a malformed end tag: a
    // comment to the next ">".
    std::size_t Bogus(std::size_t at, std::size_t from) {
        Emit(at, SpanKind::Text);
        const std::size_t gt = p_.find('>', from);
        const std::size_t end = gt == kNone ? n_ : gt + 1;
        Emit(end, SpanKind::Comment);
        return end;
    }

    std::string_view p_;
    std::size_t n_;
    std::vector<PageSpan>& out_;
    std::vector<MarkupSpans::TagSpan>& tags_;
    std::vector<MarkupSpans::Value>& values_;
    std::size_t done_ = 0;
    bool selfClosing_ = false;
    std::vector<Attribute> attributes_;  // the tag in work's, with values
};

}  // namespace

MarkupSpans::MarkupSpans(std::string_view page) {
    Reader(page, spans_, tags_, values_).Run();
}

SpanKind MarkupSpans::KindAt(std::size_t pos) const {
    auto it = std::upper_bound(spans_.begin(), spans_.end(), pos,
                               [](std::size_t p, const PageSpan& s) { return p < s.begin; });
    if (it == spans_.begin()) return SpanKind::Text;
    --it;
    return pos < it->end ? it->kind : SpanKind::Text;
}

bool MarkupSpans::Markup(std::size_t pos, std::size_t length) const {
    if (length == 0) return IsMarkup(KindAt(pos));
    auto it = std::upper_bound(spans_.begin(), spans_.end(), pos,
                               [](std::size_t p, const PageSpan& s) { return p < s.begin; });
    if (it == spans_.begin()) return false;
    --it;
    if (pos >= it->end) return false;
    const std::size_t end = pos + length;
    for (; it != spans_.end() && it->begin < end; ++it)
        if (!IsMarkup(it->kind)) return false;
    return end <= spans_.back().end;
}

bool MarkupSpans::KeepsShape(std::string_view page, std::size_t pos, std::size_t length, std::string_view with) const {
    const std::size_t end = pos + length;
    auto it = std::upper_bound(values_.begin(), values_.end(), pos,
                               [](std::size_t p, const Value& v) { return p < v.begin; });
    if (it != values_.begin() && pos < std::prev(it)->end) {
        const Value& v = *std::prev(it);
        if (end > v.end) return false;
        if (v.quote) return with.find(v.quote) == std::string_view::npos;
        if (with.find_first_of(" \t\r\n\f>") != std::string_view::npos) return false;
        if (v.end - v.begin - length + with.size() == 0) return false;
        const char first = pos > v.begin ? page[v.begin] : !with.empty() ? with[0] : page[end];
        return first != '"' && first != '\'';
    }
    if (it != values_.end() && it->begin < end) return false;
    const SpanKind kind = KindAt(pos);
    if (kind == SpanKind::Script || kind == SpanKind::Style) return with.find("</") == std::string_view::npos;
    // Between a tag's values: its quotes and brackets are its shape.
    constexpr std::string_view kShape = "<>\"'";
    return with.find_first_of(kShape) == std::string_view::npos &&
           page.substr(pos, length).find_first_of(kShape) == std::string_view::npos;
}

bool MarkupSpans::MayInsert(std::string_view page, std::size_t pos, std::string_view with) const {
    // The last tag that begins before `pos`: the one that may end there.
    auto it = std::lower_bound(tags_.begin(), tags_.end(), pos, [](const TagSpan& t, std::size_t p) { return t.begin < p; });
    if (it != tags_.begin() && std::prev(it)->end == pos) {
        const TagSpan& t = *std::prev(it);
        static const char* const holdText[] = {"title", "textarea", "xmp", "plaintext", "iframe", "noembed",
                                               "noframes", "script", "style"};
        if (t.endTag || std::none_of(std::begin(holdText), std::end(holdText), [&](const char* n) { return t.name == n; }))
            return true;
    }
    return pos > 0 && Markup(pos - 1) && Markup(pos) && KeepsShape(page, pos, 0, with);
}

std::string MarkupSpans::MarkupOnly(std::string_view page) const {
    std::string out(page);
    for (const PageSpan& s : spans_) {
        if (IsMarkup(s.kind)) continue;
        for (std::size_t i = s.begin; i < s.end && i < out.size(); ++i)
            if (out[i] != '\r' && out[i] != '\n') out[i] = ' ';
    }
    return out;
}

std::string MarkupSpans::Words(std::string_view page) const {
    std::string out;
    for (const PageSpan& s : spans_)
        if (s.kind == SpanKind::Text) out.append(page.substr(s.begin, s.end - s.begin));
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> MarkupSpans::Contents(SpanKind kind) const {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const PageSpan& s : spans_)
        if (s.kind == kind) out.emplace_back(s.begin, s.end);
    return out;
}

std::vector<MarkupSpans::Attribute> MarkupSpans::AttributesOf(std::string_view page, const TagSpan& tag) {
    std::vector<Attribute> out;
    std::size_t k = tag.begin + (tag.endTag ? 2 : 1) + tag.name.size();
    bool selfClosing = false;
    ReadAttributes(page.substr(0, std::min(tag.end, page.size())), k, selfClosing,
                   [&](const Attribute& a) { out.push_back(a); });
    return out;
}

std::optional<MarkupSpans::Attribute> MarkupSpans::AttributeOf(std::string_view page, const TagSpan& tag,
                                                              std::string_view name) {
    for (Attribute& a : AttributesOf(page, tag))
        if (a.name == name) return std::move(a);
    return std::nullopt;
}

std::vector<MarkupSpans::TagSpan> MarkupSpans::StartTags(std::string_view name) const {
    std::vector<TagSpan> out;
    for (const TagSpan& t : tags_)
        if (!t.endTag && t.name == name) out.push_back(t);
    return out;
}

std::string ReplaceInMarkup(std::string_view page, std::string_view find, std::string_view with) {
    namespace bytes = vb::bytes;
    if (find.empty()) return std::string(page);
    std::size_t at = bytes::Find(page, find, 0, vb::vbTextCompare);
    if (at == bytes::npos) return std::string(page);
    const MarkupSpans spans(page);
    std::string out;
    std::size_t from = 0;
    for (; at != bytes::npos; at = bytes::Find(page, find, at + 1, vb::vbTextCompare)) {
        if (at < from || !spans.Markup(at, find.size())) continue;
        out.append(page.substr(from, at - from));
        out.append(with);
        from = at + find.size();
    }
    if (from == 0 && out.empty()) return std::string(page);
    out.append(page.substr(from));
    return out;
}

bool InMarkup(std::string_view page, std::string_view find) {
    namespace bytes = vb::bytes;
    std::size_t at = bytes::Find(page, find, 0, vb::vbTextCompare);
    if (at == bytes::npos) return false;
    const MarkupSpans spans(page);
    for (; at != bytes::npos; at = bytes::Find(page, find, at + 1, vb::vbTextCompare))
        if (spans.Markup(at, find.size())) return true;
    return false;
}

bool HasStartTag(std::string_view page, std::string_view name, std::size_t before) {
    for (const MarkupSpans::TagSpan& t : MarkupSpans(page).StartTags(name))
        if (t.begin < before) return true;
    return false;
}

bool HoldsFrames(std::string_view page) {
    if (vb::bytes::Find(page, "<frame", 0, vb::vbTextCompare) == vb::bytes::npos) return false;
    const MarkupSpans spans(page);
    return !spans.StartTags("frameset").empty() || !spans.StartTags("frame").empty();
}

}  // namespace capture

namespace capture {

namespace {

// What stands for a piece set aside: a byte no step looks for, its number,
// another such byte.
constexpr char kAsideOpen = '\x01', kAsideClose = '\x02';

}  // namespace

namespace {

// The step made on `page` with its words and comments set aside (each
// stands for itself while the step runs) and put back.
std::string StepAside(std::string_view page, const MarkupSpans& spans,
                      const std::function<std::string(std::string)>& step) {
    std::vector<std::string_view> aside;
    std::string shelf;
    shelf.reserve(page.size());
    auto setAside = [&](std::string_view piece) {
        shelf += kAsideOpen;
        shelf += std::to_string(aside.size());
        shelf += kAsideClose;
        aside.push_back(piece);
    };
    for (const PageSpan& s : spans.All()) {
        const std::string_view piece = page.substr(s.begin, s.end - s.begin);
        if (!IsMarkup(s.kind)) {
            setAside(piece);
            continue;
        }
        // The markup's own opening bytes are set aside one by one, so every
        // one the step leaves is a mark of ours.
        std::size_t from = 0;
        for (std::size_t k = piece.find(kAsideOpen); k != std::string_view::npos; k = piece.find(kAsideOpen, from)) {
            shelf.append(piece.substr(from, k - from));
            setAside(piece.substr(k, 1));
            from = k + 1;
        }
        shelf.append(piece.substr(from));
    }
    if (aside.empty()) return step(std::string(page));
    const std::string changed = step(std::move(shelf));
    std::string out;
    out.reserve(changed.size() + page.size() / 2);
    for (std::size_t i = 0; i < changed.size();) {
        const std::size_t open = changed.find(kAsideOpen, i);
        if (open == std::string::npos) {
            out.append(changed, i, std::string::npos);
            break;
        }
        out.append(changed, i, open - i);
        std::size_t k = open + 1, number = 0;
        bool digits = false;
        while (k < changed.size() && changed[k] >= '0' && changed[k] <= '9' && number < aside.size()) {
            number = number * 10 + static_cast<std::size_t>(changed[k] - '0');
            digits = true;
            ++k;
        }
        if (digits && k < changed.size() && changed[k] == kAsideClose && number < aside.size()) {
            out.append(aside[number]);
            i = k + 1;
        } else {
            out += changed[open];
            i = open + 1;
        }
    }
    return out;
}

// Whether a piece of markup changed by a step is read as it was: a script
// or a style that does not end sooner, tags that stay the same tags.
bool SameShape(std::string_view before, std::string_view after, SpanKind kind) {
    namespace bytes = vb::bytes;
    if (kind == SpanKind::Script || kind == SpanKind::Style) {
        const std::string_view end = kind == SpanKind::Script ? "</script" : "</style";
        return bytes::Find(after, end, 0, vb::vbTextCompare) == bytes::npos;
    }
    const MarkupSpans a(before), b(after);
    if (a.All().size() != b.All().size() || a.Tags().size() != b.Tags().size()) return false;
    for (std::size_t i = 0; i < a.All().size(); ++i)
        if (a.All()[i].kind != b.All()[i].kind) return false;
    for (std::size_t i = 0; i < a.Tags().size(); ++i)
        if (a.Tags()[i].name != b.Tags()[i].name || a.Tags()[i].endTag != b.Tags()[i].endTag ||
            (a.Tags()[i].end == before.size()) != (b.Tags()[i].end == after.size()))
            return false;
    return true;
}

}  // namespace

std::string ChangeMarkup(std::string_view page, const std::function<std::string(std::string)>& step) {
    const MarkupSpans spans(page);
    std::string out = StepAside(page, spans, step);
    // A change that closed a quote or a tag of the page (a step removes
    // quotes from a script's text; the same text may stand in an attribute)
    // would have the browser read what follows otherwise: then the step
    // is made on each piece of markup alone, and if even that reads the
    // page otherwise, the page stays as it came.
    const std::string words = spans.Words(page);
    if (MarkupSpans(out).Words(out) == words) return out;
    out.clear();
    for (const PageSpan& s : spans.All()) {
        const std::string_view piece = page.substr(s.begin, s.end - s.begin);
        if (!IsMarkup(s.kind)) {
            out += piece;
            continue;
        }
        const std::string changed = step(std::string(piece));
        out += SameShape(piece, changed, s.kind) ? changed : std::string(piece);
    }
    if (MarkupSpans(out).Words(out) == words) return out;
    return std::string(page);
}

}  // namespace capture
