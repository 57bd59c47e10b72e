#include "capture/common/leaf_name.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/records_view.h"
#include "app/url_forms.h"
#include "capture/common/import_state.h"
#include "db/recstore.h"
#include "platform/ui/basic_controls.h"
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
    std::string decoded = inet::UnescapeUrl(text);
    std::string name;
    name.reserve(decoded.size());
    for (unsigned char c : decoded) name += Unsafe(c) ? '_' : static_cast<char>(c);
    std::size_t b = name.find_first_not_of(' ');
    std::size_t e = name.find_last_not_of(' ');
    name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
    if (name.empty() || name == "." || name == "..") {
        if (fallback.empty() || fallback == text) return "file";
        return LeafName(fallback, "file");
    }
    if (name[0] == '.') name[0] = '_';
    return Capped(name);
}

std::string RecordFolder(std::string_view docNum) { return gsDataPath + "/Web/" + std::string(docNum) + "/"; }

namespace {

// Record folders already proven to lie in the Web folder, by the directory
// they were (device and inode). A capture checks thousands of paths in one
// folder; making each canonical again costs a readlink and a stat for every
// component of the data path. The proof holds while the folder's name still
// leads to that same directory.
struct ProvenFolder {
    dev_t dev;
    ino_t ino;
};
std::mutex gProvenLock;
std::map<std::string, ProvenFolder> gProven;

bool SameDirectory(const std::string& folder, ProvenFolder* now) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    *now = {st.st_dev, st.st_ino};
    return true;
}

// The quick answer for the usual case, a plain name right in a record folder
// proven before that is no link itself: 1 = inside, 0 = not known.
int QuickInside(const std::string& path, std::string_view docNum, std::string* folderOut) {
    const std::string web = gsDataPath + "/Web/";
    if (path.compare(0, web.size(), web) != 0) return 0;
    const std::size_t slash = path.find('/', web.size());
    if (slash == std::string::npos) return 0;
    const std::string_view number(path.data() + web.size(), slash - web.size());
    if (!AllDigits(number) || (!docNum.empty() && number != docNum)) return 0;
    const std::string_view leaf(path.data() + slash + 1, path.size() - slash - 1);
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return 0;
    *folderOut = path.substr(0, slash);
    ProvenFolder now{};
    if (!SameDirectory(*folderOut, &now)) return 0;
    {
        std::lock_guard<std::mutex> hold(gProvenLock);
        auto it = gProven.find(*folderOut);
        if (it == gProven.end() || it->second.dev != now.dev || it->second.ino != now.ino) return 0;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return S_ISLNK(st.st_mode) ? 0 : 1;
    return errno == ENOENT ? 1 : 0;
}

void Prove(const std::string& folder) {
    ProvenFolder now{};
    if (folder.empty() || !SameDirectory(folder, &now)) return;
    std::lock_guard<std::mutex> hold(gProvenLock);
    if (gProven.size() > 64) gProven.clear();
    gProven[folder] = now;
}

}  // namespace

bool InRecordFolder(const std::string& path, std::string_view docNum) {
    if (path.empty() || gsDataPath.empty()) return false;
    if (!docNum.empty() && !AllDigits(docNum)) return false;
    std::string quickFolder;
    if (QuickInside(path, docNum, &quickFolder) == 1) return true;
    if (!quickFolder.empty()) {
        // The folder is proven by the long way once: it and Web made
        // canonical, the folder must be Web/<number> itself.
        fs::path webDir, folderDir;
        if (Canonical(fs::path(gsDataPath) / "Web", webDir) && Canonical(fs::path(quickFolder), folderDir)) {
            fs::path rel = folderDir.lexically_relative(webDir);
            if (std::distance(rel.begin(), rel.end()) == 1 && AllDigits(rel.begin()->string()) &&
                rel.begin()->string() == quickFolder.substr(quickFolder.rfind('/') + 1))
                Prove(quickFolder);
        }
    }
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
    for (; it != rel.end(); ++it)
        if (it->string() == ".." || it->string().empty()) return false;
    return true;
}

namespace {

// Per record folder and name, the number it was last found free at: every
// number below it was taken then, on the disk or by another address. A page
// naming hundreds of files "0.png" (each in a folder of its own) would
// otherwise look on the disk for every taken number again for each.
std::map<std::string, int>& FreeFrom() {
    static std::map<std::string, int> from;
    return from;
}

}  // namespace

