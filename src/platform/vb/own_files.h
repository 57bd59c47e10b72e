// The files and folders the program makes for its own keeping: its data
// folder and everything in it (the database and its copies, the record
// folders and their files, logs, reports, pictures), its caches and its
// settings. Each is its user's alone from the moment it exists, whatever
// the umask: a folder 0700, a file 0600, so that no other account can
// read a record in the instant before its rights are set, nor in a copy
// of the folder taken elsewhere. What the user writes out for others (a
// record saved as text where the user chose, an export) is made as the
// umask has it, not through these.
#pragma once

#include <string_view>
#include <system_error>

namespace vb::own {

inline constexpr int kFolderMode = 0700;
inline constexpr int kFileMode = 0600;

// Makes `path` and its missing parents, each new one 0700; a folder that is
// there already is left as it is. True when `path` is a folder afterwards.
bool MakeFolders(std::string_view path);
// The same for `path` alone: its parent must be there.
bool MakeFolder(std::string_view path);

// Opens `path` as open(2) does with `flags` (for writing; O_CREAT and
// O_CLOEXEC are added): a file it makes is 0600 from its first moment, one
// that is there keeps its rights. -1 with errno set when it cannot.
int OpenFile(std::string_view path, int flags);

// Appends `data` to the file, made when missing; false when not all of it
// was written.
bool AppendFile(std::string_view path, std::string_view data);

// Copies the bytes of `from` to `to`, replacing what is there: the copy is
// made under a hidden name beside `to`, 0600 from its first byte, and put
// in place whole. The error of the first step that failed, or none.
std::error_code CopyFile(std::string_view from, std::string_view to);

}  // namespace vb::own
