// Multiple save-as: a range of records written into a folder, one file per
// record, as plain text or RTF, named by a counting template or by the
// record's title. It writes no record: the bulk flags keep every saver
// still while the records are shown one after another.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace mainwin {

// The numbering a file-name template gives: the width the counter is padded
// to (0: none) and the first number. No start number for a template whose
// zeros are followed by anything but digits.
struct NameTemplate {
    int width = 0;
    std::optional<std::int32_t> start;
};
NameTemplate ReadNameTemplate(const std::string& templ);
std::string CountedName(std::int32_t counter, int width);

// A record's title as a file name: the characters a path cannot hold or
// would read otherwise mapped (":", "\", "/", "|" to "-", "<" ">" to
// parentheses, "*" to a blank, '"' to "'", "?" to "."), one final full stop
// dropped; then control characters and ";" out, no leading dots or blanks, at
// most 200 bytes. Empty when nothing is left.
std::string FileNameFromTitle(const std::string& title);

class frmMultipleSaveAsForm : public ui::Form {
public:
    frmMultipleSaveAsForm();
    ui::Label Label1, Label2;
    ui::Frame fraRange, fraNames, fraFormat, fraLocation;
    ui::Label lblFirst, lblLast, lblNames, Label8, lblSaveIn;
    ui::TextBox txtFirstRecord, txtLastRecord, txtFileName;
    ui::CheckBox chkUseDocTitle;
    ui::OptionButton optSaveAsTxt, optSaveAsRtf;
    ui::TextBox txtFileLocation;
    ui::CommandButton cmdBrowse, cmdStartSave, cmdCancel;
    ui::Label Label7, txtSavingFile;
    // Where a record's text is turned into the chosen format.
    rtf::RichTextBox rtbExport;

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void cmdBrowse_Click();
    void cmdCancel_Click();
    void cmdStartSave_Click();
    bool Running() const { return running_; }

private:
    // Writes one file; false (after telling the user) when it failed.
    bool WriteExport(const std::string& path, const std::string& text);
    bool running_ = false;
    bool stopAfterFile_ = false;
    std::set<std::string> written_;
};

extern ui::FormRef<frmMultipleSaveAsForm> frmMultipleSaveAs;

void ShowMultipleSaveAs();

}  // namespace mainwin
