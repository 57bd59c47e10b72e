// A lookup of objects by their text key, for collections that can hold many
// entries (tree nodes, list items). Open addressing over one array: no
// allocation per entry, so filling and freeing a collection of 100 000
// entries stays in proportion to its size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

template <class T>
class KeyIndex {
public:
    // `keyOf` gives an entry's key; entries must outlive their place here.
    explicit KeyIndex(const std::string& (*keyOf)(const T&)) : keyOf_(keyOf) {}

    T* Find(std::string_view key) const {
        std::size_t i = Locate(key, Hash(key));
        return i == kNone ? nullptr : slots_[i].entry;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    void Insert(T* entry) {
        if ((used_ + 1) * 4 >= slots_.size() * 3) Grow();
        Place(entry, Hash(keyOf_(*entry)));
        ++count_;
        ++used_;
    }

    void Erase(std::string_view key) {
        std::size_t i = Locate(key, Hash(key));
        if (i == kNone) return;
        slots_[i].entry = Tomb();
        --count_;
    }

    // Room for `count` entries in all without growing.
    void Reserve(std::size_t count) {
        std::size_t size = slots_.empty() ? 64 : slots_.size();
        while ((count + 1) * 4 >= size * 3) size *= 2;
        if (size > slots_.size()) Rehash(size);
    }

    void Clear() {
        slots_.clear();
        count_ = used_ = 0;
    }
    std::size_t Size() const { return count_; }

private:
    struct Slot {
        std::size_t hash = 0;
        T* entry = nullptr;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static T* Tomb() { return reinterpret_cast<T*>(static_cast<std::uintptr_t>(1)); }
    static std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

    // The slot holding `key`, or kNone. The stored hash spares reading the
    // entries that cannot match.
    std::size_t Locate(std::string_view key, std::size_t h) const {
        if (slots_.empty()) return kNone;
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.entry) return kNone;
            if (s.entry != Tomb() && s.hash == h && keyOf_(*s.entry) == key) return i;
        }
    }
    void Place(T* entry, std::size_t h) {
        std::size_t mask = slots_.size() - 1;
        std::size_t i = h & mask;
        while (slots_[i].entry && slots_[i].entry != Tomb()) i = (i + 1) & mask;
        slots_[i] = Slot{h, entry};
    }
    void Grow() {
        // Double when full of entries; same size when tombstones made it full.
        Rehash(slots_.empty() ? 64 : (count_ * 2 >= slots_.size() / 2 ? slots_.size() * 2 : slots_.size()));
    }
    void Rehash(std::size_t size) {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(size, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.entry && s.entry != Tomb()) {
                Place(s.entry, s.hash);
                ++used_;
            }
    }
    const std::string& (*keyOf_)(const T&);
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    std::size_t used_ = 0;  // entries and tombstones
};

}  // namespace ui
