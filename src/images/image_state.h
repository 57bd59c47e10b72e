// What the image viewer, the record's image list and the attach routines
// share: the picture shown, the viewer's zoom, the next open dialog's mode
// and start folder; and the one rule for where a stored picture lies.
//
// A row of Images keeps its picture's place in ImagePath: a bare file name
// (no "/" and no "\") names a file of the data folder's Images folder, the
// copies of pictures taken from web pages; anything else is the full path
// of a file left where it was. Rows written with "\" follow the same rule.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dao/dao.h"

// The path of the picture the viewer shows or is to show, as handed to
// ImageLoad (a bare name for a copy in the Images folder, as stored).
extern std::string gsImagePath;
// A record move or an attach refilled the open viewer's list; the viewer's
// next layout change takes its picture from the current image row.
extern bool gfImageListRefilled;
// The viewer's large layout is in force.
extern bool gflgZoomIn;
// The next open dialog's mode: 1 the file explorer, 2 add an image.
extern std::int16_t giExploreMode;
// The next open dialog's start folder, for that one dialog; empty: none.
extern std::string gsOpenStartDir;

namespace images {

// The data folder's Images folder (no trailing "/").
std::string ImagesFolder();
// The form a row keeps for a picture file: its bare name when the file lies
// in the Images folder itself, else the path unchanged.
std::string StoredImagePath(const std::string& path);
// Whether a stored value is a bare name.
bool IsBareName(const std::string& stored);
// The file a stored value names.
std::string ImageFilePath(const std::string& stored);
// What the viewer's list shows for a stored value: its file name.
std::string ImageDisplayName(const std::string& stored);
// Whether two names are the same file name, case ignored.
bool SameName(const std::string& a, const std::string& b);

// The image rows of a record: its number bound as a parameter, in ImagePath
// order when `ordered`.
dao::RecordsetPtr OpenImageRows(std::int32_t docNum, bool ordered = true);
// The number the header's record-number box shows; false when it shows no
// number.
bool ShownRecord(std::int32_t& docNum);
// The ImagePath of the current row of a recordset, "" without one.
std::string RowPath(dao::Recordset& rows);

}  // namespace images
