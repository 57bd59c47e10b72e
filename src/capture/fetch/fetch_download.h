// The downloaders of the resource fetchers: the address check each attempt
// runs first, the long download with its progress in the import progress
// window, and the plain blocking download. A transfer keeps a file only when
// it is complete and the server answered with success; a cancelled, skipped
// or failed transfer leaves the folder as it was.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

// The verdict of the last address check: 2 when the check refused the
// address or the capture was cancelled, else 0. The fetchers read it right
// after the check and set it back to 0.
extern std::int16_t giDownloadState;

// The address check (the main window's DownloadFile): refuses, with
// giDownloadState 2, an address that is not http(s) or ftp or whose host has
// no ".", and every address while the capture is cancelled. Transfers
// nothing; `sFile` is not used.
void DownloadFile(const std::string& sUrl, const std::string& sFile);
// Downloads `sUrl` into the file `sFile` of a record folder, showing `sName`
// (when given) and the byte count in the import progress window; the
// capture's Cancel and Skip this link end it. A transfer that failed on the
// way is tried once more by the plain download.
void DLLongFile(const std::string& sUrl, const std::string& sFile, const std::string& sName);
// Downloads `sUrl` into `sFile` in one blocking transfer, asking for a fresh
// copy.
void DownloadFile_URL(const std::string& sUrl, const std::string& sFile);

}  // namespace capture
