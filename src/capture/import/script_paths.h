// Files a page's scripts name by a path below the page's own folder
// ("search/close.svg", "_static/index.json") and turn into an address only
// while the page runs, by joining it to a prefix or handing it to a loader.
// No reference names them, so the saver's rewriting never sees them; kept
// at that same path below the record folder, they are found by the copy's
// scripts, which run from the copy's folder.
#pragma once

#include <string>
#include <vector>

namespace capture::importsteps {

// The relative paths quoted in `script` that may name such a file: at least
// one folder, no way up or out ("..", "//", a scheme, a leading "/"), plain
// name characters, and an ending of a picture, script, sheet, font or data
// file. Each once, in order of appearance.
std::vector<std::string> PathsScriptsName(const std::string& script);

// Those the saved page `html` and the scripts saved beside it in the record
// folder of `docNum` name, fetched from below the folder of `pageUrl` (web
// addresses only) into the same path below the record folder, unless a file
// is there already. At most a few dozen; what fails to arrive leaves no
// folder behind.
void KeepFilesScriptsNameByPath(const std::string& html, const std::string& pageUrl, const std::string& docNum);

// `html` with each path up to the site's root that its own scripts keep in
// a variable as a plain literal (var toRoot = "../../";) turned into the
// copy's own folder ("./"). Such pages join the files of the root to that
// path while they run; the copy keeps those files beside the page, so the
// joined names find them there instead of reaching above the record folder.
std::string RootPathsAsTheCopysFolder(std::string html);

}  // namespace capture::importsteps
