// The import wizard: the window that finishes a capture's new record page by
// page (its title, its date, its keywords) and files it in a favourites
// folder. It opens modeless over the main window once a capture has made the
// record, offers candidates from the capture and remembers the user's
// choices for the next capture (and for Quick Save), and its unload commits
// the import.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/tree_view.h"
#include "platform/web/web_browser.h"

class HTMLHelp;

namespace capture {

// The two looks of a candidate's box: available (white) and greyed.
inline constexpr std::int32_t kBoxWhite = 0x00FFFFFF;
// The most a record's title holds; each title box of the wizard stops there.
inline constexpr int kMostTitle = 245;

class eWizForm : public ui::Form {
public:
    eWizForm();
    ~eWizForm() override;

    // ---- Left column ----
    ui::ImageList TVWImageList;
    ui::TreeView wizTV;
    web::WebBrowser WebBrowser1;  // the picture panel
    ui::Label lblTVcaption;
    ui::CommandButton cmdChangeImage;
    ui::Line Line1, Line2;
    // ---- The pages ----
    ui::SSTab Tab1;
    // Title page
    ui::Shape Shape1;
    ui::Label Label1, Label3;
    ui::PictureBox picTitle;
    ui::OptionButton oWebTitle, oLineNum, oSubject, oTitleLater;
    ui::TextBox txtWebTitle, txtLineNum, txtSubject, txtEnterTitle;
    ui::CheckBox chkAddToFavs;
    ui::Label lblCurrentFolder;
    // Date page
    ui::Shape Shape2;
    ui::Label Label2, Label4;
    ui::PictureBox picDate;
    ui::OptionButton oLastDate, oCurrentDate, oLastModified, oFindDate;
    ui::TextBox txtLastDate, txtCurrentDate, txtLastModified, txtDateFromText;
    // Keywords page
    ui::Shape Shape3;
    ui::Label Label5, Label6, Label7, Label8, Label9;
    ui::ListBox List1, List2;
    ui::CommandButton cmdSelect, cmdDeselect, cmdSelectAll, cmdDeselectAll;
    ui::TextBox txtKeyword;
    ui::CommandButton cmdAddKeyword;
    ui::Frame Picture3;
    ui::OptionButton oTitleKeywords, oHtmlKeywords, oBothKeywords;
    // ---- Buttons ----
    ui::CommandButton cmdHelp, cmdBack, cmdNext, cmdCancel;
    ui::TextBox Text1;
    ui::CommonDialog cdbOpenFile;
    // ---- The tree's popup ----
    ui::Menu wiztvPopup;
    ui::Menu mnuAddDocToFolder, tv1, mnuPreviousFolder, mnuNextFolder, mnuChildFolder, tv2, mnuEditFolder, tv3,
        mnuCancel, tv4, mnuSortFolder, mnuSortAll;

    // ---- Form state ----
    bool mbTreeLoaded = false;  // wizTV built from the favourites table in this opening
    bool mbNoFolderWarned = false;
    bool mbSkipTitleKeysClick = false;
    bool mbHasHtmlKeys = false;
    std::string msOldText, msEditKey;  // the node whose label edit began

    // ---- Window events ----
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Paint() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

    // ---- Page steps and buttons ----
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    // Cancel answered Yes: the record the wizard finishes goes, with its
    // folder and window, and the wizard closes.
    void LetTheRecordGo();
    void cmdChangeImage_Click();
    void cmdHelp_Click();
    // ---- Keyword lists ----
    void cmdSelect_Click();
    void cmdDeselect_Click();
    void cmdSelectAll_Click();
    void cmdDeselectAll_Click();
    void cmdAddKeyword_Click();
    void List1_DblClick();
    void List2_DblClick();
    void txtKeyword_GotFocus();
    void txtKeyword_KeyUp(int& KeyCode, int Shift);
    void oTitleKeywords_Click();
    void oHtmlKeywords_Click();
    void oBothKeywords_Click();
    void oTitleLater_Click();
    // "Enter a title": the empty box offers the page's title (or the first
    // line or subject) in grey, what a Finish with nothing typed keeps; what
    // the user types is the title alone, never added to an offer.
    void OfferTitleToEnter();
    void GetTitleKeys();
    void GetHtmlKeys();
    void GetBothKeywords();
    void CheckHtmlKeys();
    // Tooltips
    void List_MouseMove(ui::ListBox& list, int Button, float X, float Y);
    void TitleBox_MouseMove(ui::TextBox& box);
    // ---- Favourites tree ----
    void LoadFromTableWizTV();
    void ShowFolder();
    bool IsItemNodeWizTV() const;
    bool IsNodeSelectedWizTV() const;
    std::string GetKeyFromTextTV(const std::string& text);
    void wizTV_NodeClick(ui::Node* node);
    void wizTV_MouseDown(int Button, int Shift, float X, float Y);
    void wizTV_DblClick();
    void wizTV_BeforeLabelEdit(int& Cancel);
    void wizTV_AfterLabelEdit(int& Cancel, vb::Variant& NewString);
    void mnuPreviousFolder_Click();
    void mnuNextFolder_Click();
    void mnuChildFolder_Click();
    void mnuCancel_Click();
    // The record filed in the folder chosen (at the commit).
    void AddRecToTV2();

private:
    void Layout();
    void Wire();
    // The phases of the opening.
    void TitleSources();
    void FirstLine();
    void LastModifiedDate();
    void NewsSources();
    void SizeAndHtml();
    void LocalCaptions();
    void ArmTitlePage();
    void ArmDatePage();
    void WaitForSavedCopy();
    void AddFolder(int relation, bool showFolder);
    void MoveEntries(ui::ListBox& source, ui::ListBox& target, bool all, const char* logName);
    std::unique_ptr<HTMLHelp> help_;
};

extern ui::FormRef<eWizForm> eWiz;

// The capture commands' end when the wizard is asked for: the wizard loaded
// and shown modeless, owned by the main window.
void ShowImportWizard();
// Registers ShowImportWizard as the capture's finishing step.
void RegisterWizard();

// The page the picture panel shows: the program's own picture page, or a
// picture file of the user's own (the PrefText04 setting).
std::string PicturePanelTarget(const std::string& appPath, const std::string& storedPicture, bool storedIsNull);

}  // namespace capture
