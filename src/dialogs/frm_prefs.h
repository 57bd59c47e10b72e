// The preferences dialog: every lasting setting of the program on the eight
// tabs of one tabbed dialog. Each control writes its settings field the
// moment it changes (there is no Cancel); only the backup folder, the home
// page and the size of the address history are stored when the dialog
// closes, after a check of the backup folder that can keep it open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

// What the two applet boxes say, greyed: the program has no applet to run.
inline constexpr const char* kNoAppletsTip =
    "eNotra never downloads or runs Java applets: a saved page keeps only the applet's place, "
    "and the applet runs on its own Web page.";

class frmPrefsForm : public ui::Form {
public:
    frmPrefsForm();

    ui::SSTab SSTab1;
    ui::CommandButton cmdOK;

    // "Defaults"
    ui::CheckBox chkShowTooltips, chkDateFormat, chkMonthDay, chkFavoritesExpanded, chkMinimize, chkDropTarget;
    // "Prompts"
    ui::CheckBox chkConfirmDelete, chkTempCache, chkAppletNotify, chkConfirmDragDrop, chkLowRes;
    // "Database": the two option groups sit in borderless containers.
    ui::PictureBox picWhen, picWhere;
    ui::OptionButton oBackupNever, oBackupOnExit, oeNotraBackup, oOtherDBLocation;
    ui::TextBox txtDBLocation;
    ui::CommandButton cmdBrowse;
    ui::Frame framePassword;
    ui::CheckBox chkUsePassword;
    ui::Label lblPassword, lblReEnter;
    ui::TextBox txtPassword, txtReEnter;
    // "Internet"
    ui::CheckBox chkPopupWindow;
    ui::Label lblTimeoutBefore;
    ui::Slider Slider1;
    ui::Label lblDownloadTimeout, lblTimeoutAfter, lblTimeoutNote;
    ui::CheckBox chkJava, chkExpandBrowser;
    ui::Label lblHomePage;
    ui::TextBox txtHomePage;
    ui::CheckBox chkHomePage;
    // "History"
    ui::CheckBox chkAddToHist;
    ui::Label lblMaxHist;
    ui::TextBox txtMaxHist;
    // "Misc"
    ui::CheckBox chkErrorNotice, chkCheckForUpdates;
    // "Colors"
    ui::Label lblForeColor, lblBackColor, lblNavWindowColor;
    ui::CommandButton cmdForeColor, cmdBackColor, cmdNavWindowColor;
    ui::CommandButton cmdDefaultColors, cmdBeige, cmdGrey, cmdXPscheme;
    ui::CommandButton cmdSkin01, cmdSkin10, cmdSkin05, cmdSkin07, cmdskin21, cmdSkin09, cmdSkin03, cmdSkin17,
        cmdSkin27, cmdSkin11, cmdSkin18;
    ui::CommandButton cmdCustomSkin, cmdHideSkin, cmdShowSkin;
    ui::CommonDialog CommonDialog1;
    // "Imports"
    ui::CheckBox chkUseWizard, chkAddToFavorites;
    ui::PictureBox picTitle, picDate, picKeys;
    ui::OptionButton oWebTitle, oLineNum, oSubject, oTitleLater;
    ui::OptionButton oLastDate, oCurrentDate, oLastModified, oFindDate;
    ui::OptionButton oTitleKeys, oHtmlKeys, oBothKeys, oKeysLater;

    // Clears the settling flag two seconds after the dialog was activated.
    ui::Timer tmrSettle;

    // The group headings and their light grey frames, tab by tab.
    std::vector<std::unique_ptr<ui::Label>> headings;
    std::vector<std::unique_ptr<ui::Shape>> frames;

    // The dialog's state, for the handlers (and for tests that check it).
    bool Loading() const { return mbLoading; }
    bool Settling() const { return mbSettling; }
    bool NoBackupHint() const { return mbNoBackupHint; }

    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;

    // The picture buttons of the InfoBox graphic with the word each stores.
    struct Skin {
        ui::CommandButton* button;
        const char* word;
    };
    std::vector<Skin> Skins();

private:
    void Layout();
    void Wire();
    void LoadControls();

    // Part of the dialog's own handling.
    void SSTab1_Click(int PreviousTab);
    void tmrSettle_Timer();

    // Backup, import defaults, time-out and home page.
    void oBackupNever_Click();
    void oBackupOnExit_Click();
    void oeNotraBackup_Click();
    void oOtherDBLocation_Click();
    void EnableWhere(bool on);
    void cmdBrowse_Click();
    void StoreGroup(const std::vector<const char*>& fields, int chosen);
    void Slider1_Change();
    void txtHomePage_KeyUp(int& KeyCode, int Shift);
    void txtHomePage_MouseMove(int Button, int Shift, float X, float Y);

    // Check boxes.
    void CheckBoxClicked(ui::CheckBox& box, const char* field, bool second, bool inverted);
    void chkShowTooltips_Click();
    void DateSwitch_Click(ui::CheckBox& box, const char* field);
    void chkAddToFavorites_Click();
    void chkExpandBrowser_Click();
    void chkUsePassword_Click();
    void HoverTip(ui::CheckBox& box, const std::string& tip);

    // Colours and pictures.
    void Scheme_Click(std::int32_t colour);
    void cmdForeColor_Click();
    void cmdBackColor_Click();
    void cmdNavWindowColor_Click();
    void Skin_Click(const char* word);
    void cmdCustomSkin_Click();
    void cmdHideSkin_Click();
    void cmdShowSkin_Click();

    bool mbLoading = false;
    bool mbSettling = false;
    bool mbNoBackupHint = false;
};

extern ui::FormRef<frmPrefsForm> frmPrefs;
