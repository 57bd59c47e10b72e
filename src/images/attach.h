// Attaching pictures to records: what the drop target and the drop pad
// deliver (a picture of the browser's cache, a picture anywhere on disk) is
// attached to the current record, or becomes a record of its own that holds
// nothing but the picture. Pictures from web pages are copied into the data
// folder's Images folder; pictures from disk stay where they are.
#pragma once

#include <string>

namespace images {

// A picture file of the browser's cache (the page's address, when known,
// in gUrl). Asks where to attach it, copies it into Images and attaches it.
void AddWebImage(const std::string& path);
// A picture file anywhere else. Asks where to attach it and attaches it
// where it lies.
void AddDiskImage(const std::string& path);
// One image row for the record the header shows; refreshes an open viewer.
void AddImageToCurrentRec(const std::string& path);
// A new record holding only the picture (its row, keyword, date, source).
// `path` is the picture's full path, or the bare name of a copy in Images.
void AddImageToNewRec(const std::string& path);
// Copies a cached picture into Images; the name it lies under there, or ""
// when it was not copied (the user declined a new name, or the copy failed).
std::string CopyWebImage(const std::string& path);
// True, after telling the user, when the current record already has a
// picture of that file name.
bool IsImageAttached(const std::string& nameOrPath);

}  // namespace images
