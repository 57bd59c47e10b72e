// Pictures a page's scripts put into it while it was shown: their addresses
// are built at run time, so the page's markup never names them and the
// references the saver rewrites miss them.
#pragma once

#include <map>
#include <vector>
#include <string>

namespace web {
class WebBrowser;
}

namespace capture::importsteps {

// Addresses of the pictures `shown` draws that the page's own markup
// `source` does not name (resolved against `pageUrl`), web addresses only.
std::vector<std::string> PicturesScriptsPlaced(web::WebBrowser& shown, const std::string& source,
                                                 const std::string& pageUrl);
// The saved copy `html` (already guarded) taught where the pictures its
// scripts place again lie: `local` maps each picture's web address to its
// file in the record folder. A picture the copy's script asks for by that
// address, or by the same path below the copy's own folder, is shown from
// that file; no other address changes.
std::string PointScriptsAtSavedPictures(std::string html, const std::string& pageUrl,
                                        const std::map<std::string, std::string>& local);
// Both, for the page of the program's own browser: the pictures saved into
// the record folder of `docNum` and the copy pointed at them.
std::string KeepPicturesScriptsPlaced(std::string html, const std::string& source, const std::string& pageUrl,
                                      const std::string& docNum, web::WebBrowser* shown);

// The data the page's scripts asked for while it was shown (an article, a
// list, the places of a map: what they fetched), kept in the saved copy
// `html` (already guarded): the copy's scripts, which run again where
// nothing may be fetched, are answered with it for the same addresses and
// show what the page showed. Text data only (JSON, XML, text), within a
// bound; what the server will not give again is left out. Data a file of
// the record folder of `docNum` holds at its path already (kept for the
// copy's scripts, script_paths.h) is taken from there.
std::string KeepDataScriptsFetched(std::string html, const std::string& pageUrl, const std::string& docNum,
                                   web::WebBrowser* shown);

}  // namespace capture::importsteps
