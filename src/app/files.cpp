#include "app/files.h"

#include "app/records_view.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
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

namespace {

EntryKind KindOf(unsigned char type) {
    switch (type) {
        case DT_REG: return EntryKind::File;
        case DT_LNK: return EntryKind::Link;
        case DT_UNKNOWN: return EntryKind::Unknown;
        default: return EntryKind::Other;
    }
}

// One reading of the folder.
void ReadFolder(const std::string& folder, const std::function<void(std::string_view name, EntryKind kind)>& each) {
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        each(name, KindOf(e->d_type));
    }
    ::closedir(dir);
}

std::string FolderKey(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// A kept listing: the names read once, then the kernel's notices of every
// name that came or went since. A name that came is "Unknown" until it is
// looked at once (a name cannot change its kind without going and coming
// again, which is noticed).
class KeptFolder {
public:
    explicit KeptFolder(std::string folder) : folder_(std::move(folder)) {}
    ~KeptFolder() { Close(); }
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    int users = 1;
    const std::thread::id owner = std::this_thread::get_id();

    // Each kept entry; false when the listing cannot be trusted now (the
    // caller reads the folder itself).
    bool Each(const std::function<void(std::string_view name, EntryKind kind)>& each) {
        // A callback that lists the same folder again reads it itself.
        if (busy_) return false;
        if (!Current() && !Watch()) return false;
        busy_ = true;
        struct Done {
            bool& b;
            ~Done() { b = false; }
        } done{busy_};
        for (auto& [name, kind] : names_) {
            if (kind == EntryKind::Unknown) kind = LookAt(name);
            each(name, kind);
        }
        return true;
    }

private:
    // Takes in what the kernel reported; false when the kept names can no
    // longer be trusted.
    bool Current() {
        if (fd_ < 0) return false;
        // The folder's name must still lead to the folder watched (a parent
        // renamed, the folder replaced).
        struct stat st {};
        if (::stat(folder_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) return Close();
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? true : Close();
            if (n == 0) return Close();
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                // Notices were lost, or the folder itself went.
                if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) return Close();
                if (e->len == 0) continue;
                const std::string name(e->name);
                if (e->mask & (IN_CREATE | IN_MOVED_TO)) names_[name] = EntryKind::Unknown;
                else if (e->mask & (IN_DELETE | IN_MOVED_FROM)) names_.erase(name);
            }
        }
    }

    // Starts watching and reads the folder once; false when it cannot be
    // watched.
    bool Watch() {
        Close();
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) return false;
        // Watched first, read second: whatever changes while it is read is
        // reported too, and taken in after the reading in its order.
        constexpr std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                       IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
        struct stat st {};
        if (::inotify_add_watch(fd_, folder_.c_str(), mask) < 0 || ::lstat(folder_.c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode))
            return Close();
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        names_.clear();
        ReadFolder(folder_, [&](std::string_view name, EntryKind kind) { names_[std::string(name)] = kind; });
        return Current();
    }

    EntryKind LookAt(const std::string& name) const {
        struct stat st {};
        if (::lstat((folder_ + "/" + name).c_str(), &st) != 0) return EntryKind::Unknown;
        if (S_ISREG(st.st_mode)) return EntryKind::File;
        if (S_ISLNK(st.st_mode)) return EntryKind::Link;
        return EntryKind::Other;
    }

    bool Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        names_.clear();
        return false;
    }

    std::string folder_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::map<std::string, EntryKind> names_;
    bool busy_ = false;
};

std::mutex gKeptLock;
std::map<std::string, std::unique_ptr<KeptFolder>>& Kept() {
    static std::map<std::string, std::unique_ptr<KeptFolder>> kept;
    return kept;
}

}  // namespace

KeepListing::KeepListing(const std::string& folder) : folder_(FolderKey(folder)) {
    std::lock_guard<std::mutex> hold(gKeptLock);
    std::unique_ptr<KeptFolder>& k = Kept()[folder_];
    if (k) ++k->users;
    else k = std::make_unique<KeptFolder>(folder_);
}

KeepListing::~KeepListing() {
    std::lock_guard<std::mutex> hold(gKeptLock);
    auto it = Kept().find(folder_);
    if (it != Kept().end() && --it->second->users == 0) Kept().erase(it);
}

void ListFolder(const std::string& folder, const std::function<void(std::string_view name, EntryKind kind)>& each) {
    {
        std::unique_lock<std::mutex> hold(gKeptLock);
        if (!Kept().empty()) {
            auto it = Kept().find(FolderKey(folder));
            if (it != Kept().end()) {
                // The listing is the window thread's; another thread reads
                // the folder itself.
                KeptFolder& k = *it->second;
                hold.unlock();
                if (std::this_thread::get_id() == k.owner && k.Each(each)) return;
            }
        }
    }
    ReadFolder(folder, each);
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

bool AppendToFile(const std::string& path, const std::string& text) { return vb::own::AppendFile(path, text); }

bool WriteWholeFile(const std::string& path, const std::string& text, bool own) {
    try {
        vb::WriteFileBytes(path, text, {.newFileMode = own ? vb::own::kFileMode : -1});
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
#include "platform/vb/own_files.h"

std::string BrowseForFolder(long, const std::string& title) {
    std::string folder = os::BrowseForFolder(title);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}
