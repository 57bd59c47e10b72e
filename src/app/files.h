// The file-system toolkit every subsystem calls by name: existence tests,
// whole-file reads, path splitters, file counts and the removal of a saved
// page's record folder. Paths use "/" as their separator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// True when the path names an existing file of at least one byte. An empty
// file, a folder, a path ending in "/", and a name part that is "*" give
// False.
bool FileExist(const std::string& path);
// True when the folder exists; surrounding blanks and one trailing "/" are
// accepted.
bool DirExists(const std::string& folder);
// The whole content of a file (UTF-8; a file that is not valid UTF-8 is read
// as code page 1252); the empty text when nothing could be read. A failed
// read of an existing file is logged as "ReadFile".
std::string ReadFile(const std::string& path);

// Path splitters; each searches from the end of the text.
std::string GetFileExt(const std::string& path);       // after the last "."
std::string GetFileName(const std::string& path);      // after the last "/"
std::string GetFileBaseName(const std::string& path);  // between the last "/" and the last "."
std::string GetParentFolder(const std::string& path);  // before the last "/"
// The record number of a saved page's file: the name of the folder that
// holds it (".../Web/42/index.htm" gives 42); 0 when it is not a number.
std::int32_t DocNumFromPath(const std::string& path);

// A folder's entry as its listing names it.
enum class EntryKind { File, Link, Other, Unknown };
// Each entry of `folder` but "." and "..", from one reading of it, with the
// kind the listing gives. No call is made per entry: a capture's folder of
// thousands of files is listed again at every page of a links run, and
// building a whole path for each entry was most of that listing's cost.
void ListFolder(const std::string& folder, const std::function<void(std::string_view name, EntryKind kind)>& each);
// While one lives, the listing of `folder` is kept between readings: the
// kernel reports every name added, removed or renamed in the folder
// (inotify), whoever changed it, and ListFolder of that folder answers from
// the kept names. A links run lists its record folder of hundreds of files
// at every page, each time for the few files of one kind. Where the kernel
// cannot watch the folder, or the folder's name no longer leads to the
// folder watched, ListFolder reads the folder as always.
class KeepListing {
public:
    explicit KeepListing(const std::string& folder);
    ~KeepListing();
    KeepListing(const KeepListing&) = delete;
    KeepListing& operator=(const KeepListing&) = delete;

private:
    std::string folder_;
};
// Whether a listed entry is a plain file; a link counts as its target only
// with `followLinks`, never otherwise. Asks the disk only when the listing
// did not say (or for a link to follow).
bool PlainFile(const std::string& folder, std::string_view name, EntryKind kind, bool followLinks);

// Counts the plain files (not hidden, not folders) of a folder; with
// onlyOrig, only the names ending in ".orig" in any case.
std::int32_t GetTotalFilesInDir(const std::string& folder, bool onlyOrig);

// Removes a saved page's record folder with everything in it. Only a folder
// directly inside the data folder's "Web" folder and named by a record number
// is removed, and never the tutorial record 1 nor the folders that a capture
// under way still needs (glLastDocNum, glLastCurRec). Links are not followed.
// Returns True when the folder was removed.
bool RmTree(const std::string& folder);

namespace app {
// Appends text to a file of the program's own (a log: its user's alone,
// vb::own) in one write, creating it when missing; False on failure.
bool AppendToFile(const std::string& path, const std::string& text);
// Replaces a file's content as a whole (vb::WriteFileBytes): a failed write
// leaves the old file as it was. False on failure. A new file of the
// program's `own` (in the data folder) is its user's alone; one the user
// writes out elsewhere takes the umask's rights.
bool WriteWholeFile(const std::string& path, const std::string& text, bool own = false);
// The file writer's question before an existing file is replaced ("File
// Already Exists"); True when the user agrees.
bool AskOverwrite(const std::string& path);
}  // namespace app

// Lets the user pick a folder; the empty text when cancelled. The owner
// window handle is not needed here.
std::string BrowseForFolder(long ownerWindow, const std::string& title);
