/*
 * Holds the state the image code shares and translates between an ImagePath value and a file on
 * disk. StoredImagePath shortens a path on the way into a row and ImageFilePath restores it, both
 * resting on the Images folder under gsDataPath. The remaining routines read the record number
 * from the main window and open or read that record's rows.
 */
#include "images/image_state.h"

#include "app/globals.h"
#include "app/text.h"
#include "db/dblife.h"
#include "mainwin/form1.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"
#include "platform/vb/strings.h"

std::string gsImagePath;
bool gfImageListRefilled = false;
bool gflgZoomIn = false;
std::int16_t giExploreMode = 0;
std::string gsOpenStartDir;

namespace images {

namespace {

std::size_t LastSeparator(const std::string& s) { return s.find_last_of("/\\"); }

// The size test keeps the root "/" from becoming empty.
std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::string ImagesFolder() { return gsDataPath + "/Images"; }

// With the Images folder at /data/Images, "/data/Images/cat.jpg" becomes "cat.jpg", while
// "/data/Images/old/cat.jpg" stays whole.
std::string StoredImagePath(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    if (sep == std::string::npos) return path;
    // Only the Images folder itself: a folder elsewhere whose path merely
    // holds the same words keeps its full path.
    if (WithoutTrailingSlash(path.substr(0, sep)) == ImagesFolder()) return path.substr(sep + 1);
    return path;
}

// An empty value also counts as bare.
bool IsBareName(const std::string& stored) { return LastSeparator(stored) == std::string::npos; }

std::string ImageFilePath(const std::string& stored) {
    return IsBareName(stored) ? ImagesFolder() + "/" + stored : stored;
}

std::string ImageDisplayName(const std::string& stored) {
    const std::size_t sep = LastSeparator(stored);
    return sep == std::string::npos ? stored : stored.substr(sep + 1);
}

bool SameName(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

dao::RecordsetPtr OpenImageRows(std::int32_t docNum, bool ordered) {
    if (!::db) vb::Raise(vb::err::ObjectVariableNotSet);
    dao::Database& d = *::db;
    return d.OpenRecordset(ordered ? "SELECT DocNum, ImagePath FROM Images WHERE DocNum = ? ORDER BY ImagePath;"
                                   : "SELECT DocNum, ImagePath FROM Images WHERE DocNum = ?",
                           dao::dbOpenDynaset, {vb::Variant(docNum)});
}

bool ShownRecord(std::int32_t& docNum) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return false;
    const std::string text = vb::Trim(f->txtRecNum.Text());
    // Ten digits at most keep stoll within range; 4294967296 passes here and is refused by the
    // INT32_MAX test. On a refusal docNum is left untouched.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
    const long long n = std::stoll(text);
    if (n > INT32_MAX) return false;
    docNum = static_cast<std::int32_t>(n);
    return true;
}

std::string RowPath(dao::Recordset& rows) {
    if (rows.BOF() || rows.EOF_()) return {};
    const vb::Variant v = rows.Value("ImagePath");
    // A Null ImagePath reads as "", the same as no current row.
    return v.IsNull() ? std::string() : vb::CStr(v);
}

}  // namespace images
