#include "capture/common/write_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "capture/common/leaf_name.h"
#include "platform/os/files.h"
#include "platform/vb/bytes.h"
#include "platform/vb/error.h"
#include "platform/vb/datetime.h"

namespace capture {

namespace {

using vb::vbTextCompare;

bool Holds(std::string_view text, std::string_view part) {
    return vb::bytes::Find(text, part, 0, vbTextCompare) != vb::bytes::npos;
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The extension a name cut at its query keeps: the text after the last "."
// of the file name (query included), when it is a plain extension of one to
// eight letters and digits; "" otherwise. Taken from the file-name part only,
// so a dot in a folder name never becomes part of a file name.
std::string QueryExtension(const std::string& fileName) {
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = fileName.substr(dot + 1);
    if (ext.empty() || ext.size() > 8) return {};
    for (char c : ext)
        if (!IsAlnum(c)) return {};
    return ext;
}

// The date and time as a file name: "12/13/2012 10:21:05 PM" gives
// "12-13-2012_10-21-05_PM".
std::string TimeKeyName() {
    std::string key = vb::FormatGeneralDate(vb::Now());
    for (char& c : key) {
        if (c == '/' || c == ':') c = '-';
        else if (c == ' ') c = '_';
    }
    return key;
}

bool SameBytes(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    if (static_cast<std::uint64_t>(in.tellg()) != text.size()) return false;
    in.seekg(0);
    std::string have(text.size(), '\0');
    in.read(have.data(), static_cast<std::streamsize>(have.size()));
    return in.gcount() == static_cast<std::streamsize>(text.size()) && have == text;
}

// Files of the record folders are written without waiting on the disk for
// each (a page brings thousands); exports and the program's own files are
// forced to disk before they replace the old.
bool Durable(const std::string& path) {
    const std::string web = gsDataPath + "/Web/";
    return gsDataPath.empty() || path.compare(0, web.size(), web) != 0;
}

void DebugBox(const std::string& text, const std::string& title) {
    if (giDebug > 0) app::Box(text, app::vbCritical, title);
}

}  // namespace

namespace {
bool gbNoRoom = false;
}  // namespace

void NoteNoRoom() { gbNoRoom = true; }
bool NoRoomNoted() { return gbNoRoom; }
void ForgetNoRoom() { gbNoRoom = false; }
bool IsNoRoom(int errorNumber) { return errorNumber == vb::err::DiskFull; }
bool IsNoRoom(const std::error_code& ec) {
    return ec == std::errc::no_space_on_device || ec == std::errc::file_too_large || ec.value() == EDQUOT;
}

bool WriteFile(std::string path, const std::string& text, std::string& newName, bool ask) {
    if (giDebug == 0 && Holds(path, ".orig")) return false;
    if (gbCancelImport) return false;
    if (text.empty()) {
        if (giDebug > 1 && !Holds(path, "missed.txt") && !Holds(path, "gsDupes.txt"))
            app::Box("EMPTY STRING sent to WRITEFILE\r\r" + path, app::vbCritical, "WriteFile   BREAK -- BREAK ");
        return false;
    }
    // A path copied from a page may carry line breaks.
    std::string clean;
    for (char c : path)
        if (c != '\r' && c != '\n') clean += c;
    path = clean;
    while (!path.empty() && path.front() == ' ') path.erase(0, 1);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    const std::string original = path;

    // The file name ends at the last "/" before a query or parameters (a
    // query may hold "/" of its own); the data folder's own name is never
    // taken for either.
    const std::size_t from = !gsDataPath.empty() && path.compare(0, gsDataPath.size() + 1, gsDataPath + "/") == 0
                                 ? gsDataPath.size() + 1
                                 : 0;
    const std::size_t cutAt = path.find_first_of("?;", from);
    const bool cut = cutAt != std::string::npos;
    const std::size_t slash = path.rfind('/', cut ? cutAt : std::string::npos);
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string queryExt = QueryExtension(name);
    // A name taken from an address ends at its query or parameters.
    if (cut) name.erase(cutAt - (slash == std::string::npos ? 0 : slash + 1));

    if (name.empty() && !cut) {
        path = folder + "/" + TimeKeyName();
    } else if (cut) {
        const std::string cutPath = folder + "/" + name;
        if (!(IsWebResourceFile(cutPath) || IsHtmlFileName(cutPath)) && !queryExt.empty())
            name += "." + queryExt;
        name = name.empty() ? TimeKeyName() : LeafName(name);
        newName = name;
        path = folder + "/" + name;
        if (giDebug > 1)
            app::Box("CHANGING FILENAME in WriteFile \r\rsFilePath: " + path + "\rOrig: " + original, app::vbCritical,
                     "WriteFile");
    }

    if (FileExist(path)) {
        if (ask) {
            if (!app::AskOverwrite(path)) return false;
        } else if (SameBytes(path, text)) {
            // The same content already: the file and its time stamp stay.
            return true;
        }
    }
    if (int n = 0; !os::WriteFileAtomically(path, text, Durable(path), n)) {
        if (IsNoRoom(n)) NoteNoRoom();
        LogErr("WriteFile", 75, "Path/File access error", 10, "sFilePath = " + path);
        DebugBox("75 Path/File access error\r\r" + path, "WriteFile");
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::string unused;
    return WriteFile(path, text, unused, false);
}

bool WriteFileQuick(const std::string& path, const std::string& text) {
    int n = 0;
    if (os::WriteFileAtomically(path, text, Durable(path), n)) return true;
    if (IsNoRoom(n)) NoteNoRoom();
    DebugBox("75 Path/File access error\r\r" + path, "WriteFileQuick");
    return false;
}

std::string ReadFileQuick(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    return data;
}

namespace {

// The first bytes of a record folder's file; "" when the name is not a plain
// file name of that folder or the file cannot be read.
std::string FileHead(const std::string& fileName, const std::string& docNum, std::size_t n) {
    if (fileName.empty() || fileName == "." || fileName == ".." ||
        fileName.find_first_of("/\\") != std::string::npos || docNum.empty() ||
        docNum.find_first_not_of("0123456789") != std::string::npos)
        return {};
    std::ifstream in(RecordFolder(docNum) + fileName, std::ios::binary);
    if (!in) return {};
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

bool HeadHolds(const std::string& fileName, const std::string& docNum, std::size_t within, std::string_view mark) {
    return Holds(FileHead(fileName, docNum, within), mark);
}

}  // namespace

bool IsSavedGif(const std::string& f, const std::string& d) { return HeadHolds(f, d, 4, "gif"); }
bool IsSavedJpeg(const std::string& f, const std::string& d) { return HeadHolds(f, d, 10, "JFIF"); }
bool IsSavedBmp(const std::string& f, const std::string& d) { return HeadHolds(f, d, 6, "BM"); }
bool IsSavedPng(const std::string& f, const std::string& d) { return HeadHolds(f, d, 6, "PNG"); }

}  // namespace capture
