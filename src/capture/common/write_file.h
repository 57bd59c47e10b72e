// The file writer and quick readers the whole program shares, the captures
// above all: almost every file a capture puts into a record folder goes
// through WriteFile. Texts are bytes and are written as they are, with no
// byte-order mark, length or line end added, so a page keeps the encoding it
// came in. Every write goes to a temporary file in the same folder that is
// renamed over the target, so a failed write never leaves half a file or
// loses the file it was replacing.
#pragma once

#include <string>
#include <system_error>

namespace capture {

// Writes `text` to `path` under the program's rules: nothing while the
// capture is cancelled, nothing for an empty text, no ".orig" copy unless
// debugging, a name cut at its "?" or ";" repaired (photo.jpg?w=200 becomes
// photo.jpg, show.php?img=cat.gif becomes show.php.gif), a path ending in "/"
// named after the date and time, and an existing file left alone when it
// already holds exactly this text. With `ask` the user is asked before a file
// is replaced. `newName` receives the file name (no folder) when it was
// changed, and is left as it was otherwise. The folder must exist. Returns
// True when the file at the final path holds the text.
bool WriteFile(std::string path, const std::string& text, std::string& newName, bool ask = false);
bool WriteFile(const std::string& path, const std::string& text);

// The disk of the record folders had no room for a file of the capture (a
// full disk, the user's quota): every writer of a capture's files notes it,
// so the capture can say which disk is full and keep its record as the
// partial copy it is, rather than pass the files over as the server's.
void NoteNoRoom();
bool NoRoomNoted();
// The next capture starts with nothing noted.
void ForgetNoRoom();
// Whether a failed write's runtime error number means no room.
bool IsNoRoom(int errorNumber);
// The same for a file operation's error.
bool IsNoRoom(const std::error_code& ec);

// Replaces the file by `text` with none of those rules. True when written.
bool WriteFileQuick(const std::string& path, const std::string& text);

// The whole file as bytes; "" when it cannot be read.
std::string ReadFileQuick(const std::string& path);

// Whether a file of the record folder (a plain name, no folder) begins the
// way a picture of that kind does; False for a missing file.
bool IsSavedGif(const std::string& fileName, const std::string& docNum);
bool IsSavedJpeg(const std::string& fileName, const std::string& docNum);
bool IsSavedBmp(const std::string& fileName, const std::string& docNum);
bool IsSavedPng(const std::string& fileName, const std::string& docNum);

}  // namespace capture
