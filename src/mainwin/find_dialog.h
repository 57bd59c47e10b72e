// The text finder: a small window beside the main window that finds a text
// step by step in the current text record, from where the last match ended,
// with a remembered history of search texts; and the find bar that finds a
// text in the page a child window's browser shows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

namespace mainwin {

class frmFindForm : public ui::Form {
public:
    frmFindForm();
    ui::Label Label1;
    ui::ComboBox cboFind;
    ui::CheckBox ChWord, ChCase;
    ui::CommandButton cmdFindNext, cmdCancel;

    // Where in the word processor's text the next search begins; it lives
    // for the whole run.
    static std::int32_t SearchStart;
    // The record the last search was made in: another record shown since
    // makes the next search start at the beginning.
    static std::string SearchDocNum;

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_LostFocus() override;
    void cboFind_Change();
    void cboFind_Click();
    void cboFind_KeyDown(int& KeyCode, int Shift);
    void cmdFindNext_Click();
    void cmdCancel_Click();
    void Label1_MouseMove();

private:
    void Remember(const std::string& text);
    bool enterHandled_ = false;
};
extern ui::FormRef<frmFindForm> frmFind;

// The page's find bar: the text is found in the page the active child
// shows, from the last match on.
class frmFindPageForm : public ui::Form {
public:
    frmFindPageForm();
    ui::TextBox txtFind;
    ui::CheckBox ChCase;
    ui::CommandButton cmdFindNext, cmdCancel;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void cmdFindNext_Click();
};
extern ui::FormRef<frmFindPageForm> frmFindPage;

// True while the finder hands a page's find to its browser, so that the
// page's own Ctrl+F handlers do not start it again.
extern bool gfSendingCtrlF;

}  // namespace mainwin