std::string FreeLeafName(std::string_view docNum, std::string_view leaf, std::string_view address) {
    std::string name(leaf);
    std::size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
    int& from = FreeFrom()[std::string(docNum) + '\n' + name];
    // Only an address saved under some name can hold one of the taken
    // names: a new address starts where the free numbers begin.
    const bool saved = !address.empty() && !NameOfAddress(docNum, address).empty();
    for (int n = saved ? 0 : from; n <= 200; ++n) {
        std::string candidate = n == 0 ? name : base + std::to_string(n) + ext;
        if (n < from) {
            // Taken before; only whose it is may have changed.
            if (!address.empty() && AddressOfName(docNum, candidate) == address) return candidate;
            continue;
        }
        std::string holder = AddressOfName(docNum, candidate);
        // A name another address holds is taken: no need to look at its path.
        if (!holder.empty() && holder != address) continue;
        // Only looked at here, not written: whatever writes the name proves
        // its path then (RecordPath), as a name that is no single safe
        // component is refused there.
        if (LeafName(candidate) != candidate) return name;
        if (!address.empty() && holder == address) return candidate;
        struct stat st {};
        if (holder.empty() && ::lstat((RecordFolder(docNum) + candidate).c_str(), &st) != 0) {
            from = n;
            return candidate;
        }
    }
    return name;
}

std::string RecordPath(std::string_view docNum, std::string_view leaf) {
    if (leaf.empty() || LeafName(leaf) != leaf) return {};
    std::string path = RecordFolder(docNum) + std::string(leaf);
    return InRecordFolder(path, docNum) ? path : std::string();
}

}  // namespace capture

