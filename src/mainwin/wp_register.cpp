#include "mainwin/common.h"
#include "mainwin/find_dialog.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/wp_commands.h"

namespace mainwin {

void AttachWordProcessorMenus(Form1Form& f) {
    Form1Form* self = &f;
    f.mnuEdit.Click = [self] { self->mnuEdit_Click(); };
    f.mnuEditUndo.Click = [self] { Skip([self] { self->mnuEditUndo_Click(); }); };
    f.mnuEditCut.Click = [self] { Skip([self] { self->mnuEditCut_Click(); }); };
    f.mnuEditCopy.Click = [self] { Skip([self] { self->mnuEditCopy_Click(); }); };
    f.mnuEditPaste.Click = [self] { Skip([self] { self->mnuEditPaste_Click(); }); };
}

void RegisterWordProcessor() {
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
