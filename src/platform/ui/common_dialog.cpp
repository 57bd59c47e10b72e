/*
 * Shows the file, font, colour and printer dialogs by copying the control's properties into a
 * request, passing it to the current services and copying the answers back. The copy back happens
 * only when the service call returns true. When it returns false, the method leaves through
 * Cancelled, which raises an error or just returns, depending on CancelError.
 */
#include "platform/ui/common_dialog.h"

#include "platform/ui/printer.h"

#include "platform/ui/services.h"
#include "platform/vb/error.h"

namespace ui {

CommonDialog::CommonDialog(Form* form, std::string name) : Control(form, std::move(name)) { Visible(false); }

void CommonDialog::Cancelled() {
    if (CancelError) vb::Raise(vb::err::Cancel, "Cancel was selected.");
}

void CommonDialog::FileDialog(bool save) {
    FileDialogRequest req;
    req.save = save;
    req.title = DialogTitle;
    req.initDir = InitDir;
    req.filter = Filter;
    req.fileName = FileName;
    req.defaultExt = DefaultExt;
    req.filterIndex = FilterIndex;
    req.flags = Flags;
    if (!CurrentServices().FileDialog(req)) return Cancelled();
    FileName = req.chosenPath;
    // A name typed without an extension takes the default one.
    auto slash = FileName.find_last_of('/');
    std::string title = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    // Only the part after the last slash is searched for a dot, so a dot in a folder name does not
    // count. With DefaultExt "txt" or ".txt", "/docs/notes" becomes "/docs/notes.txt", while
    // "/docs/notes.old" stays as chosen.
    if (!DefaultExt.empty() && title.find('.') == std::string::npos) {
        FileName += DefaultExt.front() == '.' ? DefaultExt : "." + DefaultExt;
        title = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    }
    FileTitle = title;
    FilterIndex = req.filterIndex;
}

void CommonDialog::ShowOpen() { FileDialog(false); }
void CommonDialog::ShowSave() { FileDialog(true); }

void CommonDialog::ShowFont() {
    FontDialogRequest req;
    req.font = FontInfo{FontName, FontSize, FontBold, FontItalic, FontUnderline, FontStrikethru};
    req.color = Color;
    req.flags = Flags;
    if (!CurrentServices().FontDialog(req)) return Cancelled();
    FontName = req.font.Name;
    FontSize = req.font.Size;
    FontBold = req.font.Bold;
    FontItalic = req.font.Italic;
    FontUnderline = req.font.Underline;
    FontStrikethru = req.font.Strikethru;
    // The chosen colour is taken over only when the program asked for effects; otherwise Color
    // keeps its value even though the font is replaced.
    if (Flags & cdlCFEffects) Color = req.color;
}

void CommonDialog::ShowColor() {
    ColorDialogRequest req{Color, Flags};
    if (!CurrentServices().ColorDialog(req)) return Cancelled();
    Color = req.color;
}

void CommonDialog::ShowPrinter() {
    PrinterDialogRequest req;
    req.flags = Flags;
    req.copies = Copies;
    req.fromPage = FromPage;
    req.toPage = ToPage;
    req.printerDefault = PrinterDefault;
    if (!CurrentServices().PrinterDialog(req)) return Cancelled();
    Flags = req.flags;
    Copies = req.copies;
    FromPage = req.fromPage;
    ToPage = req.toPage;
    // With PrinterDefault off, or no name in the answer, Printer() keeps its device.
    if (PrinterDefault && !req.printerName.empty()) Printer().DeviceName(req.printerName);
}

}  // namespace ui
