/*
 * Translates between "file:" addresses and local paths, and decides whether two paths mean the
 * same place. Reading an address cuts off the scheme, the query and the host before it decodes the
 * escapes; writing one goes through EscapePath, whose kept characters leave nothing that the
 * reading side would take for a mark. The comparisons both rest on ComparablePath, which asks the
 * file system and gives the empty text when it can't answer. Nothing is stored between calls, so
 * an answer holds for the links as they stand at that moment.
 */
#include "platform/inet/file_address.h"

#include <filesystem>
#include <system_error>

#include "platform/inet/ascii.h"
#include "platform/inet/url.h"

namespace inet {

namespace fs = std::filesystem;

bool IsFileAddress(std::string_view text) {
    return text.size() >= 5 && ascii::Lower(std::string(text.substr(0, 5))) == "file:";
}

std::string FileAddressToPath(std::string_view address) {
    if (!IsFileAddress(address)) return std::string(address);
    std::string_view s = address.substr(5);
    // The query and fragment are not part of the name: a "?" or "#" that is
    // part of one stands escaped.
    s = s.substr(0, s.find_first_of("?#"));
    std::string host;
    if (s.size() >= 2 && s[0] == '/' && s[1] == '/') {
        s.remove_prefix(2);
        std::size_t slash = s.find('/');
        host = std::string(s.substr(0, slash));
        s = slash == std::string_view::npos ? std::string_view() : s.substr(slash);
    }
    // Decoded only after the cuts above, so "a%23b?x" loses "?x" and still gives the name "a#b".
    std::string path = UnescapeUrl(s);
    // A NUL would end the name early at the system call: another file.
    if (path.find('\0') != std::string::npos) return {};
    // "/C:/x": a drive path written with the root slash of an address.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':' &&
        ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z')))
        path.erase(0, 1);
    // "file://C:/x": a drive where the host would stand.
    if (host.size() == 2 && host[1] == ':' && ((host[0] >= 'A' && host[0] <= 'Z') || (host[0] >= 'a' && host[0] <= 'z')))
        return host + path;
    if (!host.empty() && ascii::Lower(host) != "localhost") return "//" + host + path;
    return path;
}

std::string PathToFileAddress(std::string_view path) {
    std::string out = "file://";
    if (path.empty() || path[0] != '/') out += '/';
    return out + EscapePath(path);
}

std::string EscapePath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // Unsigned, because a negative char would make the shift below index outside `hex`. The
        // byte 0xD0 gives the digits at 13 and 0: "%D0".
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) {
            switch (c) {
                case '-': case '.': case '_': case '~': case '/': case '!': case '$': case '&': case '\'':
                case '(': case ')': case '*': case '+': case ',': case ';': case '=': case ':': case '@':
                    keep = true;
                    break;
                default:
                    break;
            }
        }
        if (keep) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ComparablePath(const std::string& path) {
    if (path.empty()) return {};
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) return {};
    fs::path c = fs::weakly_canonical(p, ec);
    // Without an answer from the disk, "." and ".." are resolved in the text alone and links stay
    // unfollowed.
    if (ec) c = p.lexically_normal();
    std::string s = c.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool SamePath(const std::string& a, const std::string& b) {
    std::string x = ComparablePath(a);
    // The empty text means failure, so two paths that both fail don't count as the same.
    return !x.empty() && x == ComparablePath(b);
}

bool PathWithin(const std::string& path, const std::string& folder) {
    std::string p = ComparablePath(path), f = ComparablePath(folder);
    if (p.empty() || f.empty()) return false;
    if (p == f) return true;
    // The root keeps its slash in comparable form, so the test below would look for a second one:
    // in "/a" it would find "a" at index 1.
    if (f == "/") return p[0] == '/';
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

bool IsPlainFileName(std::string_view name) {
    // The length is given because a view built from the bare literal would end at the NUL and
    // leave it out of the set.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) ==
                                                                   std::string_view::npos;
}

}  // namespace inet
