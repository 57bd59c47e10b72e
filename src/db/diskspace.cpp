/*
 * Measures a volume through statvfs, or through a query set in its place, and derives the used
 * bytes from the total and the free ones. Get_Disk_Space trims the path, picks the query and turns
 * a refusal or an exception into False with zeros; GetFreeDiskSpace reduces that answer to one
 * number. VolumeRoot works apart from the query and compares device numbers up the folder tree.
 */
#include "db/diskspace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <filesystem>

#include "app/errlog.h"
#include "db/dbcommon.h"
#include "platform/vb/strings.h"

namespace database {

namespace {

bool SystemQuery(const std::string& path, double& total, double& free) {
    struct statvfs v {};
    if (statvfs(path.c_str(), &v) != 0) return false;
    // The volume's free blocks, not only those left to this user.
    total = static_cast<double>(v.f_blocks) * static_cast<double>(v.f_frsize);
    free = static_cast<double>(v.f_bfree) * static_cast<double>(v.f_frsize);
    return true;
}

VolumeQuery& Query() {
    static VolumeQuery q;
    return q;
}

}  // namespace

void SetVolumeQuery(VolumeQuery query) { Query() = std::move(query); }

// Climbs to the nearest part of the path that exists, then on while the parent lies on the same
// device; where the device changes, or at the root, is the mount folder.
std::string VolumeRoot(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    struct stat st {};
    while (!p.empty() && stat(p.c_str(), &st) != 0 && p != p.root_path()) p = p.parent_path();
    const dev_t dev = st.st_dev;
    while (p != p.root_path()) {
        struct stat up {};
        if (stat(p.parent_path().c_str(), &up) != 0 || up.st_dev != dev) break;
        p = p.parent_path();
    }
    return p.string();
}

}  // namespace database

bool Get_Disk_Space(const std::string& path, double& total, double& free, double& used) {
    total = free = used = 0;
    const std::string trimmed = vb::Trim(path);
    if (trimmed.empty()) return false;
    try {
        const auto& q = database::Query();
        if (!(q ? q(trimmed, total, free) : database::SystemQuery(trimmed, total, free))) {
            // The query may have filled one output before it failed.
            total = free = 0;
            return false;
        }
        used = total - free;
        return true;
    } catch (...) {
        const vb::Error e = database::Caught();
        LogErr("Get_Disk_Space", e.Number(), e.Description(), 0,
               "dblTotalSpace = " + vb::CStr(vb::Variant(total)) + "\r\n" + database::LastDllError());
        total = free = used = 0;
        return false;
    }
}

double GetFreeDiskSpace(const std::string& path) {
    double total = 0, free = 0, used = 0;
    return Get_Disk_Space(path, total, free, used) ? free : 0;
}
