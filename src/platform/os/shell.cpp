/*
 * Decides what may be opened on the desktop and hands it to the opener in use, and works out the
 * user's folders. ShellOpen passes a target through CheckOpenTarget, which sorts it by scheme and
 * returns the text to hand on or nothing; only a returned text reaches the Opener. That opener
 * lives in one process-wide slot, filled on first use or by SetOpener. DocumentsFolder is
 * separate: it reads the user-dirs text through ParseUserDir and falls back to a fixed name.
 */
#include "platform/os/shell.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "platform/inet/file_address.h"
#include "platform/os/files.h"
#include "platform/os/process.h"

namespace os {

namespace {

// Null means that no choice has been made; the next GetOpener then picks the default and keeps it
// until SetOpener changes it.
std::shared_ptr<Opener>& CurrentOpener() {
    static std::shared_ptr<Opener> opener;
    return opener;
}

// The scheme of an address ("http"), or empty when it has none. A single
// letter before ":" is a drive, not a scheme.
std::string SchemeOf(const std::string& s) {
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon < 2) return {};
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
    }
    return AsciiLower(s.substr(0, colon));
}

bool HasHost(const std::string& s, size_t schemeLength) {
    size_t p = schemeLength + 1;
    if (s.compare(p, 2, "//") != 0) return false;
    p += 2;
    return p < s.size() && s[p] != '/' && s[p] != '?' && s[p] != '#';
}

bool ExistingLocal(const std::string& path) { return FileExists(path) || FolderExists(path); }

}  // namespace

std::string DesktopOpener::Program() const { return FindProgram("xdg-open"); }

bool DesktopOpener::Open(const std::string& target) {
    std::string opener = FindProgram("xdg-open");
    if (opener.empty()) return false;
    return StartForUser({opener, target});
}

std::shared_ptr<Opener> GetOpener() {
    auto& o = CurrentOpener();
    if (!o) {
        if (IsHeadless()) o = std::make_shared<RecordingOpener>();
        else o = std::make_shared<DesktopOpener>();
    }
    return o;
}

void SetOpener(std::shared_ptr<Opener> opener) { CurrentOpener() = std::move(opener); }

// Rebuilds the query from the kept fields, with names compared in lower case but copied as
// written: "mailto:x?attach=f&Subject=Hi&body=Yo" becomes "mailto:x?Subject=Hi&body=Yo". The
// separator turns to "&" only after a field is kept, so the first one kept always follows "?", and
// with none kept the "?" goes too.
std::string KeptMailFields(const std::string& address) {
    const std::size_t q = address.find('?');
    if (q == std::string::npos) return address;
    std::string out = address.substr(0, q);
    char sep = '?';
    for (std::size_t i = q + 1; i <= address.size();) {
        std::size_t end = address.find('&', i);
        if (end == std::string::npos) end = address.size();
        const std::string field = address.substr(i, end - i);
        std::string name = field.substr(0, field.find('='));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "subject" || name == "body" || name == "cc" || name == "bcc") {
            out += sep + field;
            sep = '&';
        }
        i = end + 1;
    }
    return out;
}

