// The common dialog control: open, save, font, colour and printer dialogs,
// answered by the current services. With CancelError set, Cancel raises
// 32755 ("Cancel was selected."); without it, the properties keep their
// values and the call returns.
#pragma once

#include <string>

#include "platform/ui/control.h"

namespace ui {

// Flags the program sets.
inline constexpr long cdlOFNOverwritePrompt = 0x2;
inline constexpr long cdlOFNHideReadOnly = 0x4;
inline constexpr long cdlOFNFileMustExist = 0x1000;
inline constexpr long cdlCFScreenFonts = 0x1;
inline constexpr long cdlCFPrinterFonts = 0x2;
inline constexpr long cdlCFEffects = 0x100;
inline constexpr long cdlPDNoSelection = 0x4;
inline constexpr long cdlPDSelection = 0x1;
inline constexpr long cdlPDHidePrintToFile = 0x100000;

class CommonDialog : public Control {
public:
    CommonDialog(Form* form, std::string name);
    std::string TypeName() const override { return "CommonDialog"; }
    bool CanTakeFocus() const override { return false; }

    std::string DialogTitle, InitDir, Filter, FileName, FileTitle, DefaultExt;
    int FilterIndex = 1;
    long Flags = 0;
    bool CancelError = false;
    std::string FontName = "MS Sans Serif";
    float FontSize = 8.25f;
    bool FontBold = false, FontItalic = false, FontUnderline = false, FontStrikethru = false;
    std::int32_t Color = 0;
    bool PrinterDefault = true;
    int Copies = 1, FromPage = 0, ToPage = 0, Min = 0, Max = 0;

    void ShowOpen();
    void ShowSave();
    void ShowFont();
    void ShowColor();
    void ShowPrinter();

private:
    void Cancelled();
    void FileDialog(bool save);
};

}  // namespace ui
