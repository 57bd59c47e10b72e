// The E-mail Utility: sends the current record through the user's mail
// program as its text in the message body, as the saved page's text, as
// the page itself (an HTML message), or as the record folder zipped (a
// saved PDF: the PDF itself) attached. The user completes and sends the
// message in the mail program; nothing is sent from here.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace mail {

class frmEmailForm : public ui::Form {
public:
    frmEmailForm();

    ui::PictureBox picHeading;
    ui::Label lblHeading;
    ui::Frame fraOptions;
    ui::OptionButton optDocumentEmail, optTextEmail, optWebPageEmail, optZipEmail;
    ui::TextBox txtNotes;
    ui::CommandButton cmdOK, cmdCancel;

    void Form_Load() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;
    void cmdOK_Click();
    void cmdCancel_Click();
    // "Send as a Web page": the page at the source address, loaded within
    // a time bound, as an HTML message opened in the mail program. True when
    // it was handed over.
    bool SendPageWithIE();

private:
    void Close();
};

extern ui::FormRef<frmEmailForm> frmEmail;

// Tools > Send E-mail: the utility, modal, owned by the main window.
void ShowEmail();

// The dialog's note: what this desktop's mail program is (empty: none) and
// where the messages are kept.
std::string MailNotes(const std::string& program, const std::string& folder);

// The question a PDF of `bytes` asks before it is attached: 0 none, 1 "slightly
// larger", 2 the size in megabytes.
int PdfSizeQuestion(std::int64_t bytes);

// The body of a zipped page's message for the main file `webRoot` from
// `source`.
std::string ZipNote(const std::string& source, const std::string& webRoot);

}  // namespace mail
