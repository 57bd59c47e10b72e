// The new-folder dialog: a named folder added before, after or inside the
// node selected in the favourites tree. It stays open beside the main
// window, so the user can pick node after node in the tree and add folder
// after folder; each is stored at once.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace favorites {

// The dialog is loaded (the main window's focus sink hands it the focus).
extern bool gfNewNodeOpen;

class frmNewNodeForm : public ui::Form {
public:
    frmNewNodeForm();

    ui::Shape Shape1;
    ui::Label lblNewFolder;
    ui::Label lblNodeName;
    ui::TextBox txtFolderNameTV;
    ui::Label Label2;
    ui::TextBox lblSelectedFolder;
    ui::Shape Shape2;
    ui::Label Label1;
    ui::OptionButton oBeforeFolderTV, oAfterFolderTV, oSubFolderTV;
    ui::CommandButton cmdNewNodeTV, cmdCloseNewNodeTV;

    void cmdCloseNewNodeTV_Click();
    void cmdNewNodeTV_Click();
    void AddPreviousTV();
    void AddNextTV();
    void AddChildTV();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Paint() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;

private:
    // One folder added in `relationship` to the selected node; false when
    // none was added.
    bool AddFolder(int relationship, const char* logName, bool goOnAfterError);
};

extern ui::FormRef<frmNewNodeForm> frmNewNode;

}  // namespace favorites
