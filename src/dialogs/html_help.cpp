/*
 * Opens help files in the help viewer, shows popup texts, looks up registered help files and
 * checks the versions of the help control and the browser. The display calls check chmFile_ and
 * pass it to HtmlHelpA, whose result is kept in wndHandle_; HHWndHandle later compares that with
 * the viewer's window. The file, topic and popup fields must therefore be set before a display
 * call. HHCheckRegistry leaves its findings in the regFile fields, which HHRegister and
 * HHUnRegister read straight afterwards. Failures end in a message box or are passed over, and the
 * version fields then keep their last values.
 */
#include "dialogs/html_help.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/boxes.h"
#include "app/globals.h"
#include "dialogs/registry_value.h"
#include "platform/os/filever.h"
#include "platform/os/help.h"
#include "platform/os/registry.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

// Brought up to date in HHWndHandle, so it tells how things stood at the last call of that method,
// not at this moment.
bool gfHelpWindowOpen = false;

namespace {

constexpr const char* kBoxTitle = "HTML Help Class";

// The help system's command numbers.
constexpr int HH_DISPLAY_TOPIC = 0;
constexpr int HH_DISPLAY_TOC = 1;
constexpr int HH_DISPLAY_INDEX = 2;
constexpr int HH_DISPLAY_SEARCH = 3;
constexpr int HH_KEYWORD_LOOKUP = 13;
constexpr int HH_HELP_CONTEXT = 15;
constexpr int HH_CLOSE_ALL = 18;
constexpr int HH_ALINK_LOOKUP = 19;

// Warn, Stop and Inform differ only in their icon. A box that fails to show is passed over, so the
// caller still reaches its own return.
void Warn(const std::string& text) {
    try {
        app::Box(text, app::vbOKOnly | app::vbExclamation, kBoxTitle);
    } catch (...) {
        app::PassOver();
    }
}

void Stop(const std::string& text) {
    try {
        app::Box(text, app::vbOKOnly | app::vbCritical, kBoxTitle);
    } catch (...) {
        app::PassOver();
    }
}

void Inform(const std::string& text) {
    try {
        app::Box(text, app::vbOKOnly | app::vbInformation, kBoxTitle);
    } catch (...) {
        app::PassOver();
    }
}

// The ending must be three lower-case letters: the last three characters of the name are lowered
// and compared, so "eNotra.CHM" matches "chm".
bool EndsWithText(const std::string& name, const char* ending) {
    return vb::LCase(vb::Right(name, 3)) == ending;
}

std::string BareName(const std::string& path) {
    // InStrRev counts from 1 and gives 0 when there is no slash. In "/help/a.chm" the last slash
    // is at 6, so Mid from 7 gives "a.chm"; a name without a slash comes back whole.
    const long slash = vb::InStrRev(path, "/");
    return slash > 0 ? vb::Mid(path, slash + 1) : path;
}

// The text of topic `id` in a popup text file: the lines after ".topic id"
// up to the next ".topic".
std::string PopupTopic(const std::string& file, std::int32_t id) {
    // Opened as binary, so a CR before the line end may still be there and is taken off by hand
    // below. A file that can't be opened gives an empty text.
    std::ifstream in(file, std::ios::binary);
    std::string line, text;
    bool inTopic = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Upper or lower case does not matter in the marker, but the number is compared as text:
        // ".topic 12" leaves "12" after trimming and matches id 12, while ".topic 012" does not.
        if (vb::LCase(vb::Left(line, 6)) == ".topic") {
            if (inTopic) break;
            inTopic = vb::Trim(vb::Mid(line, 7)) == std::to_string(id);
            continue;
        }
        // Nothing is put before the first text, so blank lines at the top of a topic vanish while
        // those between its lines stay.
        if (inTopic) text += (text.empty() ? "" : "\n") + line;
    }
    return vb::Trim(text);
}

