/*
 * Keeps a small text file in the data folder while a capture runs, the record number on its first
 * line and the address on its second, and uses it at a later start to clear away what was left
 * half made. Scopes may nest; a shared count decides when the file goes. The clean-up takes the
 * row first, then the folder, then the mark, so a failure on the way leaves the mark for another
 * try. With gsDataPath empty no mark is written, read or cleared.
 */
#include "db/capture_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "db/dbcommon.h"
#include "db/recstore_internal.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"
#include "platform/vb/own_files.h"

namespace fs = std::filesystem;

namespace records {

namespace {

std::string MarkPath() { return database::DataFile(kCaptureMark); }
// The number of scopes alive. It is a plain int without a lock, so scopes must begin and end on
// one thread.
int gImportDepth = 0;

}  // namespace

bool MarkCaptureBegun(std::int32_t docNum, const std::string& address) {
    // Numbers of 1 or less are refused here and again on reading, so a mark cannot lead to the
    // removal of record 1.
    if (gsDataPath.empty() || docNum <= 1) return false;
    const std::string path = MarkPath();
    const std::string text = std::to_string(docNum) + "\n" + address + "\n";
    // Written through and synced: the mark must be on the disk before the
    // first file of the capture is, or a loss of power could leave the half
    // folder without it.
    const int fd = vb::own::OpenFile(path, O_WRONLY | O_TRUNC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // fsync stands first so that it runs even after a short write, which still makes the result
    // false.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    return ok;
}

void ClearCaptureMark() {
    if (gsDataPath.empty()) return;
    std::error_code ec;
    // The error_code form does not throw when the removal fails; the scope's destructor calls
    // this, and an exception leaving it would end the program.
    fs::remove(MarkPath(), ec);
}

CaptureMarkScope::CaptureMarkScope() { ++gImportDepth; }
// The count is raised by the other constructor first. Should writing the mark throw, the
// destructor still runs and takes the count back. A mark that cannot be written does not stop the
// capture.
CaptureMarkScope::CaptureMarkScope(std::int32_t docNum, const std::string& address) : CaptureMarkScope() {
    MarkCaptureBegun(docNum, address);
}
CaptureMarkScope::~CaptureMarkScope() {
    // An import inside a capture takes the count from 1 to 2 and back to 1, which keeps the mark;
    // the capture's own end brings it to 0.
    if (--gImportDepth == 0) ClearCaptureMark();
}

std::optional<UnfinishedCapture> ReadCaptureMark() {
    if (gsDataPath.empty()) return std::nullopt;
    std::ifstream in(MarkPath());
    if (!in) return std::nullopt;
    UnfinishedCapture c;
    std::string number;
    std::getline(in, number);
    std::getline(in, c.address);
    // Nine digits give at most 999999999, which fits 32 bits, so the conversion below cannot
    // overflow. An empty first line, a sign or a stray character makes the mark unreadable.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    c.docNum = static_cast<std::int32_t>(std::stol(number));
    if (c.docNum <= 1) return std::nullopt;
    return c;
}

void RemoveUnfinishedCapture() {
    const std::optional<UnfinishedCapture> c = ReadCaptureMark();
    if (!c) {
        // A mark that names no usable record is dropped, or it would be met again at each start.
        ClearCaptureMark();
        return;
    }
    const std::string number = std::to_string(c->docNum);
    bool removed = false;
    try {
        dao::Database& d = database::Obj(db);
        auto rs = d.OpenRecordset("SELECT DocNum FROM Imports WHERE DocNum = ?", dao::dbOpenSnapshot,
                                  {vb::Variant(c->docNum)});
        // The row may be gone already, when an earlier start deleted it but failed on the folder;
        // the folder is then still dealt with.
        const bool there = !rs->EOF_();
        rs->Close();
        if (there) {
            // The row with everything that hangs on it, in one transaction.
            d.BeginTrans();
            try {
                detail::DeleteDependents(d, c->docNum);
                d.Execute("DELETE FROM Imports WHERE DocNum = ?", dao::dbFailOnError, {vb::Variant(c->docNum)});
                d.CommitTrans();
                removed = true;
            } catch (...) {
                d.Rollback();
                throw;
            }
        }
    } catch (const vb::Error& e) {
        // The mark stays: the next start tries again.
        LogErr("RemoveUnfinishedCapture", e.Number(), e.Description(), 1, "Record #" + number);
        return;
    }
    std::error_code ec;
    const fs::path folder = fs::path(gsDataPath) / "Web" / number;
    const bool hadFolder = fs::exists(folder, ec);
    fs::remove_all(folder, ec);
    if (ec) {
        LogErr("RemoveUnfinishedCapture", ec.value(), ec.message(), 2, "Web/" + number);
        return;
    }
    // Cleared before the box is shown, so a program stopped while the message is open does not
    // repeat the clean-up.
    ClearCaptureMark();
    if (removed || hadFolder)
        app::Box(app::Lines({"eNotra was closed while it was saving", c->address.empty() ? "a page." : c->address, "",
                             "The half-saved Record #" + number + " and its", "files were removed.", "",
                             "Please save the page again."}),
                 app::vbOKOnly | app::vbInformation, "Unfinished Capture");
}

}  // namespace records
