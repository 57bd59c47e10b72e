/*
 * Keeps the items and their keys in one vector, in the order For Each gives them. Lookups by index
 * or key go through Position, which yields a 0-based slot or raises. Keys are found by a linear
 * scan, so no second index has to be kept in step when items move.
 */
#include "platform/vb/collection.h"

#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace vb {

std::optional<std::size_t> Collection::FindKey(const std::string& key) const {
    // An empty key marks an item without one, so it never matches, not even an empty search key.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!items_[i].key.empty() && StrComp(items_[i].key, key, vbTextCompare) == 0) return i;
    return std::nullopt;
}

std::size_t Collection::Position(const Variant& indexOrKey) const {
    if (indexOrKey.IsString()) {
        auto p = FindKey(*indexOrKey.StringPtr());
        if (!p) Raise(err::InvalidProcedureCall);
        return *p;
    }
    if (indexOrKey.IsNull() || indexOrKey.IsEmpty() || indexOrKey.IsObject()) Raise(err::TypeMismatch);
    long i = CLng(indexOrKey);
    if (i < 1 || i > Count()) Raise(err::SubscriptOutOfRange);
    return static_cast<std::size_t>(i - 1);
}

bool Collection::Contains(const std::string& key) const { return FindKey(key).has_value(); }

void Collection::Add(const Variant& item, const std::string& key, const Variant& before, const Variant& after) {
    // The checks and the lookup of the place come before the insert, so these errors leave the
    // collection unchanged.
    if (!before.IsEmpty() && !after.IsEmpty()) Raise(err::InvalidProcedureCall);
    if (!key.empty() && FindKey(key)) Raise(err::KeyAlreadyAssociated);
    std::size_t at = items_.size();
    // A position given by index that is out of range raises 5 here, as Add does.
    auto place = [&](const Variant& where) {
        try {
            return Position(where);
        } catch (const Error& e) {
            if (e.Number() == err::SubscriptOutOfRange) Raise(err::InvalidProcedureCall);
            throw;
        }
    };
    if (!before.IsEmpty()) at = place(before);
    else if (!after.IsEmpty()) at = place(after) + 1;
    // Before item 1 gives slot 0, after item 1 gives slot 1.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{key, item});
}

const Variant& Collection::Item(const Variant& indexOrKey) const { return items_[Position(indexOrKey)].value; }

// The reference points into the vector, so a later Add or Remove can invalidate it.
Variant& Collection::Item(const Variant& indexOrKey) { return items_[Position(indexOrKey)].value; }

void Collection::Remove(const Variant& indexOrKey) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(indexOrKey)));
}

}  // namespace vb
