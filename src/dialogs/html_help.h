// The help class: the program's windows show its help through one of these.
// It keeps the help file, window type, topic, lookups and popup as
// properties, checks and completes the help file's name before each
// display, and keeps the number of the help window it opened.
//
// The help "file" is the program folder's "eNotra.chm": a folder of HTML
// pages, shown by the help viewer that registers with os::SetHelpViewer.
// Its name keeps the ending the checks look for. Help is found only in the
// program folder; machine-wide registrations are neither read for it nor
// written.
#pragma once

#include <cstdint>
#include <string>

// True while the help window the program opened last is still open; set by
// every read of HTMLHelp::HHWndHandle.
extern bool gfHelpWindowOpen;

class HTMLHelp {
public:
    // ---- Methods ----
    void HHDeleteJumpURLSysMenu(long& HH_hWnd);
    void HHDisplayTopicURL(long CallingForm);
    void HHDisplayTopicID(long CallingForm);
    void HHDisplaySearch(long CallingForm);
    void HHDisplayKeyword(long CallingForm);
    void HHDisplayIndex(long CallingForm);
    void HHDisplayContents(long CallingForm);
    void HHDisplayALink(long CallingForm);
    void HHRegister(std::string& FileToRegister);
    void HHUnRegister(std::string& FileToUnRegister);
    void HHCheckRegistry(const std::string& FileToCheck);
    void HHClose();
    void HHDisplayPopup(long CallingForm);
    void HHInvokeWhatsThisHelp(long CallingForm);
    bool HHVerifyMinConfig(long MinHHVersion, long MinIEVersion);
    bool EnsureFileExists(std::string& FileToFind);
    std::string HHSetHelpFile(int intSelHelpFile);

    // ---- Properties ----
    const std::string& HHWindow() const { return window_; }
    void HHWindow(const std::string& v) { window_ = v; }
    const std::string& HHTopicURL() const { return topicUrl_; }
    void HHTopicURL(const std::string& v) { topicUrl_ = v; }
    std::int32_t HHTopicID() const { return topicId_; }
    void HHTopicID(std::int32_t v) { topicId_ = v; }
    const std::string& HHMsgTitle() const { return msgTitle_; }
    void HHMsgTitle(const std::string& v) { msgTitle_ = v; }
    const std::string& HHMsgText() const { return msgText_; }
    void HHMsgText(const std::string& v) { msgText_ = v; }
    const std::string& HHKeyword() const { return keyword_; }
    void HHKeyword(const std::string& v) { keyword_ = v; }
    const std::string& HHDefaultURL() const { return defaultUrl_; }
    void HHDefaultURL(const std::string& v) { defaultUrl_ = v; }
    const std::string& HHALink() const { return alink_; }
    void HHALink(const std::string& v) { alink_ = v; }
    const std::string& CHMFile() const { return chmFile_; }
    void CHMFile(const std::string& v) { chmFile_ = v; }
    bool HHShowOnTop() const { return showOnTop_; }
    void HHShowOnTop(bool v) { showOnTop_ = v; }
    const std::string& HHRegFileName() const { return regFileName_; }
    const std::string& HHRegFilePath() const { return regFilePath_; }
    bool HHRegFileExists() const { return regFileExists_; }
    void HHPopupFile(const std::string& v) { popupFile_ = v; }
    void HHPopupID(std::int32_t v) { popupId_ = v; }
    void HHPopupText(const std::string& v) { popupText_ = v; }
    void HHPopupType(std::int32_t v) { popupType_ = v; }
    void HHPopupTextColor(std::int32_t v) { textColor_ = v; }
    void HHPopupBackColor(std::int32_t v) { backColor_ = v; }
    void HHPopupCustomTextColor(std::int32_t v) { customTextColor_ = v; }
    void HHPopupCustomBackColor(std::int32_t v) { customBackColor_ = v; }
    bool HHPopupCustomColors() const { return customColors_; }
    void HHPopupCustomColors(bool v) { customColors_ = v; }
    void HHPopupTextFont(const std::string& v) { font_ = v; }
    void HHPopupTextSize(const std::string& v) { size_ = v; }
    void HHPopupTextBold(bool v) { bold_ = v; }
    void HHPopupTextItalic(bool v) { italic_ = v; }
    void HHPopupTextUnderline(bool v) { underline_ = v; }
    bool HHInstalled();
    std::string HHVersion();
    std::string IEVersion();
    std::string HHFriendlyName();
    std::string IEFriendlyName();
    long HHWndHandle();

    // ---- What the popup was last given, for the view and for tests ----
    // The font text "face, size, ascii, [Bold ][Italic ][Underline]".
    const std::string& LastPopupFont() const { return lastPopupFont_; }
    // The popup's face and size as the properties hold them now.
    const std::string& PopupFontFace() const { return font_; }
    const std::string& PopupFontSize() const { return size_; }

private:
    // The help system's one entry: shows, looks up or closes, and answers
    // the number of the window that shows the help.
    long HtmlHelpA(long owner, const std::string& file, int command, const std::string& topic);
    bool CheckHelpFileName(const std::string& name);
    std::string FileArgument() const;
    void DisplayOperation(long CallingForm, int command, const std::string& topic);
    std::string LookUpVersion(const char* clsid, const char* notRegistered, const char* notFound,
                              std::string& version);

    std::string window_, topicUrl_, msgTitle_, msgText_, keyword_, defaultUrl_, alink_, chmFile_;
    std::int32_t topicId_ = 0;
    bool showOnTop_ = false;
    std::string regFileName_, regFilePath_;
    bool regFileExists_ = false;
    std::string popupFile_, popupText_;
    std::int32_t popupId_ = 0, popupType_ = 0;
    std::int32_t textColor_ = 0, backColor_ = 0, customTextColor_ = 0, customBackColor_ = 0;
    bool customColors_ = false;
    std::string font_, size_;
    bool bold_ = false, italic_ = false, underline_ = false;
    bool installed_ = false;
    std::string hhVersion_, ieVersion_, hhFriendly_, ieFriendly_;
    long wndHandle_ = 0;
    std::string lastPopupFont_;
};

namespace dialogs {

// The version text of a file's four version parts: "4.72.7290.00",
// "5.00.2014.213".
std::string VersionText(unsigned major, unsigned minor, unsigned third, unsigned fourth);
// Whether version text `have` reaches `minimum`, part by part as numbers
// (a missing part counts as 0; "unknown" reaches nothing).
bool VersionReaches(const std::string& have, const std::string& minimum);

}  // namespace dialogs
