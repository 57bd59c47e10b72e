#include "app/files.h"

#include "app/records_view.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/waits.h"
#include "platform/vb/encoding.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"

namespace fs = std::filesystem;

namespace {

bool EndsWithSep(const std::string& s) { return !s.empty() && s.back() == '/'; }

// The name part of a path as an address-aware splitter sees it: the text
// after the last "/", cut before its first "?".
std::string NamePart(const std::string& path) {
    std::string name = path;
    auto slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    auto q = name.find('?');
    if (q != std::string::npos) name = name.substr(0, q);
    return name;
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 10) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

}  // namespace

bool FileExist(const std::string& path) {
    if (path.empty()) return false;
    if (NamePart(path) == "*") return false;
    std::error_code ec;
    if (InStrText(gOS, "2000")) {
        // The old system's search counts folders and empty files as present.
        return fs::exists(path, ec);
    }
    if (EndsWithSep(path)) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_size > 0;
}

bool DirExists(const std::string& folder) {
    if (folder.empty()) return false;
    std::string f = Trim(folder);
    if (f.size() > 1 && EndsWithSep(f)) f.pop_back();
    if (f.empty()) return false;
    std::error_code ec;
    return fs::is_directory(f, ec);
}

namespace {

bool ReadBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    out = std::move(data);
    return true;
}

}  // namespace

std::string ReadFile(const std::string& path) {
    if (EndsWithSep(path)) return {};
    if (!FileExist(path)) return {};
    std::string bytes;
    if (ReadBytes(path, bytes)) return vb::AnsiToUtf8(bytes);
    // A path carried over from an address may hold a query; the file on disk
    // is the part before it.
    auto q = path.find('?');
    if (q != std::string::npos && ReadBytes(path.substr(0, q), bytes)) return vb::AnsiToUtf8(bytes);
    int number = errno == ENOENT ? 53 : 75;
    LogErr("ReadFile", number, vb::ErrorText(number), 3, "");
    return {};
}

std::string GetFileExt(const std::string& path) {
    auto dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string GetFileName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetFileBaseName(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return path.substr(0, dot);
    if (dot < slash) return {};
    return path.substr(slash + 1, dot - slash - 1);
}

std::string GetParentFolder(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::int32_t DocNumFromPath(const std::string& path) {
    auto last = path.rfind('/');
    if (last == std::string::npos) return 0;
    std::string::size_type start = 0;
    if (last > 0) {
        auto before = path.rfind('/', last - 1);
        if (before != std::string::npos) start = before + 1;
    }
    std::string folder = path.substr(start, last - start);
    if (!AllDigits(folder)) return 0;
    long long n = std::stoll(folder);
    return n > INT32_MAX ? 0 : static_cast<std::int32_t>(n);
}

void ListFolder(const std::string& folder, const std::function<void(std::string_view name, EntryKind kind)>& each) {
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        EntryKind kind = EntryKind::Other;
        switch (e->d_type) {
            case DT_REG: kind = EntryKind::File; break;
            case DT_LNK: kind = EntryKind::Link; break;
            case DT_UNKNOWN: kind = EntryKind::Unknown; break;
            default: break;
        }
        each(name, kind);
    }
    ::closedir(dir);
}

bool PlainFile(const std::string& folder, std::string_view name, EntryKind kind, bool followLinks) {
    if (kind == EntryKind::File) return true;
    if (kind == EntryKind::Other || (kind == EntryKind::Link && !followLinks)) return false;
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    struct stat st {};
    return (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0 && S_ISREG(st.st_mode);
}

std::int32_t GetTotalFilesInDir(const std::string& folder, bool onlyOrig) {
    if (folder.empty()) {
        PlaySnd(5);
        app::PauseMs(400);
        PlaySnd(7);
        return 0;
    }
    std::int32_t n = 0;
    ListFolder(folder, [&](std::string_view name, EntryKind kind) {
        if (name.empty() || name[0] == '.') return;
        if (onlyOrig) {
            if (name.size() < 5) return;
            std::string tail(name.substr(name.size() - 5));
            for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (tail != ".orig") return;
        }
        if (PlainFile(folder, name, kind, false)) ++n;
    });
    return n;
}

bool RmTree(const std::string& folder) {
    std::string dir = folder;
    if (dir.size() > 1 && EndsWithSep(dir)) dir.pop_back();
    if (gsDataPath.empty() || dir.empty()) return false;
    // While the tutorial record is the current one nothing is removed.
    if (app::CurrentDocNumText() == "1") return false;

    std::error_code ec;
    // The folder must lie directly inside the data folder's Web folder, both
    // taken on their real paths so that ".." or a link cannot lead elsewhere.
    fs::path web = fs::canonical(fs::path(gsDataPath) / "Web", ec);
    if (ec) return false;
    fs::path lexical = fs::path(dir);
    if (fs::is_symlink(lexical, ec)) return false;
    fs::path real = fs::canonical(lexical, ec);
    if (ec) return false;
    if (real.parent_path() != web) return false;
    std::string name = real.filename().string();
    if (!AllDigits(name)) return false;
    long long n = std::stoll(name);
    if (n <= 1 || n > INT32_MAX) return false;  // never the tutorial record
    auto dirNum = static_cast<std::int32_t>(n);
    if (dirNum == glLastDocNum || dirNum == glLastCurRec) {
        if (giDebug != 0) {
            app::Box("__ RmTree __  EXITING to avoid deleting existing saved page  \r"
                       "glLastDocNum: " + std::to_string(glLastDocNum) + "\r"
                       "glLastCurRec: " + std::to_string(glLastCurRec) + "\r"
                       "lDirNum: " + std::to_string(dirNum),
                       app::vbExclamation, "      Exiting RmTree");
        }
        return false;
    }
    // A process whose current folder is the one going away would keep it
    // busy on some systems; step out of it first.
    if (fs::equivalent(fs::current_path(ec), real, ec)) fs::current_path(web, ec);
    fs::remove_all(real, ec);
    bool gone = !fs::exists(real);
    if (!gone && giDebug != 0)
        app::Box("RmTree FAILED with:  " + dir, app::vbExclamation, "RmTree");
    app::DoEventsOnce();
    return gone;
}

namespace app {

bool AppendToFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    try {
        vb::WriteFileBytes(path, text);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

bool AskOverwrite(const std::string& path) {
    return Box(path + " already exists. \r\rDo you want to overwrite it ? ", vbOKCancel + vbQuestion,
               "              File Already Exists ") == vbOK;
}

}  // namespace app

#include "platform/os/folder_picker.h"

std::string BrowseForFolder(long, const std::string& title) {
    std::string folder = os::BrowseForFolder(title);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
