/*
 * Finds the capture's record folder and free numbered names in it, and makes or tests folders.
 * GetUniqueFile picks the folder and GetUniqueFileIn does the counting; the caller's name or path
 * may be changed on the way.
 */
#include "capture/common/import_folder.h"

#include <filesystem>
#include <system_error>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/common/write_file.h"
#include "capture/common/leaf_name.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "platform/ui/loop.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"
#include "platform/vb/own_files.h"

namespace fs = std::filesystem;

namespace capture {

std::string CaptureDocNum() {
    return records::glAppendedDocNum > 0 ? std::to_string(records::glAppendedDocNum) : std::string();
}

std::string CaptureFolder() {
    const std::string n = CaptureDocNum();
    return n.empty() ? std::string() : RecordFolder(n);
}

std::string GetUniqueFileIn(std::string& name, const std::string& folder) {
    if (name.find_first_of("/\\") != std::string::npos) name = TrimSubdir(name);
    // Only the last dot splits the name: page.tar.gz is tried as page.tar1.gz, then page.tar2.gz.
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // A name no file has (an empty file counts as taken): counting goes on
    // past any number of taken names rather than hand back one of them.
    for (long n = 1; n < 1000000; ++n) {
        std::string candidate = base + std::to_string(n) + ext;
        std::error_code ec;
        // The link itself is tested, so one whose target is gone still counts as taken. Nothing is
        // reserved: asked again before the file exists, the same name comes back.
        if (!fs::exists(fs::symlink_status(dir + candidate, ec))) return candidate;
    }
    return name;
}

std::string GetUniqueFile(std::string& name) {
    std::string folder = CaptureFolder();
    // With no record made by this capture, the record set's current record gives the folder; if
    // its number cannot be read, the folder stays empty.
    if (folder.empty()) {
        auto& rs = records::Rst();
        try {
            if (rs && !rs->EOF_()) folder = RecordFolder(vb::CStr(rs->Value("DocNum")));
        } catch (const vb::Error&) {
        }
    }
    return GetUniqueFileIn(name, folder);
}

void MakeFolderPath(std::string& path) {
    if (path.empty() || path.back() != '/') path += '/';
    // The caller keeps the trailing slash; the folders are made from the path without it.
    vb::own::MakeFolders(path.substr(0, path.size() - 1));
}

bool FolderExists(std::string& path) {
    if (path.empty() || path.back() != '/') path += '/';
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace capture