struct Named {
    const char* version;
    const char* name;
};
// FriendlyName compares whole strings, so the versions here are spelled as VersionText writes
// them: 4, 72, 7290 and 0 become "4.72.7290.00".
const Named kHHNames[] = {{"4.72.7290.00", "1.0"},
                          {"4.72.7323.00", "1.1"},
                          {"4.72.7325.00", "1.1a"},
                          {"4.72.8164.00", "1.1b"},
                          {"4.73.8252.00", "1.2"},
                          {"4.73.8412.00", "1.21"},
                          {"4.73.8474.00", "1.21a"},
                          {"4.73.8561.00", "1.22"},
                          {"4.74.8566.00", "1.3 Windows 2000 Beta"},
                          {"4.74.8637.00", "1.3 IE 5.5 Platform Preview Beta"},
                          {"4.74.8702.00", "1.3"}};
const Named kIENames[] = {{"4.70.1155.0000", "3.0"},
                          {"4.70.1158.0000", "3.0 OSR2"},
                          {"4.70.1215.0000", "3.02"},
                          {"4.70.1300.0000", "3.02"},
                          {"4.71.1008.3000", "4.0 PP2"},
                          {"4.71.1712.5000", "4.0"},
                          {"4.72.2106.7000", "4.01"},
                          {"4.72.3110.0300", "4.0 SP1"},
                          {"4.72.3612.1707", "4.0 SP2"},
                          {"5.00.0518.5000", "5.0 beta 1"},
                          {"5.00.0910.1308", "5.0 beta 2"},
                          {"5.00.2014.2130", "5.0"},
                          {"5.00.2314.1000", "5.0a (Office 2000)"},
                          {"5.00.2614.3500", "5.0b (Windows 98 SE)"},
                          {"5.00.2717.2000", "5.0c (Icon Security Issue Update)"},
                          {"5.00.2721.1400", "5.0d (ImportExport Favorites Issue Update)"},
                          {"5.00.2919.800", "5.x (Windows 2000 RC1, build 5.00.2072)"},
                          {"5.00.2919.3800", "5.x (Windows 2000 RC2, build 5.00.2128)"},
                          {"5.00.2919.6307", "5.01"},
                          {"5.50.3825.1300", "5.5 Platform Preview"}};

// Looks for an exact match and not for the nearest version: an empty version, or one newer than
// the table, gives "unknown".
template <std::size_t N>
std::string FriendlyName(const Named (&table)[N], const std::string& version) {
    for (const Named& n : table)
        if (vb::LCase(version) == vb::LCase(n.version)) return n.name;
    return "unknown";
}

const char* MinimumHH(long code) {
    static const char* const t[] = {"4.72.7290", "4.72.7323", "4.72.7325", "4.72.8164.0", "4.73.8252", "4.73.8412",
                                    "4.73.8474", "4.73.8561", "4.74.8566", "4.74.8637", "4.74.8702"};
    // Codes 16 to 26 stand for the eleven entries in order: 16 gives "4.72.7290" and 26 gives
    // "4.74.8702". Other codes give null, which HHVerifyMinConfig counts as not met. The range
    // must grow with the table.
    return code >= 16 && code <= 26 ? t[code - 16] : nullptr;
}

const char* MinimumIE(long code) {
    static const char* const t[] = {"4.70.1155",      "4.70.1158",      "4.70.1215",      "4.70.1300",
                                    "4.71.1008.3",    "4.71.1712.5",    "4.72.2106.7",    "4.72.3110.03",
                                    "4.72.3612.1707", "5.00.0518.5",    "5.00.0910.1308", "5.00.2014.213",
                                    "5.00.2314.1000", "5.00.2614.3500", "5.0.2717.2000",  "5.00.2721.1400",
                                    "5.00.2919.800",  "5.00.2919.3800"};
    // The same scheme with eighteen entries from 256 on: 258 gives entry 2, "4.70.1215".
    return code >= 256 && code <= 273 ? t[code - 256] : nullptr;
}

// The default value of a class's InprocServer32 key holds the path of the file that serves it;
// LookUpVersion reads the version from that file.
constexpr const char* kHHControl = "CLSID\\{4662DAB0-D393-11D0-9A56-00C04FB68B66}\\InprocServer32";
constexpr const char* kBrowserControl = "CLSID\\{0A89A860-D7B1-11CE-8350-444553540000}\\InProcServer32";
// Holds one value for each registered help file, named by the bare file name and containing its
// folder.
constexpr const char* kRegistrations = "Software\\Microsoft\\Windows\\HTML Help";

}  // namespace

