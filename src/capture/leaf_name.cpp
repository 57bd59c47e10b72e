/*
 * Turns text taken from an address into a single file name and keeps record files under the Web
 * folder of gsDataPath. LeafName does the cleaning, and RecordPath accepts only a leaf that
 * LeafName would leave unchanged. RecordPath then has InRecordFolder compare the canonical paths,
 * so the check covers where the file really lands.
 */
#include "capture/leaf_name.h"

#include <filesystem>
#include <system_error>

#include "app/globals.h"
#include "platform/inet/url.h"

namespace capture {

namespace fs = std::filesystem;

namespace {

bool Unsafe(unsigned char c) {
    if (c < 0x20 || c >= 0x7F) return true;
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '\'':
    case '<': case '>': case '|': case '#': case '%':
        return true;
    default:
        return false;
    }
}

// The name cut to the bound, keeping a short extension whole.
std::string Capped(const std::string& name) {
    if (name.size() <= kMaxLeafName) return name;
    // The extension counts with its dot up to 12 bytes, so ".jpeg" survives the cut; a longer tail
    // is cut like the rest.
    std::size_t dot = name.rfind('.');
    std::string ext = (dot != std::string::npos && dot > 0 && name.size() - dot <= 12) ? name.substr(dot) : "";
    return name.substr(0, kMaxLeafName - ext.size()) + ext;
}

// The canonical form of a path whose tail may not exist yet.
bool Canonical(const fs::path& p, fs::path& out) {
    std::error_code ec;
    out = fs::weakly_canonical(p, ec);
    if (ec) return false;
    out = out.lexically_normal();
    return true;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string LeafName(std::string_view text, std::string_view fallback) {
    // Unescaping comes first, so an escaped "%2F" becomes "/" and is then replaced: "a%2Fb" gives
    // "a_b".
    std::string decoded = inet::UnescapeUrl(text);
    std::string name;
    name.reserve(decoded.size());
    for (unsigned char c : decoded) name += Unsafe(c) ? '_' : static_cast<char>(c);
    std::size_t b = name.find_first_not_of(' ');
    std::size_t e = name.find_last_not_of(' ');
    name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
    if (name.empty() || name == "." || name == "..") {
        // A fallback equal to the text would fail the same way. Otherwise the recursion ends
        // because "file" is itself a usable name.
        if (fallback.empty() || fallback == text) return "file";
        return LeafName(fallback, "file");
    }
    if (name[0] == '.') name[0] = '_';
    return Capped(name);
}

std::string RecordFolder(std::string_view docNum) { return gsDataPath + "/Web/" + std::string(docNum) + "/"; }

// An empty docNum accepts the folder of any number. For record 12, "Web/12/../13/a.htm" resolves
// to "13/a.htm" and is refused.
bool InRecordFolder(const std::string& path, std::string_view docNum) {
    if (path.empty() || gsDataPath.empty()) return false;
    if (!docNum.empty() && !AllDigits(docNum)) return false;
    fs::path web, target;
    if (!Canonical(fs::path(gsDataPath) / "Web", web) || !Canonical(fs::path(path), target)) return false;
    // Relative to the Web folder the path must be "<number>/<something>".
    fs::path rel = target.lexically_relative(web);
    auto it = rel.begin();
    if (rel.empty() || it == rel.end()) return false;
    std::string folder = it->string();
    if (!AllDigits(folder) || (!docNum.empty() && folder != docNum)) return false;
    ++it;
    if (it == rel.end()) return false;
    // A trailing slash can leave an empty last component, which names no file.
    for (; it != rel.end(); ++it)
        if (it->string() == ".." || it->string().empty()) return false;
    return true;
}

std::string RecordPath(std::string_view docNum, std::string_view leaf) {
    if (leaf.empty() || LeafName(leaf) != leaf) return {};
    std::string path = RecordFolder(docNum) + std::string(leaf);
    // With an empty docNum the leaf stands where the number belongs, so the result is empty.
    return InRecordFolder(path, docNum) ? path : std::string();
}

}  // namespace capture
