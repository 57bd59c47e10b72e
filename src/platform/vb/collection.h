// The runtime's keyed Collection: items numbered from 1, an optional text
// key per item compared without case. Errors as the runtime gives them: an
// index out of range raises 9, an unknown key 5, a key already taken 457.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace vb {

class Collection : public Object {
public:
    // Adds at the end, or before/after the item named by index or key
    // (Empty for neither; giving both raises 5).
    void Add(const Variant& item, const std::string& key = {}, const Variant& before = {},
             const Variant& after = {});
    // The item by 1-based index (a number) or key (a text).
    const Variant& Item(const Variant& indexOrKey) const;
    Variant& Item(const Variant& indexOrKey);
    const Variant& operator()(const Variant& indexOrKey) const { return Item(indexOrKey); }
    void Remove(const Variant& indexOrKey);
    long Count() const { return static_cast<long>(items_.size()); }
    // Whether a key is in use (a convenience the runtime lacks; callers would
    // otherwise test for error 5).
    bool Contains(const std::string& key) const;
    void Clear() { items_.clear(); }

    // For Each over the items in order.
    struct Entry {
        std::string key;
        Variant value;
    };
    class const_iterator {
    public:
        explicit const_iterator(std::vector<Entry>::const_iterator it) : it_(it) {}
        const Variant& operator*() const { return it_->value; }
        const_iterator& operator++() { ++it_; return *this; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }

    private:
        std::vector<Entry>::const_iterator it_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

private:
    // 0-based position of an index or key; raises as Item does.
    std::size_t Position(const Variant& indexOrKey) const;
    std::optional<std::size_t> FindKey(const std::string& key) const;

    std::vector<Entry> items_;
};

}  // namespace vb