namespace dialogs {

// Pads with zeros but never shortens: 5, 0, 2919, 6307 gives "5.00.2919.6307". A third part of 0
// is left out and the fourth is then padded to four digits, so 6, 0, 0, 81 gives "6.00.0081".
std::string VersionText(unsigned major, unsigned minor, unsigned third, unsigned fourth) {
    auto pad = [](unsigned v, std::size_t width) {
        std::string s = std::to_string(v);
        return std::string(s.size() < width ? width - s.size() : 0, '0') + s;
    };
    std::string t = std::to_string(major) + "." + pad(minor, 2) + ".";
    if (third != 0) return t + pad(third, 2) + "." + pad(fourth, 2);
    return t + pad(fourth, 4);
}

// Compares part by part as numbers, since text order would mislead: "5.00.2919.800" does not reach
// "5.00.2919.3800", because 800 is less than 3800. A version that is empty or has a part with
// anything but digits reaches nothing, so "unknown" gives false.
bool VersionReaches(const std::string& have, const std::string& minimum) {
    auto parts = [](const std::string& text, std::vector<long>& out) {
        std::stringstream ss(text);
        std::string part;
        while (std::getline(ss, part, '.')) {
            if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
            out.push_back(std::stol(part));
        }
        return !out.empty();
    };
    std::vector<long> a, b;
    if (!parts(have, a) || !parts(minimum, b)) return false;
    const std::size_t n = std::max(a.size(), b.size());
    // A vector that is the beginning of a longer one ranks below it; filling up with zeros makes
    // "4.72.7290" equal to "4.72.7290.00".
    a.resize(n, 0);
    b.resize(n, 0);
    return a >= b;
}

}  // namespace dialogs

// ---- The help system's entry ----

long HTMLHelp::HtmlHelpA(long, const std::string& file, int command, const std::string& topic) {
    // Closing comes first, as it needs no file. It returns 0, the same value as a help window that
    // could not be shown.
    if (command == HH_CLOSE_ALL) {
        os::CloseHelp();
        return 0;
    }
    // The viewer takes the file argument as it stands ("folder>window").
    const bool shown = command == HH_DISPLAY_TOPIC ? os::ShowHelp(file, topic) : os::ShowHelp(file, "");
    // Only HH_DISPLAY_TOPIC hands its topic to the viewer; the other commands open the file alone.
    return shown ? os::HelpWindowHandle() : 0;
}

bool HTMLHelp::CheckHelpFileName(const std::string& name) {
    if (EndsWithText(name, "chm")) return true;
    Warn(name + " is not a valid HTML Help file.");
    return false;
}

// Changes the caller's string: "eNotra.chm" becomes the full path in the program folder and stays
// so, even when the file turns out to be missing. An error during the check counts as a missing
// file and does not throw.
bool HTMLHelp::EnsureFileExists(std::string& FileToFind) {
    // A bare name is a file of the program folder: help comes from nowhere
    // else.
    if (FileToFind.find('/') == std::string::npos) FileToFind = gsAppPath + "/" + FileToFind;
    std::error_code ec;
    if (std::filesystem::exists(FileToFind, ec)) return true;
    Warn("The file " + FileToFind + " does not exist.\nPlease make sure the correct path and file name have been "
                                     "specified.");
    return false;
}

std::string HTMLHelp::FileArgument() const {
    // The window name follows the file after ">": "/app/eNotra.chm" and "main" give
    // "/app/eNotra.chm>main". A blank window name leaves the file alone.
    return vb::Trim(window_).empty() ? chmFile_ : chmFile_ + ">" + window_;
}

