/*
 * Keeps an in-memory registry and answers the open, query and close calls from it. A handle leads
 * through PathOf to a normalised full path, and that path is the key into the sets of keys and
 * values, so case and separator differences are gone before a lookup. The setters fill the same
 * single store that the calls read, and data flows one way, from SetValue to RegQueryValueExA.
 */
#include "platform/os/registry.h"

#include "platform/os/files.h"

#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace os {

namespace {

struct Value {
    std::uint32_t type = 0;
    std::string data;
};

struct Store {
    std::set<std::string> keys;                    // normalised full paths
    std::map<std::string, Value> values;           // full path + '\n' + lower-case name
    std::map<RegKey, std::string> open;            // handle -> full path
    // Only ever counts up; Clear leaves it alone, so a handle from before a Clear does not come
    // back as a different key's handle soon after.
    RegKey next = 0x1000;
};

Store& TheStore() {
    static Store s;
    return s;
}

// "Software\\X\\" and "software\X" name the same key.
std::string Normalise(const std::string& path) {
    std::string out;
    // A separator is dropped while the output is empty or already ends in one: "/Software//X/"
    // becomes "software\x" once the loop below has cut the last one.
    for (char c : AsciiLower(path)) {
        if (c == '/') c = '\\';
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

bool IsRoot(RegKey k) { return k == HkeyClassesRoot || k == HkeyCurrentUser || k == HkeyLocalMachine; }

// The decimal handle serves as the first path component, so HkeyCurrentUser gives "2147483649" and
// equal subkeys of two roots stay apart.
std::string RootName(RegKey k) { return std::to_string(k); }

// The full path of an open key or a root, or nothing for an unknown handle.
std::optional<std::string> PathOf(RegKey k) {
    if (IsRoot(k)) return RootName(k);
    auto& open = TheStore().open;
    auto it = open.find(k);
    if (it == open.end()) return std::nullopt;
    return it->second;
}

std::string Join(const std::string& base, const std::string& sub) {
    std::string n = Normalise(sub);
    return n.empty() ? base : base + "\\" + n;
}

}  // namespace

long RegOpenKeyExA(RegKey parent, const std::string& subKey, std::uint32_t, std::uint32_t, RegKey* result) {
    if (!result) return reg::InvalidParameter;
    std::optional<std::string> base = PathOf(parent);
    if (!base) return reg::InvalidHandle;
    std::string full = Join(*base, subKey);
    Store& s = TheStore();
    // Roots are not kept in the key set, so the base itself skips the lookup; an empty subkey
    // therefore opens a root even in an empty store.
    if (full != *base && !s.keys.count(full)) return reg::NotFound;
    RegKey h = s.next++;
    s.open[h] = full;
    *result = h;
    return reg::Success;
}

long RegQueryValueExA(RegKey key, const std::string& valueName, std::uint32_t*, std::uint32_t* type,
                      std::uint8_t* data, std::uint32_t* dataSize) {
    std::optional<std::string> path = PathOf(key);
    if (!path) return reg::InvalidHandle;
    if (data && !dataSize) return reg::InvalidParameter;
    Store& s = TheStore();
    auto it = s.values.find(*path + '\n' + AsciiLower(valueName));
    if (it == s.values.end()) return reg::NotFound;
    const Value& v = it->second;
    if (type) *type = v.type;
    auto size = static_cast<std::uint32_t>(v.data.size());
    if (data) {
        // The type has been reported by now and the buffer stays untouched: a Dword asked for with
        // a size of 2 gives MoreData and sets the size to 4.
        if (*dataSize < size) {
            *dataSize = size;
            return reg::MoreData;
        }
        std::memcpy(data, v.data.data(), size);
    }
    if (dataSize) *dataSize = size;
    return reg::Success;
}

long RegCloseKey(RegKey key) {
    if (IsRoot(key)) return reg::Success;
    return TheStore().open.erase(key) ? reg::Success : reg::InvalidHandle;
}

namespace registry {

void SetValue(RegKey root, const std::string& keyPath, const std::string& name, std::uint32_t type,
              const std::string& data) {
    if (!IsRoot(root)) return;
    Store& s = TheStore();
    // For "A\B" under HkeyCurrentUser this is "2147483649\a\b". The loop skips the separator right
    // after the root, adds "2147483649\a", and the insert after it adds the full path.
    std::string full = Join(RootName(root), keyPath);
    // The key and every parent below the root exist from now on.
    for (size_t pos = full.find('\\'); pos != std::string::npos; pos = full.find('\\', pos + 1))
        if (pos > RootName(root).size()) s.keys.insert(full.substr(0, pos));
    s.keys.insert(full);
    s.values[full + '\n' + AsciiLower(name)] = Value{type, data};
}

void SetString(RegKey root, const std::string& keyPath, const std::string& name, const std::string& text) {
    std::string data = text;
    data.push_back('\0');
    SetValue(root, keyPath, name, reg::String, data);
}

void SetDword(RegKey root, const std::string& keyPath, const std::string& name, std::uint32_t value) {
    std::string data(4, '\0');
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    SetValue(root, keyPath, name, reg::Dword, data);
}

void Clear() {
    Store& s = TheStore();
    s.keys.clear();
    s.values.clear();
    s.open.clear();
}

}  // namespace registry

}  // namespace os
