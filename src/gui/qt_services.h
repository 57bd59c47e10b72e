// The services of the desktop program as Qt dialogs: message and input
// boxes, file, folder, font, colour and printer dialogs, popup menus, the
// system clipboard, the printers and the mouse pointer.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/ui/services.h"

class QWidget;

namespace gui {

class QtServices : public ui::Services {
public:
    int MsgBox(const ui::MessageBoxRequest& box) override;
    void ShowNotice(const ui::MessageBoxRequest& box) override;
    std::optional<std::string> InputBox(const ui::InputBoxRequest& box) override;
    bool FileDialog(ui::FileDialogRequest& req) override;
    bool FontDialog(ui::FontDialogRequest& req) override;
    bool ColorDialog(ui::ColorDialogRequest& req) override;
    bool PrinterDialog(ui::PrinterDialogRequest& req) override;
    std::optional<std::string> FolderDialog(const ui::FolderDialogRequest& req) override;
    ui::Menu* PopupMenu(ui::Form& form, ui::Menu& menu, float x, float y) override;
    ui::DataObject ReadClipboard() override;
    ui::DataObject ReadSelection() override;
    void WriteClipboard(const ui::DataObject& data) override;
    std::vector<std::string> PrinterNames() override;
    void Print(const ui::PrintJob& job) override;
    bool PrintPdf(const std::string& pdf, const std::string& printer, int copies) override;
    // Print to File: jobs go to this PDF file instead of a printer (the
    // print dialog sets it when the user picks a file; "" for the printer).
    void SetOutputFile(std::string path) { outputFile_ = std::move(path); }
    bool PrintsToFile() const override { return !outputFile_.empty(); }
    void MousePointerChanged(int pointer) override;
    void Beep() override;
    void ShowToolTip(const ui::ToolTipRequest& tip) override;
    void EnterWhatsThisMode() override;
    bool RaiseFileDialog(const std::string& titlePart) override;
    void CloseFileDialogs(const std::string& titlePart) override;
    void ShowWindowMenu(ui::Form& form, const ui::WindowMenuRequest& menu) override;
    void StartWindowMove(ui::Form& form) override;
    std::pair<int, int> CursorPos() override;
    // The forms whose window a move was started for, by name, in order.
    const std::vector<std::string>& WindowMoves() const { return windowMoves_; }

    // The window a dialog belongs to: the program's active window.
    static QWidget* DialogParent();

private:
    bool overrideCursor_ = false;
    std::string printer_;  // the one chosen in the printer dialog
    std::string outputFile_;
    std::vector<QPointer<QFileDialog>> openDialogs_;  // newest last
    std::vector<QPointer<QMessageBox>> notices_;
    std::vector<std::string> windowMoves_;
};

// A filter in the runtime's form ("Text (*.txt)|*.txt|All|*.*") as Qt name
// filters ("Text (*.txt)", "All (*.*)").
QStringList ToNameFilters(const std::string& filter);
// A message box's text: CR LF, CR and LF each break a line.
QString BoxText(const std::string& prompt);

}  // namespace gui