namespace capture {

// ---- Names taken from references and page addresses ----

using nocase::Ends;
using nocase::Has;

std::string JustifyImageName(std::string_view reference) {
    std::string name = TrimSubdir(reference);
    if (IsWebResourceFile(GetDomain(reference)) && !IsWebResourceFile(name)) return std::string(reference);
    if (!IsImageFile(name) && !IsVideo(name)) return std::string(reference);
    static const struct {
        const char* ending;
        std::size_t kept;
    } rules[] = {{".gif", 4},  {".jpg", 4},  {".js", 3},   {".css", 4},  {".swf", 4},  {".jpeg", 5}, {".flv", 4},
                 {".png", 4},  {".jp2", 4},  {".sid", 4},  {".bmp", 4},  {".jpe", 4},  {".mpeg", 5}, {".mpg", 4},
                 {".avi", 4},  {".wmv", 4},  {".asf", 4},  {".mpe", 5},  {".mp2v", 5}, {".mp2", 4},  {".mpa", 4},
                 {".mpv2", 5}, {".flc", 4},  {".mp3", 4},  {".m3u", 4},  {".m4u", 4},  {".mpv", 4}};
    std::string_view r = reference;
    std::string cut(reference);
    for (const auto& rule : rules) {
        std::string_view e = rule.ending;
        if (!Has(r, e) || Ends(r, e)) continue;
        if (e == ".jpe" && Ends(r, ".jpeg")) continue;
        std::size_t at;
        if (e == ".swf" && !Has(r, ".swf.swf"))
            at = nocase::Find(r, e);
        else
            at = vb::bytes::RFind(r, e, r.size(), vb::vbTextCompare);
        cut = std::string(r.substr(0, std::min(r.size(), at + rule.kept)));
        break;
    }
    std::size_t b = cut.find_first_not_of(' '), e = cut.find_last_not_of(' ');
    if (b == std::string::npos) return std::string(reference);
    return cut.substr(b, e - b + 1);
}

bool HasBadFileChars(std::string_view text) {
    bool colonAllowed = Has(gUrl, "wikipedia.org");
    for (char c : text)
        if (c == '\\' || c == '/' || c == '*' || c == '<' || c == '>' || c == '"' || c == '?' ||
            (c == ':' && !colonAllowed))
            return true;
    return false;
}

std::string GetHtmlFromUrl2(std::string_view sUrl) {
    if (Ends(sUrl, "/") || sUrl.find('.') == std::string_view::npos) return "index.html";
    std::size_t q = sUrl.find('?');
    std::size_t last = sUrl.rfind('/');
    if (q != std::string_view::npos && last != std::string_view::npos && q < last) {
        std::size_t before = sUrl.rfind('/', q);
        return std::string(sUrl.substr(before + 1, q - before - 1));
    }
    std::string name(last == std::string_view::npos ? sUrl : sUrl.substr(last + 1));
    static const std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_.()[]{}!&~`";
    if (name.find_first_not_of(allowed) != std::string::npos) {
        std::size_t cutAt = name.find('?');
        if (cutAt == std::string::npos) cutAt = name.find('#');
        if (cutAt != std::string::npos) name = name.substr(0, cutAt);
    }
    return name.empty() ? "index.html" : name;
}

bool SetWebRootName(bool bKeepName) {
    std::string docNum;
    if (records::Header().txtRecNum) docNum = records::Header().txtRecNum->Text();
    if (docNum.empty()) docNum = app::CurrentDocNumText();
    std::string name = IsHtmlFileName(gUrl) ? GetHtmlFromUrl2(gUrl) : "index.html";
    auto endsIn = [&](const char* e) { return name.size() >= 3 && nocase::Same(name.substr(name.size() - 3), e); };
    for (const char* e : {"xml", "jsp", "dll", "adp"})
        if (endsIn(e)) name = name.substr(0, name.size() - 3) + "htm";
    if (Has(name, ".mhtml")) name = name.substr(0, name.size() - 5) + "htm";
    for (const char* e : {"asp", "exe"})
        if (endsIn(e)) name = name.substr(0, name.size() - 3) + "htm";
    if (name.empty() || name.find('.') == std::string::npos) name = "index.html";
    name = LeafName(name, "index.html");
    std::error_code ec;
    bool folder = !docNum.empty() && fs::is_directory(RecordFolder(docNum), ec);
    if (folder && !bKeepName) {
        name = FreeLeafName(docNum, name, gUrl);
        RememberAddressName(docNum, gUrl, name);
    }
    msFile = name;
    return folder;
}

// ---- The capture's names ----

namespace {

// References compare without case; addresses and file names exactly (a
// server and this file system tell A.gif from a.gif).
std::string Key(std::string_view reference) { return vb::bytes::LCase(reference); }
std::string Key(std::string_view docNum, std::string_view exact) {
    return std::string(docNum) + '\n' + std::string(exact);
}

std::map<std::string, std::string>& SavedNames() {
    static std::map<std::string, std::string> names;
    return names;
}
// Record folder and address -> name, and record folder and name -> address.
std::map<std::string, std::string>& AddressNames() {
    static std::map<std::string, std::string> names;
    return names;
}
std::map<std::string, std::string>& NameAddresses() {
    static std::map<std::string, std::string> addresses;
    return addresses;
}

// The file of a scanned sheet as it lay once scanned.
struct SheetFile {
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::size_t digest = 0;
};
std::map<std::string, SheetFile>& ScannedSheets() {
    static std::map<std::string, SheetFile> sheets;
    return sheets;
}

bool StatOf(const std::string& path, SheetFile& f) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// The file's bytes, digested: a file rewritten in place within one tick of
// the file system's clock keeps its time stamp.
bool DigestOf(const std::string& path, std::size_t& digest) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    digest = std::hash<std::string>{}(bytes);
    return true;
}

}  // namespace

void NoteSheetScanned(std::string_view docNum, std::string_view address, std::string_view localName) {
    if (address.empty() || localName.empty()) return;
    SheetFile f;
    f.name = std::string(localName);
    const std::string path = RecordPath(docNum, localName);
    if (path.empty() || !StatOf(path, f) || !DigestOf(path, f.digest)) {
        ScannedSheets().erase(Key(docNum, address));
        return;
    }
    ScannedSheets()[Key(docNum, address)] = std::move(f);
}

std::string ScannedSheet(std::string_view docNum, std::string_view address) {
    auto it = ScannedSheets().find(Key(docNum, address));
    if (it == ScannedSheets().end()) return {};
    const SheetFile& noted = it->second;
    SheetFile now;
    const std::string path = NameOfAddress(docNum, address) == noted.name ? RecordPath(docNum, noted.name) : "";
    if (path.empty() || !StatOf(path, now) || now.dev != noted.dev || now.ino != noted.ino ||
        now.size != noted.size || now.mtimeNs != noted.mtimeNs || !DigestOf(path, now.digest) ||
        now.digest != noted.digest)
        return {};
    return noted.name;
}

void AddSavedName(std::string_view reference, std::string_view localName) {
    if (reference.empty() || localName.empty() || IsWebResourceFile(reference) || IsHtmlFileName(reference)) return;
    SavedNames().emplace(Key(reference), std::string(localName));
}

std::string IsSavedName(std::string_view reference) {
    std::size_t b = reference.find_first_not_of(' '), e = reference.find_last_not_of(' ');
    if (b == std::string_view::npos) return {};
    auto it = SavedNames().find(Key(reference.substr(b, e - b + 1)));
    return it == SavedNames().end() ? std::string() : it->second;
}

void RememberAddressName(std::string_view docNum, std::string_view address, std::string_view localName) {
    if (address.empty() || localName.empty()) return;
    AddressNames()[Key(docNum, address)] = std::string(localName);
    NameAddresses()[Key(docNum, localName)] = std::string(address);
}

std::string NameOfAddress(std::string_view docNum, std::string_view address) {
    auto it = AddressNames().find(Key(docNum, address));
    return it == AddressNames().end() ? std::string() : it->second;
}

std::string AddressOfName(std::string_view docNum, std::string_view localName) {
    auto it = NameAddresses().find(Key(docNum, localName));
    return it == NameAddresses().end() ? std::string() : it->second;
}

void ForgetRecordNames(std::string_view docNum) {
    const std::string prefix = Key(docNum, "");
    for (auto* table : {&AddressNames(), &NameAddresses()})
        for (auto it = table->lower_bound(prefix); it != table->end() && it->first.compare(0, prefix.size(), prefix) == 0;)
            it = table->erase(it);
    std::map<std::string, SheetFile>& sheets = ScannedSheets();
    for (auto it = sheets.lower_bound(prefix); it != sheets.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = sheets.erase(it);
    std::map<std::string, int>& from = FreeFrom();
    for (auto it = from.lower_bound(prefix); it != from.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = from.erase(it);
}

void ClearSavedNames() {
    FreeFrom().clear();
    ScannedSheets().clear();
    SavedNames().clear();
    AddressNames().clear();
    NameAddresses().clear();
}

}  // namespace capture