void HTMLHelp::DisplayOperation(long CallingForm, int command, const std::string& topic) {
    // The ending is checked before the disk, so a bad name brings up one message and not two. Both
    // checks must precede FileArgument below, because EnsureFileExists may complete the path in
    // chmFile_. When either fails, wndHandle_ keeps its value.
    if (!CheckHelpFileName(chmFile_) || !EnsureFileExists(chmFile_)) return;
    const long owner = showOnTop_ ? CallingForm : 0;
    try {
        wndHandle_ = HtmlHelpA(owner, command == HH_KEYWORD_LOOKUP || command == HH_ALINK_LOOKUP ? chmFile_
                                                                                               : FileArgument(),
                               command, topic);
    } catch (...) {
        app::PassOver();
        // A handle from an earlier call must not pass for the window that has just failed to open.
        wndHandle_ = 0;
    }
}

void HTMLHelp::HHDisplayTopicURL(long CallingForm) { DisplayOperation(CallingForm, HH_DISPLAY_TOPIC, topicUrl_); }
void HTMLHelp::HHDisplayTopicID(long CallingForm) { DisplayOperation(CallingForm, HH_HELP_CONTEXT, ""); }
void HTMLHelp::HHDisplaySearch(long CallingForm) { DisplayOperation(CallingForm, HH_DISPLAY_SEARCH, ""); }
void HTMLHelp::HHDisplayIndex(long CallingForm) { DisplayOperation(CallingForm, HH_DISPLAY_INDEX, ""); }
void HTMLHelp::HHDisplayContents(long CallingForm) { DisplayOperation(CallingForm, HH_DISPLAY_TOC, ""); }
void HTMLHelp::HHDisplayALink(long CallingForm) { DisplayOperation(CallingForm, HH_ALINK_LOOKUP, alink_); }

void HTMLHelp::HHDisplayKeyword(long CallingForm) {
    if (!CheckHelpFileName(chmFile_) || !EnsureFileExists(chmFile_)) return;
    const long owner = showOnTop_ ? CallingForm : 0;
    try {
        // The help's default page first, then the lookup.
        wndHandle_ = HtmlHelpA(owner, chmFile_, HH_DISPLAY_TOPIC, "");
        // The second result replaces the first, so a lookup that shows nothing leaves 0 even when
        // the default page opened.
        wndHandle_ = HtmlHelpA(owner, chmFile_, HH_KEYWORD_LOOKUP, keyword_);
    } catch (...) {
        app::PassOver();
    }
}

void HTMLHelp::HHClose() {
    try {
        // wndHandle_ is left alone here; HHWndHandle clears it once it differs from the viewer's
        // window handle.
        HtmlHelpA(0, "", HH_CLOSE_ALL, "");
    } catch (...) {
        app::PassOver();
    }
}

void HTMLHelp::HHDisplayPopup(long) {
    // The popup's text comes from a topic file for type 1 and from popupText_ for type 4. The
    // early returns here and below skip the reset at the end, so colours and font stay set for
    // another try.
    if (popupType_ == 0) return;
    if (popupType_ == 1 && (!CheckHelpFileName(chmFile_) || !EnsureFileExists(chmFile_))) return;
    if (popupType_ == 4 && popupText_.empty()) return;
    if (font_.empty()) font_ = "Arial";
    if (size_.empty()) size_ = "10";
    if (popupType_ != 1 && popupType_ != 2 && popupType_ != 4) return;
    // Must be put together before the reset below clears the styles. With bold alone and the
    // defaults it reads "Arial, 10, ascii, Bold " with a space at the end.
    lastPopupFont_ = font_ + ", " + size_ + ", ascii, " + (bold_ ? "Bold " : "") + (italic_ ? "Italic " : "") +
                     (underline_ ? "Underline" : "");
    std::string text;
    if (popupType_ == 1) {
        if (!EndsWithText(popupFile_, "txt")) {
            Warn("The file specified as the text popup source, '" + popupFile_ + "', is not a valid popup file.");
            return;
        }
        text = PopupTopic(chmFile_ + "/" + popupFile_, popupId_);
    } else if (popupType_ == 4) {
        text = popupText_;
    }  // source 2: the program keeps no string resources, so nothing shows
    try {
        // An unknown topic or an empty file gives no text: no popup appears, but the reset below
        // still runs.
        if (!text.empty()) {
            ui::ToolTipRequest tip;
            tip.text = text;
            tip.font.Name = font_;
            // The size is kept as text; one that is not a number falls back to 10.
            tip.font.Size = vb::IsNumeric(vb::Variant(size_)) ? static_cast<float>(vb::CDbl(vb::Variant(size_))) : 10;
            tip.font.Bold = bold_;
            tip.font.Italic = italic_;
            tip.font.Underline = underline_;
            tip.foreColor = customColors_ ? customTextColor_ : textColor_;
            tip.backColor = customColors_ ? customBackColor_ : backColor_;
            ui::ShowToolTip(tip);
        }
    } catch (...) {
        app::PassOver();
    }
    // Font, styles and colours hold for one popup, so a caller sets them again for the next.
    // customColors_ and the text source are not reset.
    textColor_ = backColor_ = customTextColor_ = customBackColor_ = 0;
    font_ = "Arial";
    size_ = "10";
    bold_ = italic_ = underline_ = false;
}

