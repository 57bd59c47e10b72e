#include "platform/os/settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/os/files.h"
#include "platform/os/settings_file.h"

namespace os {

namespace {

std::string gSettingsFolder;

using settings_file::Entry;
using settings_file::Ini;
using settings_file::Section;

const char kHex[] = "0123456789ABCDEF";

void AppendEscape(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Names (sections, keys) escape everything the layout gives a meaning to;
// values only what would end the line or hide at its ends.
std::string Escape(const std::string& s, bool name) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool edgeBlank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == s.size());
        bool special = c < 0x20 || c == 0x7F || c == '%' || edgeBlank ||
                       (name && (c == '=' || c == '[' || c == ']' || c == ';' || c == '#'));
        if (special) AppendEscape(out, c);
        else out += static_cast<char>(c);
    }
    return out;
}

// A "%" that does not start a valid escape is kept as it stands, so a file
// edited by hand still reads.
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexDigitValue(s[i + 1]);
            int lo = HexDigitValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

const Section* FindSection(const Ini& ini, const std::string& name) {
    for (auto& s : ini)
        if (SameTextAscii(s.name, name)) return &s;
    return nullptr;
}
Section* FindSection(Ini& ini, const std::string& name) {
    return const_cast<Section*>(FindSection(std::as_const(ini), name));
}

const Entry* FindEntry(const Section& sec, const std::string& key) {
    for (auto& e : sec.entries)
        if (SameTextAscii(e.key, key)) return &e;
    return nullptr;
}
Entry* FindEntry(Section& sec, const std::string& key) {
    return const_cast<Entry*>(FindEntry(std::as_const(sec), key));
}

// True when the value was not stored yet.
bool Set(Ini& ini, const std::string& section, const std::string& key, const std::string& value) {
    Section* sec = FindSection(ini, section);
    if (!sec) {
        ini.push_back(Section{section, {}});
        sec = &ini.back();
    }
    if (Entry* e = FindEntry(*sec, key)) {
        if (e->value == value) return false;
        e->value = value;
    } else {
        sec->entries.push_back(Entry{key, value});
    }
    return true;
}

// A settings file as last read, kept while the file is the same one: the
// program asks for settings far more often than anyone writes them (a run of
// linked pages asks for one at every page), and every write here, as by a
// careful editor, puts a new file in the old one's place.
struct ReadIni {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    std::shared_ptr<const Ini> ini;
};
std::mutex gReadLock;
std::map<std::string, ReadIni> gRead;

