// The tip of the day: one short tip, picked at random from the program
// folder's "TIPOFDAY.TXT", shown at start; Next Tip picks another, Copy Tip
// puts it on the clipboard, and the check box switches the start-up display.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

class frmTipForm : public ui::Form {
public:
    frmTipForm();
    ui::PictureBox Picture10;
    ui::Label Label1;
    ui::Label lblTipText;
    ui::CommandButton cmdOK, cmdNextTip, cmdCopy;
    ui::Label Label2;
    ui::CheckBox chkLoadTipsAtStartup;

    bool LoadTips(const std::string& fileName);
    void DisplayCurrentTip();
    void PickRandomTip();
    const std::vector<std::string>& Tips() const { return mcolTips; }

    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    std::vector<std::string> mcolTips;
    long mlCurrentTip = 0;
    bool loading_ = false;
};

extern ui::FormRef<frmTipForm> frmTip;
