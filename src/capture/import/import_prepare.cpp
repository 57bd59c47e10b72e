#include <filesystem>
#include <system_error>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/text.h"
#include "capture/common/import_folder.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/common/write_file.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "platform/ui/loop.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"
#include "platform/vb/own_files.h"

namespace fs = std::filesystem;

namespace capture {

namespace {

// Removes what a folder holds (its files and sub-folders), the folder stays.
void EmptyFolder(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rc;
        if (it->is_directory(rc) && !it->is_symlink(rc)) fs::remove_all(it->path(), rc);
        else fs::remove(it->path(), rc);
    }
}

bool CurrentRowIs(std::int32_t docNum) {
    auto& rs = records::Rst();
    if (!rs || rs->EOF_() || rs->BOF()) return false;
    return vb::CLng(rs->Value("DocNum")) == docNum;
}

}  // namespace

std::string PrepareWebFolder() {
    const std::int32_t doc = records::glAppendedDocNum;
    // Only the folder of the record this capture made is prepared: never a
    // record that existed before the capture began.
    if (doc <= 1 || doc == glLastDocNum || doc == glLastCurRec || !CurrentRowIs(doc)) return {};
    // From here until the import ends the record is half made: a start
    // after the program was stopped meanwhile removes it.
    if (!gbLinksImport) records::MarkCaptureBegun(doc, gUrl);
    const std::string number = std::to_string(doc);
    const std::string folder = RecordFolder(number);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (!vb::own::MakeFolder(folder)) ec = std::error_code(errno, std::generic_category());
        if (!fs::is_directory(folder)) {
            // The page is not at fault here: the disk or its rights are.
            if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
            if (!gbLinksImport)
                app::Box(app::Lines({"Couldn't make the folder for this", "record:", "", folder, "",
                                     ec.message() + ".", "", "Check the free space on the disk",
                                     "and that you may write to the", "eNotra data folder."}),
                         app::vbOKOnly + app::vbExclamation);
            LogErr("PrepareWebFolder", ec.value(), ec.message(), 2, folder);
            return kFolderNotMade;
        }
    } else if (!gbLinksImport) {
        // A new record starts with an empty folder: what lies there belonged
        // to a record of that number that is gone.
        EmptyFolder(folder);
    }
    // Nor do the names the program kept for that folder's files.
    if (!gbLinksImport) ForgetRecordNames(number);

    bool refused = false;
    try {
        refused = !SetWebRootName(false);
    } catch (const vb::Error& e) {
        refused = e.Number() == 53;
    }
    if (gbLinksImport) return {};
    if (refused) {
        app::Box(app::Lines({"Couldn't save this Web page", "due to its proprietary format.", "",
                             "Try to save it with the eNotra", "browser."}),
                 app::vbOKOnly + app::vbInformation);
        return "error";
    }
    std::string result;
    if (!msFile.empty()) {
        ui::DoEvents();
        ShowImportProgress("Retrieving Web page.");
        result = number;
    }
    if (gfSaveAllText || gfAddSelection) return result;
    try {
        auto& rs = records::Rst();
        rs->Edit();
        rs->Fields("WebRoot") = vb::Variant(msFile);
        rs->Update();
    } catch (const vb::Error& e) {
        LogErr("PrepareWebFolder", e.Number(), e.Description(), 9, "msFile = " + msFile);
    }
    return result;
}

}  // namespace capture