void HTMLHelp::HHInvokeWhatsThisHelp(long) { ui::EnterWhatsThisMode(); }

// The help windows here carry no jump item in a system menu.
void HTMLHelp::HHDeleteJumpURLSysMenu(long&) {}

std::string HTMLHelp::HHSetHelpFile(int intSelHelpFile) {
    // Only returns the name and does not set chmFile_. Choice 1 is a full path, choice 2 a bare
    // name, and other numbers give an empty string.
    switch (intSelHelpFile) {
        case 1: return gsAppPath + "/eNotra.chm";
        case 2: return "Library.txt";
        default: return {};
    }
}

long HTMLHelp::HHWndHandle() {
    // The stored handle counts only while it is still the viewer's window. Otherwise it is
    // dropped, so the next call stops here without asking the viewer.
    if (wndHandle_ == 0) {
        gfHelpWindowOpen = false;
        return 0;
    }
    if (wndHandle_ != os::HelpWindowHandle()) {  // that window has closed
        gfHelpWindowOpen = false;
        wndHandle_ = 0;
        return 0;
    }
    gfHelpWindowOpen = true;
    return wndHandle_;
}

// ---- Registrations and installation ----

void HTMLHelp::HHCheckRegistry(const std::string& FileToCheck) {
    if (FileToCheck.empty()) return;
    // Cleared before the checks, so it can't remain true from an earlier file. The name and path
    // fields do keep their old values if the ending is wrong.
    regFileExists_ = false;
    if (!CheckHelpFileName(FileToCheck)) return;
    const std::string bare = BareName(FileToCheck);
    std::string folder;
    if (!dialogs::RegistryText(os::HkeyLocalMachine, kRegistrations, bare, folder)) {
        regFileName_.clear();
        regFilePath_.clear();
        return;
    }
    regFileName_ = bare;
    regFilePath_ = folder;
    // Folder and name are joined as they stand, so the stored folder must end in a separator:
    // "/help/" and "a.chm" give "/help/a.chm". The check works on this copy and leaves
    // regFilePath_ unchanged.
    std::string path = folder + bare;
    if (EnsureFileExists(path)) regFileExists_ = true;
}

void HTMLHelp::HHRegister(std::string& FileToRegister) {
    if (FileToRegister.empty()) return;
    if (!CheckHelpFileName(FileToRegister)) return;
    HHCheckRegistry(FileToRegister);
    // The name is not empty and its ending has passed, so HHCheckRegistry has either set
    // regFileName_ or emptied it; a value from an earlier file can't be left here.
    if (!regFileName_.empty()) {
        Inform("The file " + FileToRegister + " is already registered.  " +
               "HHRegister will not be run as no action need be taken.");
        return;
    }
    // Has to come before EnsureFileExists, which would complete a bare name with the program
    // folder.
    if (FileToRegister.find('/') == std::string::npos) {
        Warn("Cannot register " + FileToRegister + " without having a supplied path.\"");
        return;
    }
    if (!EnsureFileExists(FileToRegister)) return;
    // The caller's string is cut to the bare file name; the returns above leave it with its path.
    FileToRegister = BareName(FileToRegister);
    // Registrations are machine-wide; the program writes none.
    Warn("HTML Help Class: HHRegister Error");
}

