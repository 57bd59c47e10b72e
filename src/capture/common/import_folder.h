// The record folder of a saved page: gsDataPath + "/Web/" + record number.
// It holds the main page file (the record's WebRoot), "original.htm" and
// every resource directly, under its own or a numbered name; a page with
// frames saved whole keeps one folder whose name holds "_files" beside its
// main file. These routines prepare it at the start of a page capture and
// find free names in it.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

// The record number a capture works on: the record this capture made
// (records::glAppendedDocNum), as text; "" when it made none.
std::string CaptureDocNum();
// The folder of that record with its trailing "/"; "" when there is none.
std::string CaptureFolder();

// Prepares the folder of the record this capture made: creates it, empties
// it (a new record starts with an empty folder), names the main file
// (msFile), shows the import progress window and stores msFile in WebRoot.
// Returns the record number as text; "" when there is no record to prepare
// or while linked pages are imported; "error" after telling the user the
// page cannot be saved; kFolderNotMade after telling the user the record's
// folder could not be made (a full disk, no rights), which says it all.
inline constexpr const char* kFolderNotMade = "error: folder";
std::string PrepareWebFolder();

// A free numbered variant of `name` in the capture's record folder:
// photo.jpg gives photo1.jpg, photo2.jpg, ...; a name without a "." gives
// README1, README2, ... The caller's `name` is left as its file-name part
// (img/photo.jpg becomes photo.jpg). A name no file has, empty or not.
std::string GetUniqueFile(std::string& name);
// The same in a folder of the caller's choice.
std::string GetUniqueFileIn(std::string& name, const std::string& folder);

// Creates every missing level of the folder path; `path` gets a trailing
// "/". Stops at the first level that cannot be created.
void MakeFolderPath(std::string& path);
// True when the folder exists; `path` gets a trailing "/".
bool FolderExists(std::string& path);

}  // namespace capture
