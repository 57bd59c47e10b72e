/*
 * Reads one text value from the registry in two calls, the first for its type and size, the second
 * for its bytes, and expands environment names where the type asks for it. Values of other types
 * count as not found.
 */
#include "dialogs/registry_value.h"

#include <cstdlib>
#include <vector>

#include "platform/os/registry.h"

namespace dialogs {

namespace {

// "%NAME%" pieces replaced by the environment's values.
std::string ExpandEnvironment(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%" without a closing one is copied as plain text.
        const std::size_t end = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        // With TEMP set to "C:\T", "%TEMP%\a" becomes "C:\T\a"; an unset name keeps its percent
        // signs.
        const char* v = std::getenv(text.substr(i + 1, end - i - 1).c_str());
        out += v ? std::string(v) : text.substr(i, end - i + 1);
        i = end;
    }
    return out;
}

}  // namespace

// One text value of the registry ("" for the key's default value); false
// when there is none.
bool RegistryText(std::uint32_t root, const std::string& key, const std::string& name, std::string& data) {
    os::RegKey k = 0;
    if (os::RegOpenKeyExA(root, key, 0, os::reg::QueryValue, &k) != os::reg::Success) return false;
    std::uint32_t type = 0, size = 0;
    bool found = false;
    if (os::RegQueryValueExA(k, name, nullptr, &type, nullptr, &size) == os::reg::Success &&
        (type == os::reg::String || type == os::reg::ExpandString)) {
        std::vector<std::uint8_t> buf(size + 1);
        std::uint32_t got = size;
        if (os::RegQueryValueExA(k, name, nullptr, &type, buf.data(), &got) == os::reg::Success) {
            data.assign(reinterpret_cast<const char*>(buf.data()), got);
            // The stored size can count the closing null, so the text is cut at the first one.
            if (const auto nul = data.find('\0'); nul != std::string::npos) data.resize(nul);
            if (type == os::reg::ExpandString) data = ExpandEnvironment(data);
        }
        found = true;
    }
    os::RegCloseKey(k);
    return found;
}

}  // namespace dialogs