void HTMLHelp::HHUnRegister(std::string& FileToUnRegister) {
    if (FileToUnRegister.empty()) return;
    if (!CheckHelpFileName(FileToUnRegister)) return;
    HHCheckRegistry(FileToUnRegister);
    if (regFileName_.empty()) {
        Inform("The file " + FileToUnRegister + " is not registered.  " +
               "HHUnRegister will not be run as no action need be taken.");
        return;
    }
    FileToUnRegister = BareName(FileToUnRegister);
    // A machine-wide registration is not removed from here: the lookup
    // shows what is left.
    HHCheckRegistry(FileToUnRegister);
}

bool HTMLHelp::HHInstalled() {
    installed_ = os::GetHelpViewer() != nullptr;
    return installed_;
}

// `version` is the caller's stored field and serves as the fallback too: if the class is not
// registered, its file is gone or it carries no version data, the earlier value stays and is
// returned.
std::string HTMLHelp::LookUpVersion(const char* clsid, const char* notRegistered, const char* notFound,
                                    std::string& version) {
    std::string path;
    if (!dialogs::RegistryText(os::HkeyClassesRoot, clsid, "", path)) {
        Stop(notRegistered);
        return version;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Stop(notFound);
        return version;
    }
    auto info = os::GetFileVersionInfo(path);
    // Each 32-bit half holds two parts of 16 bits: an upper half of 0x00040049 gives major 4 and
    // minor 73.
    if (info && info->fixed)
        version = dialogs::VersionText(info->fixed->fileVersionMS >> 16, info->fixed->fileVersionMS & 0xFFFF,
                                       info->fixed->fileVersionLS >> 16, info->fixed->fileVersionLS & 0xFFFF);
    return version;
}

std::string HTMLHelp::HHVersion() {
    try {
        return LookUpVersion(kHHControl, "Hhctrl.ocx is not registered.  Please install HTML Help.",
                             "Hhctrl.ocx is not in its registered location.  Please reinstall HTML Help.", hhVersion_);
    } catch (...) {
        app::PassOver();
        return hhVersion_;
    }
}

std::string HTMLHelp::IEVersion() {
    try {
        return LookUpVersion(kBrowserControl, "Shdocvw.dll is not registered.  Please install Internet Explorer.",
                             "Internet Explorer is not in its registered location.  Please reinstall Internet "
                             "Explorer.",
                             ieVersion_);
    } catch (...) {
        app::PassOver();
        return ieVersion_;
    }
}

std::string HTMLHelp::HHFriendlyName() {
    // Looked up only while the field is empty. If that fails, the field stays empty, the name is
    // "unknown" and the next call tries again.
    if (hhVersion_.empty()) HHVersion();
    hhFriendly_ = FriendlyName(kHHNames, hhVersion_);
    return hhFriendly_;
}

std::string HTMLHelp::IEFriendlyName() {
    if (ieVersion_.empty()) IEVersion();
    ieFriendly_ = FriendlyName(kIENames, ieVersion_);
    return ieFriendly_;
}

bool HTMLHelp::HHVerifyMinConfig(long MinHHVersion, long MinIEVersion) {
    // Both versions are read afresh, whatever is stored. Code 22, for example, asks for
    // "4.73.8474", which an installed "4.74.8702.00" reaches because 74 is more than 73.
    HHVersion();
    IEVersion();
    bool hhOk = false, ieOk = false;
    if (const char* m = MinimumHH(MinHHVersion)) hhOk = dialogs::VersionReaches(hhVersion_, m);
    else hhVersion_ = "unknown";
    if (const char* m = MinimumIE(MinIEVersion)) ieOk = dialogs::VersionReaches(ieVersion_, m);
    else ieVersion_ = "unknown";
    // The names come last because a code outside its table has replaced the version by "unknown"
    // above, and the name must agree with it.
    hhFriendly_ = FriendlyName(kHHNames, hhVersion_);
    ieFriendly_ = FriendlyName(kIENames, ieVersion_);
    return hhOk && ieOk;
}