std::optional<std::string> CheckOpenTarget(const std::string& target) {
    std::string t = target;
    size_t b = t.find_first_not_of(" \t");
    size_t e = t.find_last_not_of(" \t");
    t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    // Quotes come off after the outer blanks, so blanks inside the quotes stay part of the target.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    if (t.empty()) return std::nullopt;
    for (unsigned char c : t)
        if (c < 0x20 || c == 0x7F) return std::nullopt;

    std::string scheme = SchemeOf(t);
    if (scheme == "http" || scheme == "https" || scheme == "ftp") {
        if (!HasHost(t, scheme.size())) return std::nullopt;
        return t;
    }
    if (scheme == "mailto") return KeptMailFields(t);
    if (scheme == "file") {
        // file:///path or file://localhost/path, naming something that exists.
        if (t.compare(5, 2, "//") != 0) return std::nullopt;
        std::string path = inet::FileAddressToPath(t);
        if (path.empty() || path[0] != '/' || path.compare(0, 2, "//") == 0 || !ExistingLocal(path))
            return std::nullopt;
        if (IsRunnableFile(path)) return std::nullopt;
        // The address goes on as it was given; the decoded path served only for the checks.
        return t;
    }
    // A file name with a colon after two or more scheme characters, such as "ab:c", is refused
    // here even if it exists. "C:\x" has no scheme by SchemeOf and goes on to the existence test.
    if (!scheme.empty()) return std::nullopt;
    // A local path. Its canonical form is absolute, so the opener can never
    // take it for an option.
    if (!ExistingLocal(t)) return std::nullopt;
    std::string canonical = CanonicalPath(t);
    if (canonical.empty() || IsRunnableFile(canonical)) return std::nullopt;
    return canonical;
}

bool IsRunnableFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link is judged by the mode of its target. Folders and missing paths
    // are not runnable, which lets CheckOpenTarget accept folders.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole text is the name.
    // Only the part after the last dot counts: "a.txt.SH" gives "sh".
    const std::string name = AsciiLower(path.substr(path.rfind('/') + 1));
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        static const char* const kinds[] = {"desktop", "exe", "com", "bat", "cmd", "msi", "scr", "pif", "jar",
                                            "sh", "bash", "csh", "ksh", "zsh", "run", "appimage", "py", "pl",
                                            "rb", "vbs", "ps1"};
        const std::string ext = name.substr(dot + 1);
        for (const char* k : kinds)
            if (ext == k) return true;
    }
    // Sixteen bytes are enough for the longest mark, "[Desktop Entry]", which has 15. The count
    // read bounds the string, so a shorter file is compared only on what it holds.
    char head[16] = {};
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        const std::string h(head, n);
        if (h.rfind("#!", 0) == 0 || h.rfind("\x7f" "ELF", 0) == 0 || h.rfind("[Desktop Entry]", 0) == 0) return true;
    }
    return false;
}

bool ShellOpen(const std::string& target) {
    auto checked = CheckOpenTarget(target);
    if (!checked) return false;
    return GetOpener()->Open(*checked);
}

// The last usable line for the name wins; a later line that is unquoted or holds a relative path
// leaves the earlier result in place.
std::string ParseUserDir(const std::string& userDirs, const std::string& name, const std::string& home) {
    std::istringstream in(userDirs);
    std::string line, found;
    while (std::getline(in, line)) {
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line[b] == '#') continue;
        line = line.substr(b);
        if (line.rfind(name + "=", 0) != 0) continue;
        std::string value = line.substr(name.size() + 1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // Backslash escapes in the quoted value.
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            // Skips the backslash and takes the next character literally; a lone backslash at the
            // very end is kept.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        // With home "/h", "$HOME/Docs" gives "/h/Docs", while "$HOMEX" does not count as the
        // variable. "$HOME/" gives "/h/", and the trimming after the loop makes it "/h", which
        // lets DocumentsFolder recognise the home folder.
        if (unescaped.rfind("$HOME", 0) == 0 && (unescaped.size() == 5 || unescaped[5] == '/'))
            found = home + unescaped.substr(5);
        else if (!unescaped.empty() && unescaped[0] == '/')
            found = unescaped;
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return found;
}

std::string DocumentsFolder() {
    std::string home = HomeFolder();
    if (auto text = ReadWholeFile(ConfigHome() + "/user-dirs.dirs")) {
        std::string dir = ParseUserDir(*text, "XDG_DOCUMENTS_DIR", home);
        // A documents entry that is the home folder itself means "none".
        if (!dir.empty() && dir != home) return dir;
    }
    return home + "/Documents";
}

std::string SystemDrive() { return HomeFolder(); }
std::string WindowsFolder() { return "/usr"; }
std::string SystemFolder() { return "/usr/lib"; }

}  // namespace os
