// frmChild: the MDI child window that shows one record (a saved page or PDF
// in its browser WebBrowser1, a text record in its rich-text box Text1) or
// the live web. Several are open at once, each its own instance; the manager
// (manager.h, showchild.h) creates them and keeps their slots.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/timer.h"
#include "platform/web/web_browser.h"

namespace child {

class frmChildForm : public ui::Form, private web::DocumentEvents {
public:
    frmChildForm();
    ~frmChildForm() override;

    // ---- Controls ----
    web::WebBrowser WebBrowser1;
    rtf::RichTextBox Text1;
    ui::Timer Timer2, Timer3, Timer4, Timer5;

    // The page document whose events reach this child (empty: none), and the
    // browser whose new-window requests the popup blocker hears.
    web::DocumentHook Doc{*this};
    web::WebBrowser* Web_V1 = nullptr;
    bool mbHidePending = false;

    // ---- Menus ----
    // Every item of the menu bar and of the two popups, by name (case
    // ignored); the four arrangement items are "mnuWindowArrange" 0..3.
    ui::Menu* Item(const std::string& name, int index = -1) const;
    const std::vector<std::unique_ptr<ui::Menu>>& AllMenus() const { return menus_; }
    // The main-window handler an item forwards to ("" for the items the child
    // handles itself).
    std::string ForwardsTo(const std::string& item) const;

    // ---- Form events ----
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Deactivate() override;
    void Form_Resize() override;
    void Form_Paint() override;
    void Form_GotFocus() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_MouseDown(int Button, int Shift, float X, float Y) override;
    void Form_MouseUp(int Button, int Shift, float X, float Y) override;
    void Form_MouseMove(int Button, int Shift, float X, float Y) override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void UserSized() override;

    // Makes this (the active) child the current one.
    void FrmChildActivate();
    // The live page and the record saved from it bear one title: the
    // Window menu says which is which.
    std::string WindowListText() const override;

    // ---- Menu handlers the child does itself ----
    void mnuFile_Click();
    void mnuEdit_Click();
    void mnuOptions_Click();
    void mnuRtbPopup_Click();
    void mnuNewOpenNew_Click();
    void mnuNewOpenWeb_Click();
    void mnuNewOpenFirst_Click();
    void mnuNewOpenPrev_Click();
    void mnuNewOpenNext_Click();
    void mnuNewOpenLast_Click();
    void mnuWindowArrange_Click(int Index);
    void mnuBrowserCopy_Click();
    void mnuBrowserCancel_Click();
    void mnuSearchFindNext_Click();
    void mnuEditUndo_Click();
    void mnuHelpBestResults_Click();
    void mnuToolsTestDB_Click();
    // Any item by name: runs its command as choosing it would.
    void RunItem(const std::string& item);
    // Whether the item's command can run now (its main-window routine exists).
    bool Available(const std::string& item) const;

    // Forwards to the main window's handler of that name; an error coming
    // back is dropped.
    static void Forward(const std::string& handler);

    // ---- The page's events (page_keys.cpp, page_mouse.cpp, page_events.cpp) ----
    void doc_onkeydown();
    void Doc_onmousedown();
    bool Doc_onclick();
    bool doc_onkeypress();
    void Doc_onkeyup();
    void Doc_onmouseover();
    void Doc_onmouseup();
    bool Doc_ondblclick();
    bool Doc_oncontextmenu();
    bool Doc_ondragstart();
    void WebBrowser1_GotFocus();
    void WebBrowser1_LostFocus() {}
    // The link text of this child's last page mouse-down, the title of the
    // last web link it followed and when (the same-link guard expires).
    std::string msMouseDownText;
    std::string msLastLinkTitle;
    double mdLastLinkTime = 0;

private:
    // The document's events reach the handlers above.
    void onkeydown() override { doc_onkeydown(); }
    void onmousedown() override { Doc_onmousedown(); }
    bool onclick() override { return Doc_onclick(); }
    bool onkeypress() override { return doc_onkeypress(); }
    void onkeyup() override { Doc_onkeyup(); }
    void onmouseover() override { Doc_onmouseover(); }
    void onmouseup() override { Doc_onmouseup(); }
    bool ondblclick() override { return Doc_ondblclick(); }
    bool oncontextmenu() override { return Doc_oncontextmenu(); }
    bool ondragstart() override { return Doc_ondragstart(); }
    // The mouse-down's second half: following a link (page_mouse.cpp).
    void FollowPageLink(std::string sStatusText);

    void BuildMenus();
    void KindDisplayRecord(int g);
    void KindDisplayOnline(int g);
    void NavigationDisplay(int g, int active);
    void SizeDisplay();
    // Enables an item when `on` and its command can run.
    void EnableItem(const std::string& name, bool on);

    std::vector<std::unique_ptr<ui::Menu>> menus_;
    std::map<std::string, std::string> forward_;  // lower-case item -> handler
    int stackDepth_ = 0;
};

// Makes a new child form (not yet loaded).
std::shared_ptr<frmChildForm> NewChild();
// The address clean-up the displays share: a file address as the path it
// names, blanks for "%20" in any other address, the drive separator on a
// drive path.
std::string CleanAddress(std::string s);

}  // namespace child
