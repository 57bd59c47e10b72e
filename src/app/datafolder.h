// The data folder of this program folder and the first installation: on the
// first start the data folder "eNotra Scrivlet/<gsAppDir>" is made under the
// user's documents folder, its location stored in the settings ("DataPath",
// "Value"), and the tutorial files that the installer left in its temporary
// folder "eNotraTmp" are copied into the folder of record 1. The marker
// "Web/1/v32.txt" shows a completed set-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace app {

// The tutorial files, in the order they are copied; the marker last.
inline constexpr std::array<const char*, 19> kTutorialFiles = {
    "earth.jpg",       "expand.jpg",      "ExtDrop.jpg",       "first.jpg",
    "eNotra.htm",      "eNotraScreen.jpg", "new.gif",          "dizevoz1.jpg",
    "addrec.jpg",      "emailbut.jpg",    "hilite.jpg",        "Preferences.jpg",
    "WebPageMenu.jpg", "WordProcessorMenu.jpg", "FavoritesMenu.jpg", "extimpmenu.jpg",
    "SaveWebPageTutorials.gif", "eNotraExplorer.jpg", "v32.txt"};

// The installer's temporary tutorial folder, with its trailing "/".
std::string InstallerTempFolder();

// Phase 3 of the start: finds or sets up the data folder. False when the
// program must end (the user has been told why, where there is anything to
// tell). `oldLayout`: the program folder holds "Web/1" and keeps its data.
bool SetUpDataFolder(bool oldLayout);

// The data folder is its user's alone: a folder of its own (apart from the
// program folder) is made 0700, and when it was open to others (made by an
// earlier version, or under a loose umask) whatever it holds loses every
// right of others and of the group; its parent, which names the user's
// collections, is made 0700 too. Nothing of another owner is changed. The
// database of a collection kept in the program folder is made 0600.
void KeepDataFolderPrivate();

// The saved page (or PDF) of a record: gsDataPath/Web/<docNum>/<webRoot>, or
// "" when the record keeps none or its stored name is not one plain file
// name (a name holding "/" or "..", from a damaged or foreign database,
// would lead the window out of the record's folder).
std::string SavedPagePath(const std::string& docNum, const std::string& webRoot);
inline std::string SavedPagePath(std::int32_t docNum, const std::string& webRoot) {
    return SavedPagePath(std::to_string(docNum), webRoot);
}

}  // namespace app

// Copies the fixed list of tutorial files from the installer's folder into
// the folder of record 1, replacing files that are there.
void GeteNotraTmp();

// Asks the user where the documents folder is, when the system cannot say.
class frmMyDocsForm : public ui::Form {
public:
    frmMyDocsForm();
    ui::Label Label1;
    ui::TextBox txtMyDocs;
    ui::CommandButton cmdMyDocs;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;

private:
    void txtMyDocs_KeyPress(int& KeyAscii);
    void txtMyDocs_MouseMove(int Button, int Shift, float X, float Y);
    void cmdMyDocs_Click();
    bool closeButton_ = false;
};

extern ui::FormRef<frmMyDocsForm> frmMyDocs;
