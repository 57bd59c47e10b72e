// Files as the program's routines use them, with the runtime's error
// numbers: 53 file not found, 58 file already exists, 70 permission denied,
// 75 path/file access error, 76 path not found.
//
// Paths may be written with "\" (taken as "/"), and a drive root such as
// "C:\" stands for the user's home folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace vb {

// File attributes as the runtime numbers them.
enum FileAttribute : int {
    vbNormal = 0,
    vbReadOnly = 1,
    vbHidden = 2,
    vbSystem = 4,
    vbVolume = 8,
    vbDirectory = 16,
    vbArchive = 32,
};

// The path in this system's form: "\" becomes "/", a drive root the home folder.
std::string NativePath(std::string_view path);

// The whole file as bytes (53 when missing, 75 when it cannot be read).
std::string ReadFileBytes(std::string_view path);
// A text file the program calls "ANSI": UTF-8 when its bytes are valid
// UTF-8, else code page 1252, returned as UTF-8.
std::string ReadTextFile(std::string_view path);
// How a whole file is replaced.
struct FileWrite {
    // Forced to disk before the rename (and the rename after it). Without it
    // a reader still never sees half a file, and thousands of small files (a
    // saved page's resources) are written without waiting on the disk.
    bool durable = true;
    // The permissions of a new file; -1: 0666 less the user's mask. A file
    // that is replaced keeps its own.
    int newFileMode = -1;
};
// Replaces the file's content as a whole: a hidden temporary file in the
// same folder is written and renamed over the target, so the target only
// ever holds its old content or the whole new one, and a failed write (full
// disk, file-size limit, no permission) leaves the old file as it was and no
// temporary file behind. A link is followed: the file it names is replaced.
// Errors: 76 folder missing, 70 permission denied or read-only, 61 disk full
// or file too large, 57 device I/O error, 75 otherwise (a folder there).
void WriteFileBytes(std::string_view path, std::string_view data, const FileWrite& how = {});
// Appends to the file, creating it when missing.
void AppendFileBytes(std::string_view path, std::string_view data);

bool FileExists(std::string_view path);  // a file (not a folder) is there
bool DirExists(std::string_view path);   // a folder is there
// Size in bytes (53 when missing).
std::int64_t FileLen(std::string_view path);
// The last modification time in local time (53 when missing).
DateTime FileDateTime(std::string_view path);
// vbDirectory, vbReadOnly, vbHidden (a name starting with "."), vbArchive
// for a plain file; 53 when missing.
int GetAttr(std::string_view path);

// The first name (no folder) matching the pattern, "*" and "?" compared
// without case, "*.*" matching every name; "" when none. Plain files only,
// unless attributes add vbDirectory (folders too) or vbHidden (hidden
// names). Names come in sorted order; "." and ".." are never returned.
std::string Dir(std::string_view pattern, int attributes = vbNormal);
// The next name of the last Dir(pattern) search; "" at the end (5 when no
// search was started).
std::string Dir();

// Deletes every plain file the pattern matches (53 when none matches).
void Kill(std::string_view pattern);
// Renames or moves (53 when the source is missing, 58 when the target exists).
void Name(std::string_view oldPath, std::string_view newPath);
// Creates one folder level (75 when it exists, 76 when the parent is missing).
void MkDir(std::string_view path);
// Removes an empty folder (75 when not empty, 76 when missing).
void RmDir(std::string_view path);
// Copies a file over any existing target, keeping the source's modification
// time (53 when the source is missing, 76 when the target folder is missing).
// The target holds its old content or the whole copy, never a part of it.
void FileCopy(std::string_view source, std::string_view destination);

}  // namespace vb
