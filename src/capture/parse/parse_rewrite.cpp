/*
 * Builds a searched copy beside the original text and records anchors wherever a decoding changes
 * the length, so that searched offsets can be turned back into original ones. Replace and Insert
 * only collect changes, keyed by searched offset. Result, ApplyTo and ResultPosition then work out
 * the outcome from the untouched original, so offsets a scanner found earlier stay valid however
 * many edits follow.
 */
#include "capture/parse/parse_rewrite.h"

#include <algorithm>
#include <array>

#include "capture/parse/parse_scan.h"

namespace capture {

Rewrite::Rewrite(std::string text, const std::vector<Decoding>& decodings, TextKind kind) : text_(std::move(text)) {
    if (kind == TextKind::Page) spans_.emplace(text_);
    if (decodings.empty()) {
        // No anchors are recorded on this path, so the copy must keep every byte at its original
        // offset.
        searched_ = spans_ ? spans_->MarkupOnly(text_) : text_;
        return;
    }
    // Marks the bytes, in either case, that can begin a decoding, so the list is tried only there.
    // Each `find` must have at least one byte, because its first is read unchecked.
    std::array<bool, 256> starts{};
    for (const Decoding& d : decodings) {
        const unsigned char c = static_cast<unsigned char>(d.find[0]);
        starts[c] = true;
        starts[static_cast<unsigned char>(scan::Lower(static_cast<char>(c)))] = true;
        if (c >= 'a' && c <= 'z') starts[c - 32] = true;
    }
    searched_.reserve(text_.size());
    const std::string_view t = text_;
    // The page's span in work, walked along with i.
    const std::vector<PageSpan>* all = spans_ ? &spans_->All() : nullptr;
    std::size_t span = 0;
    for (std::size_t i = 0; i < t.size();) {
        if (all) {
            while (span < all->size() && (*all)[span].end <= i) ++span;
            if (span < all->size() && !IsMarkup((*all)[span].kind)) {
                // Words stay out of every search; their line ends stay, so a
                // script's line comment ends where it did.
                const std::size_t end = (*all)[span].end;
                for (; i < end; ++i) searched_ += (t[i] == '\r' || t[i] == '\n') ? t[i] : ' ';
                continue;
            }
        }
        const Decoding* hit = nullptr;
        if (starts[static_cast<unsigned char>(t[i])])
            for (const Decoding& d : decodings)
                if (scan::At(t, i, d.find)) {
                    hit = &d;
                    break;
                }
        // A decoding reaches no further than the markup it starts in.
        if (hit && all && !spans_->Markup(i, hit->find.size())) hit = nullptr;
        if (!hit) {
            searched_ += t[i++];
            continue;
        }
        // A decoding of equal length shifts nothing and needs no anchor. Turning "%3C" at offset
        // 10 into "<" records {10, 10, 3}, and every later byte then lies two further on in the
        // original.
        if (hit->with.size() != hit->find.size())
            anchors_.push_back({searched_.size(), i, hit->find.size()});
        searched_.append(hit->with);
        i += hit->find.size();
    }
}

std::size_t Rewrite::ToOriginal(std::size_t pos) const {
    if (anchors_.empty()) return pos;
    // Anchors were added in rising searched order, so a binary search finds the last one at or
    // before `pos`.
    auto it = std::upper_bound(anchors_.begin(), anchors_.end(), pos,
                               [](std::size_t p, const Anchor& a) { return p < a.at; });
    if (it == anchors_.begin()) return pos;
    const Anchor& a = *(it - 1);
    // The decoded byte maps to the start of its escape, and the bytes after it count on from the
    // escape's end. With anchor {10, 10, 3}, 10 gives 10 and 11 gives 10 + 3 + 0 = 13. The 1 taken
    // off is the single byte the escape became.
    if (a.at == pos) return a.orig;
    return a.orig + a.length + (pos - a.at - 1);
}

SpanKind Rewrite::KindAt(std::size_t pos) const {
    return spans_ ? spans_->KindAt(ToOriginal(pos)) : SpanKind::Script;
}

bool Rewrite::Edited(std::size_t pos, std::size_t length) const {
    // An empty span is tested as one byte.
    const std::size_t end = pos + std::max<std::size_t>(length, 1);
    // Edits never overlap, so the last one starting before `end` also reaches furthest, and
    // testing it is enough. An edit over 10 to 15 leaves a span starting at 15 free.
    auto it = edits_.lower_bound(end);  // first edit starting at or after end
    if (it == edits_.begin()) return false;
    --it;  // the last edit starting before end
    return it->second.end > pos;
}

bool Rewrite::Replace(std::size_t pos, std::size_t length, std::string with) {
    // Subtracting instead of adding keeps a huge `length` from overflowing past the check.
    if (pos > searched_.size() || length > searched_.size() - pos) return false;
    if (length == 0 || Edited(pos, length)) return false;
    if (spans_) {
        const std::size_t o = ToOriginal(pos);
        // Mapping the end by itself takes in escapes whole: with "%3C" at 10, searched bytes 10 to
        // 12 cover original bytes 10 to 14.
        const std::size_t oe = ToOriginal(pos + length);
        if (!spans_->Markup(o, oe - o) || !spans_->KeepsShape(text_, o, oe - o, with)) return false;
    }
    edits_.emplace(pos, Edit{pos + length, std::move(with)});
    return true;
}

void Rewrite::Insert(std::size_t pos, std::string with) {
    if (pos > searched_.size()) return;
    // Markup goes in after a tag or inside markup, never among a page's
    // words, and so that what follows is read as before.
    if (spans_ && !spans_->MayInsert(text_, ToOriginal(pos), with)) return;
    inserts_.emplace_back(pos, std::move(with));
}

std::string Rewrite::Result() const {
    if (!Changed()) return text_;
    std::vector<std::pair<std::size_t, std::string>> ins = inserts_;
    // An insertion inside a replaced span goes after it.
    for (auto& [p, w] : ins) {
        // Without this move the insertion's offset would lie behind `done`, and the unsigned `o -
        // done` below would wrap. One exactly at an edit's start stays put.
        auto it = edits_.upper_bound(p);
        if (it != edits_.begin()) {
            --it;
            if (it->first < p && it->second.end > p) p = it->second.end;
        }
    }
    // Stable, so insertions at one place keep the order of their calls.
    std::stable_sort(ins.begin(), ins.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::string out;
    out.reserve(text_.size() + text_.size() / 8);
    std::size_t done = 0;  // original offset written up to
    auto e = edits_.begin();
    auto in = ins.begin();
    while (e != edits_.end() || in != ins.end()) {
        // On a tie the insertion is written before the replacement.
        const bool insertFirst = in != ins.end() && (e == edits_.end() || in->first <= e->first);
        if (insertFirst) {
            const std::size_t o = ToOriginal(in->first);
            out.append(text_, done, o - done);
            done = o;
            out += in->second;
            ++in;
        } else {
            const std::size_t o = ToOriginal(e->first);
            const std::size_t oe = ToOriginal(e->second.end);
            out.append(text_, done, o - done);
            out += e->second.with;
            done = oe;
            ++e;
        }
    }
    out.append(text_, done, std::string::npos);
    return out;
}

std::string Rewrite::ApplyTo(std::string_view target) const {
    if (target == text_) return Result();
    std::string out;
    std::size_t cursor = 0;
    for (const auto& [start, edit] : edits_) {
        const std::size_t o = ToOriginal(start), oe = ToOriginal(edit.end);
        const std::size_t before = o > 0 ? 1 : 0;
        const std::size_t after = oe < text_.size() ? 1 : 0;
        // The neighbouring bytes, where the text has them, keep a short reference from matching
        // inside a longer one.
        const std::string_view context = std::string_view(text_).substr(o - before, oe - o + before + after);
        const std::size_t hit = target.find(context, cursor);
        // An edit whose context is not found is left out, and the cursor stays where it was for
        // the next.
        if (hit == std::string_view::npos) continue;
        out.append(target.substr(cursor, hit + before - cursor));
        out += edit.with;
        // Stops before the trailing context byte, which may be the next edit's leading one. For
        // "=abc>" found at 20, copying runs up to 21 and the cursor moves to 24, on the ">".
        cursor = hit + before + (oe - o);
    }
    out.append(target.substr(std::min(cursor, target.size())));
    return out;
}

std::size_t Rewrite::ResultPosition(std::size_t pos) const {
    const std::size_t o = ToOriginal(pos);
    // Signed, because replacements shorter than what they replace pull later text back.
    std::int64_t shift = 0;
    for (const auto& [start, edit] : edits_) {
        if (start >= pos) break;
        shift += static_cast<std::int64_t>(edit.with.size()) -
                 static_cast<std::int64_t>(ToOriginal(edit.end) - ToOriginal(start));
    }
    // An insertion at `pos` itself counts too, so the answer points past the inserted text.
    for (const auto& [p, w] : inserts_)
        if (p <= pos) shift += static_cast<std::int64_t>(w.size());
    return static_cast<std::size_t>(static_cast<std::int64_t>(o) + shift);
}

}  // namespace capture
