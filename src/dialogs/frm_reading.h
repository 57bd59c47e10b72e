// The reading windows: Tips and Tricks, the recommendations for best
// results and the shortcut keys. Each shows a document of the program
// folder, remembers its size and position and closes on Esc; the two that
// can hold a selection keep the main window's Copy and Paste buttons in
// step with it.
#pragma once

#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/web/dom.h"
#include "platform/web/web_browser.h"

// A reading window's keys, wherever its focus is (in the page it shows
// too): Esc closes it, F1 opens the program's help, as in the main window.
void ReadingWindowKey(ui::Form& form, int keyCode);

class frmTipsForm : public ui::Form, private web::DocumentEvents {
public:
    frmTipsForm();
    web::WebBrowser WebBrowser1;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;

private:
    // The keys pressed in the page, which keeps them from the form.
    void onkeydown() override;
    web::DocumentHook Doc{*this};
};

class frmNotesForm : public ui::Form {
public:
    frmNotesForm();
    rtf::RichTextBox RichTextBox1;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;

private:
    void SelectionChanged();
};

class frmShortcutForm : public ui::Form, private web::DocumentEvents {
public:
    frmShortcutForm();
    web::WebBrowser WebBrowser1;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_MouseUp(int Button, int Shift, float X, float Y) override;
    void Form_Unload(int& Cancel) override;

private:
    // The page's own keys and mouse releases.
    void onkeydown() override;
    void onkeyup() override { SelectionChanged("frmShortcut_KeyUp"); }
    void onmouseup() override { SelectionChanged("frmShortcut_MouseUp"); }
    void SelectionChanged(const char* routine);
    web::DocumentHook Doc{*this};
};

extern ui::FormRef<frmTipsForm> frmTips;
extern ui::FormRef<frmNotesForm> frmNotes;
extern ui::FormRef<frmShortcutForm> frmShortcut;
