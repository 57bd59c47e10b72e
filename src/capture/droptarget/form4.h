// The drop target: a tiny always-on-top tool window showing the dizevoz
// icon. Whatever is dropped on its pad becomes a record (the drop router);
// a press on the pad opens its import menu.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace capture {

class form4Form : public ui::Form {
public:
    form4Form();

    ui::PictureBox Picture1;
    ui::Label Label1;
    ui::PictureBox DropPad;
    ui::Menu mnuPopup;
    ui::Menu SavePage, SavePageLinks, mnupopup1, SaveAllText, SaveSelectionOnPage, mnupopup3,
        AddSelectionToCurrent, AddCopiedToCurrent, mnupopup2, RestoreEnotra, CloseDropTarget, CloseEnotra,
        mnuPopup4, mnuPopupCancel;

    void Form_Load() override;
    void Form_GotFocus() override;
    void Form_MouseDown(int Button, int Shift, float X, float Y) override;
    void Form_OLEDragOver(ui::DataObject& Data, int& Effect, int Button, int Shift, float X, float Y,
                          int State) override;
    void Form_OLEDragDrop(ui::DataObject& Data, int& Effect, int Button, int Shift, float X, float Y) override;
    void Form_Unload(int& Cancel) override;

    void DropPad_MouseDown(int Button, int Shift, float X, float Y);
    void DropPad_OLEDragOver(ui::DataObject& Data, int& Effect, int State);
    void DropPad_OLEDragDrop(ui::DataObject& Data, int& Effect);
    void RestoreEnotra_Click();
    void CloseDropTarget_Click();
    void CloseEnotra_Click();
    void mnuPopupCancel_Click();

    // The icon the window shows now: "dizevoz2a.ico" at rest, "dizevoz2b.ico"
    // while something is dragged over it.
    const std::string& IconShown() const { return icon_; }
    void ShowIcon(const char* file);

private:
    std::string icon_;
};

extern ui::FormRef<form4Form> form4;

// The drop target shown, or a fresh one where the old one stood.
void ShowDropTarget();
void ReloadDropTarget();
void UnloadDropTarget();

// Tools > Show Drop Target/Import Menu: the drop target opened unless a
// capture runs.
void mnuToolsDropTarget();
// The drop target opened and focused (refused while the main window's own
// drop pad is shown), with its first-use notice.
void ShowDropPad();

}  // namespace capture
