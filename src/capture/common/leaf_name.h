// Local names of saved resources and pages, and the record folder they stay
// in. Every file a capture writes is named from outside text (an address, a
// page reference, a cache entry, a title), so one function makes every such
// name and one test guards every write, copy, rename and delete: a saved
// page's files never land outside the folder of their record, whatever the
// page asks for.
#pragma once

#include <string>
#include <string_view>

namespace capture {

// The longest local name, in bytes. Names are kept well below the file
// system's limit so that a numbered clash name (photo12.jpg) still fits.
inline constexpr std::size_t kMaxLeafName = 120;

// One file-name component made from outside text, fit to stand both on disk
// and as a relative reference in a saved page:
// - %XX escapes are decoded once (a%2F..%2Fb is a_.._b, not a path);
// - "/", "\", ":", "*", "?", quotes, "<", ">", "|", "#", "%", NUL, control
//   characters and every non-ASCII byte become "_" (a saved page references
//   its files by plain ASCII names, which every page encoding keeps);
// - blanks at either end are dropped, a leading "." becomes "_", and a name
//   that is empty, "." or ".." afterwards becomes `fallback`;
// - a name longer than kMaxLeafName keeps its start and its extension.
std::string LeafName(std::string_view text, std::string_view fallback = "file");

// The folder of a record's saved page: gsDataPath/Web/<docNum>/ (with the
// trailing "/").
std::string RecordFolder(std::string_view docNum);

// True when `path` lies inside gsDataPath/Web/<docNum>/ once both are made
// canonical (symbolic links of the existing part resolved, "." and ".."
// removed): the test every write, copy, rename and delete of a capture
// passes first. With an empty `docNum` any record folder will do (a folder of
// "Web" named by a number). The record folder itself is not inside it.
bool InRecordFolder(const std::string& path, std::string_view docNum = {});

// The full path of `leaf` in the record folder of `docNum`, or "" when the
// name is no single safe component (it is LeafName's business to make one).
std::string RecordPath(std::string_view docNum, std::string_view leaf);

// The first of leaf, leaf1, leaf2 ... (photo.jpg, photo1.jpg, ...) that is
// free in the record folder for `address`: no file of that name lies there,
// or the file is the one saved for that very address. A name the capture
// saved for another address counts as taken even when its file is gone.
// `leaf` comes back unchanged when 200 numbers are taken.
std::string FreeLeafName(std::string_view docNum, std::string_view leaf, std::string_view address = {});

}  // namespace capture

namespace capture {

// ---- Names taken from references and page addresses ----

// An image, style-sheet, script, Flash or video reference without whatever
// follows its extension (pic.gif?w=100 is pic.gif); other references stay.
std::string JustifyImageName(std::string_view reference);
// The text holds a character no file name may hold: "\", "/", "*", "<", ">",
// double quote, "?" or ":" (the colon is allowed while the page captured is
// one of the online encyclopedia, whose page names hold colons).
bool HasBadFileChars(std::string_view text);
// The file name of a page taken from its address ("index.html" for a
// folder); may be empty for a query on the site root.
std::string GetHtmlFromUrl2(std::string_view sUrl);
// Names the main page file of the page at gUrl in msFile: its own file name
// with server endings made ".htm" ("default.asp" is default.htm, a folder
// index.html), made a safe leaf name. Unless `bKeepName`, a name already
// taken in the record folder (of the number in the main window's record box)
// gives way to the first free numbered one, and the address is remembered
// under it. False when the record folder does not exist.
bool SetWebRootName(bool bKeepName);

// ---- The capture's names ----

// Remembers the local name a reference without a usable ending was saved
// under (references with a resource or page ending are not entered).
void AddSavedName(std::string_view reference, std::string_view localName);
// The local name the reference was saved under in this capture, or "".
std::string IsSavedName(std::string_view reference);
// Which file of a record folder holds which absolute address: every fetch
// records its file here, so one address keeps one file and two addresses
// (logo.gif of two folders) never share one.
void RememberAddressName(std::string_view docNum, std::string_view address, std::string_view localName);
// The name the address was saved under in that record folder, or "".
std::string NameOfAddress(std::string_view docNum, std::string_view address);
// The address that the name holds in that record folder, or "" when the
// capture did not save it.
std::string AddressOfName(std::string_view docNum, std::string_view localName);
// A style sheet saved from `address` under `localName` whose file was
// scanned for what it names and rewritten: noted with the file as it lies
// now. ScannedSheet gives that name while the name still holds that address
// and the file is still the one noted (not replaced, not rewritten since),
// else "".
void NoteSheetScanned(std::string_view docNum, std::string_view address, std::string_view localName);
std::string ScannedSheet(std::string_view docNum, std::string_view address);
// Forgets the saved names and addresses (the capture state's reset).
void ClearSavedNames();
// Forgets which address each file of one record folder holds: the folder
// starts anew (a new record whose number a removed record had).
void ForgetRecordNames(std::string_view docNum);

}  // namespace capture
