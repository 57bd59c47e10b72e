// The zip attachment of a saved page: every ordinary file of the record's
// folder packed side by side (no folders inside the archive) into
// "<main file>.zip" in that same folder, where it stays.
#pragma once

#include <string>
#include <vector>

namespace mail {

// Packs the named files of `folder` into a new archive at `archivePath`
// (replacing one of that name): one deflated entry (level 9) per file that
// is still there and not empty, in list order, named by the file's own name
// and dated by its creation time (its last change where the file system
// keeps no creation time). A name that holds a folder part, or names the
// archive itself, is left out. False when the archive cannot be made or an
// error ends the packing; nothing is shown or logged.
bool WriteZipFile(const std::string& folder, const std::vector<std::string>& names, const std::string& archivePath);

// The ordinary files of a folder, as the archive lists them: no hidden
// files (a leading "."), no folders, no links, no special files.
std::vector<std::string> ListOrdinaryFiles(const std::string& folder);

// The current record's folder and main file (the base name of WebRoot):
// "" when the record has none.
std::string RecordFolder();
std::string RecordMainFile();
// The current record's number as the messages name it ("" without one).
std::string RecordNumberText();

// The current record's archive; tells the user when it fails. True when it
// was written.
bool Zip_zLib();

}  // namespace mail