bool SameFile(const ReadIni& r, const struct stat& st) {
    return r.dev == st.st_dev && r.ino == st.st_ino && r.size == st.st_size && r.mtime.tv_sec == st.st_mtim.tv_sec &&
           r.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

std::shared_ptr<const Ini> Read(const std::string& file) {
    static const auto kNone = std::make_shared<const Ini>();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return kNone;
    {
        std::lock_guard<std::mutex> hold(gReadLock);
        auto it = gRead.find(file);
        if (it != gRead.end() && SameFile(it->second, st)) return it->second.ini;
    }
    auto text = ReadWholeFile(file);
    auto ini = std::make_shared<const Ini>(text ? settings_file::Parse(*text) : Ini{});
    // Kept only when the file did not change while it was read.
    struct stat after {};
    if (text && ::stat(file.c_str(), &after) == 0 && after.st_ino == st.st_ino && after.st_size == st.st_size &&
        after.st_mtim.tv_sec == st.st_mtim.tv_sec && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec) {
        std::lock_guard<std::mutex> hold(gReadLock);
        if (gRead.size() > 32) gRead.clear();
        gRead[file] = ReadIni{st.st_dev, st.st_ino, st.st_size, st.st_mtim, ini};
    }
    return ini;
}

Ini Load(const std::string& file) { return *Read(file); }

// Holds the user-wide lock of the settings folder while a file is rewritten.
// One lock file serves every application name, so deleting a file never
// races with a process waiting for its lock.
class FolderLock {
public:
    FolderLock() {
        fd_ = ::open((SettingsFolder() + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Reads, changes and writes back one application's file. `change` returns
// false when it changed nothing, so nothing is written.
bool Modify(const std::string& app, const std::function<bool(Ini&)>& change) {
    std::string file = SettingsFile(app);
    if (file.empty()) return false;
    if (!MakeFolders(SettingsFolder())) return false;
    FolderLock lock;
    Ini ini = Load(file);
    if (!change(ini)) return true;
    return WriteFileAtomically(file, settings_file::Format(ini));
}

bool ValidName(const std::string& s) { return !s.empty(); }

}  // namespace

namespace settings_file {

Ini Parse(const std::string& text) {
    Ini ini;
    std::optional<std::string> current;
    // An editor's byte-order mark would hide the first section's header, and
    // the next save would drop that whole section.
    size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() == ']' && line.size() >= 2) {
                current = Unescape(line.substr(1, line.size() - 2));
                if (!FindSection(ini, *current)) ini.push_back(Section{*current, {}});
            } else {
                current.reset();  // a broken header: its keys belong nowhere
            }
            continue;
        }
        size_t eq = line.find('=');
        if (!current || eq == std::string::npos || eq == 0) continue;
        std::string key = Unescape(Trim(line.substr(0, eq)));
        if (key.empty()) continue;
        Set(ini, *current, key, Unescape(Trim(line.substr(eq + 1))));
    }
    return ini;
}

std::string Format(const Ini& ini) {
    std::string out;
    for (const auto& sec : ini) {
        if (sec.entries.empty()) continue;
        if (!out.empty()) out += '\n';
        out += '[' + Escape(sec.name, true) + "]\n";
        for (const auto& e : sec.entries) out += Escape(e.key, true) + '=' + Escape(e.value, false) + '\n';
    }
    return out;
}

}  // namespace settings_file

std::string SettingsFolder() {
    return gSettingsFolder.empty() ? ConfigHome() + "/eNotra" : gSettingsFolder;
}

void SetSettingsFolder(std::string folder) { gSettingsFolder = std::move(folder); }

std::string SettingsFile(const std::string& app) {
    if (app.empty()) return {};
    // The application name becomes one file name: "/" and control
    // characters are escaped, and so is a leading "." (no hidden files).
    std::string name;
    for (size_t i = 0; i < app.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(app[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '%' || (i == 0 && c == '.')) AppendEscape(name, c);
        else name += static_cast<char>(c);
    }
    return SettingsFolder() + "/" + name + ".ini";
}

std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
    std::string file = SettingsFile(app);
    if (file.empty()) return defaultValue;
    const auto ini = Read(file);
    if (const Section* sec = FindSection(*ini, section))
        if (const Entry* e = FindEntry(*sec, key)) return e->value;
    return defaultValue;
}

bool SaveSettings(const std::string& app, const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    if (!ValidName(section)) return false;
    for (const auto& [key, value] : entries)
        if (!ValidName(key)) return false;
    return Modify(app, [&](Ini& ini) {
        bool changed = false;
        for (const auto& [key, value] : entries) changed = Set(ini, section, key, value) || changed;
        return changed;
    });
}

bool SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    return SaveSettings(app, section, {{key, value}});
}

bool DeleteSetting(const std::string& app, const std::string& section, const std::string& key) {
    if (SettingsFile(app).empty()) return false;
    if (!FileExists(SettingsFile(app))) return true;
    return Modify(app, [&](Ini& ini) {
        Section* sec = FindSection(ini, section);
        if (!sec) return false;
        auto& es = sec->entries;
        size_t before = es.size();
        std::erase_if(es, [&](const Entry& e) { return SameTextAscii(e.key, key); });
        return es.size() != before;
    });
}

bool DeleteSetting(const std::string& app, const std::string& section) {
    if (SettingsFile(app).empty()) return false;
    if (!FileExists(SettingsFile(app))) return true;
    return Modify(app, [&](Ini& ini) {
        size_t before = ini.size();
        std::erase_if(ini, [&](const Section& s) { return SameTextAscii(s.name, section); });
        return ini.size() != before;
    });
}

bool DeleteSetting(const std::string& app) {
    std::string file = SettingsFile(app);
    if (file.empty()) return false;
    if (!FolderExists(SettingsFolder())) return true;
    FolderLock lock;
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                               const std::string& section) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string file = SettingsFile(app);
    if (file.empty()) return out;
    const auto ini = Read(file);
    if (const Section* sec = FindSection(*ini, section))
        for (auto& e : sec->entries) out.emplace_back(e.key, e.value);
    return out;
}

}  // namespace os
