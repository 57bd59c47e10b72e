/*
 * Connects the main window's word processor commands to the places that start them.
 * AttachWordProcessorMenus gives the form's menu items click handlers that call the form's own
 * methods, and RegisterWordProcessor fills the shared hooks through which other code reaches the
 * same form. The menu handlers keep a pointer to the form, while the hooks look it up at each
 * call.
 */
#include "mainwin/common.h"
#include "mainwin/find_dialog.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/wp_commands.h"

namespace mainwin {

void AttachWordProcessorMenus(Form1Form& f) {
    // The handlers copy this pointer, so the form must live as long as they can be called.
    Form1Form* self = &f;
    f.mnuEdit.Click = [self] { self->mnuEdit_Click(); };
    f.mnuEditUndo.Click = [self] { Skip([self] { self->mnuEditUndo_Click(); }); };
    f.mnuEditCut.Click = [self] { Skip([self] { self->mnuEditCut_Click(); }); };
    f.mnuEditCopy.Click = [self] { Skip([self] { self->mnuEditCopy_Click(); }); };
    f.mnuEditPaste.Click = [self] { Skip([self] { self->mnuEditPaste_Click(); }); };
    // The items the record windows' menus hold too, for the main window's
    // own bar: the same routines, each acting on what has the focus.
    using H = void (Form1Form::*)();
    // Each row pairs a menu item with the method its click runs; a further item needs only a row
    // here.
    const std::pair<ui::Menu*, H> items[] = {
        {&f.mnuEditPasteTable, &Form1Form::mnuEditPasteTable_Click},
        {&f.mnuSelectAll, &Form1Form::mnuSelectAll_Click},
        {&f.mnuSearchFindNext, &Form1Form::mnuSearchFindNext_Click},
        {&f.mnuFormatBold, &Form1Form::mnuFormatBold_Click},
        {&f.mnuFormatItalic, &Form1Form::mnuFormatItalic_Click},
        {&f.mnuFormatUnderline, &Form1Form::mnuFormatUnderline_Click},
        {&f.mnuRTBFontsize, &Form1Form::mnuRTBFontsize_Click},
        {&f.mnuFormatFont, &Form1Form::mnuFormatFont_Click},
        {&f.mnuFormatBullets, &Form1Form::mnuFormatBullets_Click},
        {&f.mnuFormatLeft, &Form1Form::mnuFormatLeft_Click},
        {&f.mnuFormatCenter, &Form1Form::mnuFormatCenter_Click},
        {&f.mnuFormatRight, &Form1Form::mnuFormatRight_Click},
        {&f.mnuFormatMargin1, &Form1Form::mnuFormatMargin1_Click},
        {&f.mnuFormatMargin5, &Form1Form::mnuFormatMargin5_Click},
        {&f.mnuFormatMargin0, &Form1Form::mnuFormatMargin0_Click},
        {&f.mnuToolsPlainText, &Form1Form::mnuToolsPlainText_Click},
        {&f.mnuToolsNoRichText, &Form1Form::mnuToolsNoRichText_Click},
    };
    // h is captured by value because the table is gone once this function returns.
    for (const auto& [item, h] : items) item->Click = [self, h] { Skip([self, h] { (self->*h)(); }); };
}

void RegisterWordProcessor() {
    // IfLoaded is asked at the time of the call, so the hooks can be set before the window exists
    // and do nothing while it is not loaded.
    Hooks& h = Links();
    h.FindText = [] {
        if (Form1Form* f = Form1.IfLoaded()) f->FindText();
    };
    h.YellowHighlight = [] {
        if (Form1Form* f = Form1.IfLoaded()) f->YellowHighlight_Click();
    };
    h.FontSizeMenu = [](const std::string& key) {
        if (Form1Form* f = Form1.IfLoaded()) f->FontSizeChosen(FontSizePosition(key));
    };
}

}  // namespace mainwin
