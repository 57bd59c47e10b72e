/*
 * Lets the user choose how the current record goes out by e-mail, then builds that message.
 * Form_Load enables the choices that fit the record, and cmdOK_Click carries out the chosen one.
 * Document text, page text and attachments go through a cMAPI that lives for one click of OK; a
 * Web page is fetched by SendPageWithIE and goes to os::SendMail instead. Once a choice is made
 * the form closes, whether or not the message went out. The small helpers read the main window and
 * the active child window, and fall back to fixed or empty text when these have nothing to give.
 */
#include "mail/frm_email.h"

#include <cmath>
#include <memory>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/waits.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "mail/cmapi.h"
#include "mail/zip.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/download.h"
#include "platform/os/mail.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"

namespace mail {

ui::FormRef<frmEmailForm> frmEmail;

namespace {

const char kCrLf[] = "\r\n";

void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }

std::string ActiveKind() {
    child::frmChildForm* c = child::ActiveChild();
    if (!c) return "";
    // Only slots above 0 have a state to read; for others the kind is empty and Form_Load treats
    // the window as no PDF.
    const int slot = child::SlotOf(c);
    return slot > 0 ? child::fState(slot).Icon : std::string();
}

std::string Subject() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    const std::string title = f ? f->txtTitle.Text() : std::string();
    return title.empty() ? "[no subject]" : title;
}

std::string SourceText() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    return f ? f->txtURL.Text() : std::string();
}

std::string ChildText() {
    child::frmChildForm* c = child::ActiveChild();
    const std::string text = c ? c->Text1.Text() : std::string();
    return text.empty() ? "[no message body]" : text;
}

// Compared in lower case, so "Report.PDF" counts; InStr gives 0 when the text is absent.
bool IsPdfRoot(const std::string& root) { return vb::InStr(1, vb::LCase(root), ".pdf") > 0; }

// The page's own address for its relative references, as its first head
// element.
std::string WithBase(const std::string& html, const std::string& url) {
    std::string escaped;
    // A double quote in the address would end the href attribute early, so it is written as an
    // entity.
    for (char c : url) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    const std::string base = "<base href=\"" + escaped + "\">";
    // The search runs on the lower-cased copy but the cuts are made in html, so both must keep the
    // same byte positions. With a six-character html tag followed by a plain head tag, head is 6,
    // close is 11 and the base element goes in at 12.
    const std::string lower = vb::LCase(html);
    std::size_t head = lower.find("<head");
    if (head != std::string::npos) {
        std::size_t close = lower.find('>', head);
        if (close != std::string::npos) return html.substr(0, close + 1) + base + html.substr(close + 1);
    }
    // With no complete head tag the element goes in front of everything.
    return base + html;
}

}  // namespace

// Sizes are compared in units of 1,048,576 bytes: 2,000,000 bytes are about 1.91 and give 0,
// 2,120,000 are about 2.02 and give 1, 3,145,728 are 3.0 and give 2.
int PdfSizeQuestion(std::int64_t bytes) {
    const float mb = static_cast<float>(static_cast<double>(bytes) / 1048576.0);
    if (mb < 2.0f) return 0;
    if (mb > 2.0f && mb < 2.05f) return 1;
    return 2;
}

// The zip name is the main file's full name plus ".zip", so "page.htm" becomes "page.htm.zip".
// cmdOK_Click builds the attachment's name the same way, and the two must stay alike.
std::string ZipNote(const std::string& source, const std::string& webRoot) {
    return "Sending this Web page: " + std::string(kCrLf) + source + kCrLf + "as a zip file, " + webRoot + ".zip." +
           kCrLf + kCrLf + "Select a folder for this page, download the attachment into" + kCrLf +
           "that folder, unzip it, and double-click " + webRoot + ".";
}

frmEmailForm::frmEmailForm()
    : ui::Form("frmEmail"),
      picHeading(this, "picHeading"),
      lblHeading(this, "lblHeading", &picHeading),
      fraOptions(this, "fraOptions"),
      optDocumentEmail(this, "optDocumentEmail", &fraOptions, "Send the &Document text in the message body"),
      optTextEmail(this, "optTextEmail", &fraOptions, "Send the &Text on this Web page in the message body"),
      optWebPageEmail(this, "optWebPageEmail", &fraOptions,
                      "Send as a &Web page in the message body. The recipient must have an HTML-aware mail service."),
      optZipEmail(this, "optZipEmail", &fraOptions, "Send the entire Web page as a &Zip file attachment"),
      txtNotes(this, "txtNotes"),
      cmdOK(this, "cmdOK"),
      cmdCancel(this, "cmdCancel") {
    Caption("eNotra E-mail Utility");
    BorderStyle(1);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(1);
    Move(0, 0, 6450, 5100);
    picHeading.BorderStyle(0);
    picHeading.BackColor(0x8B4513);
    picHeading.Move(0, 0, 6450, 495);
    lblHeading.Caption("Select What Type of E-mail to Send");
    lblHeading.FontBold(true);
    lblHeading.FontSize(10);
    lblHeading.ForeColor(0xFFFFFF);
    lblHeading.BackStyle(0);
    lblHeading.Move(240, 120, 5895, 300);
    fraOptions.Move(120, 600, 6135, 2175);
    // The options are placed relative to fraOptions: the last one ends at 1680 + 375 = 2055,
    // within the frame's height of 2175.
    optDocumentEmail.Move(240, 300, 5775, 375);
    optTextEmail.Move(240, 720, 5775, 375);
    optWebPageEmail.Move(240, 1140, 5775, 495);
    optZipEmail.Move(240, 1680, 5775, 375);
    txtNotes.MultiLine(true);
    txtNotes.Locked(true);
    txtNotes.BorderStyle(0);
    txtNotes.BackColor(ui::vbButtonFace);
    txtNotes.TabStop(false);
    txtNotes.Move(120, 2880, 6135, 1215);
    cmdOK.Caption("&OK");
    cmdOK.Move(3720, 4200, 1155, 375);
    cmdCancel.Caption("&Cancel");
    cmdCancel.Move(5040, 4200, 1155, 375);
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmEmailForm::Form_Load() {
    Step([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
    Step([this] { txtNotes.Text(MailNotes(os::GetMailHandOff()->ProgramName(), os::MailFolder())); });
    if (vb::LCase(ActiveKind()) == "pdf") {
        optDocumentEmail.Enabled(false);
        optTextEmail.Enabled(false);
        optWebPageEmail.Enabled(false);
        optZipEmail.Caption("Send this &PDF file as an attachment");
        optZipEmail.Value(true);
        // Leaves before cmdOK is made the default button. Enter is then left to Form_KeyPress,
        // which acts on it while cmdOK is not the default.
        return;
    }
    // Stays false unless WebRoot is read and holds a value, so a record without a saved page can
    // only be sent as document text.
    bool page = false;
    Step([&] { page = vb::HasValue(mainwin::Rst().Fields("WebRoot").Value()); });
    optDocumentEmail.Enabled(!page);
    optTextEmail.Enabled(page);
    optWebPageEmail.Enabled(page);
    optZipEmail.Enabled(page);
    // For a saved page nothing is preselected here, which is why cmdOK_Click has to check for a
    // missing choice.
    if (!page) optDocumentEmail.Value(true);
    cmdOK.Default(true);
    Step([this] { cmdOK.SetFocus(); });
}

std::string MailNotes(const std::string& program, const std::string& folder) {
    if (program.empty())
        return "This desktop has no e-mail program set up, so no mail program will open. eNotra keeps each "
               "message as a file in " + folder + ", ready to open or attach in any mail program or web mail.";
    return "eNotra hands the message to this desktop's e-mail program, " + program +
           ", which opens it for you to address and send. A copy of each message is kept in " + folder + ".";
}

void frmEmailForm::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 27) {
        // Zeroing the code by reference uses the key up, so the control with the focus does not
        // get it as well.
        KeyAscii = 0;
        // Escape takes the same way out as the Cancel button.
        cmdCancel_Click();
    } else if (KeyAscii == 13 && !cmdOK.Default()) {
        KeyAscii = 0;
        // Enter with nothing chosen does nothing, whereas a click on OK brings up the reminder
        // box.
        if (optDocumentEmail.Value() || optTextEmail.Value() || optWebPageEmail.Value() || optZipEmail.Value())
            cmdOK_Click();
    }
}

void frmEmailForm::Form_Unload(int&) {
    // Pairs with RestoreFormGeometry in Form_Load, so the form reopens where it was left.
    Step([this] { SaveFormGeometry(*this); });
}

void frmEmailForm::Close() {
    Step([] {
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Picture1.SetFocus();
    });
    Step([this] { Unload(); });
}

void frmEmailForm::cmdCancel_Click() { Close(); }

void frmEmailForm::cmdOK_Click() {
    if (!optDocumentEmail.Value() && !optTextEmail.Value() && !optWebPageEmail.Value() && !optZipEmail.Value()) {
        app::Box(app::Lines({"You didn't select what ", "to send in your e-mail.  "}), app::vbOKOnly | app::vbInformation);
        // The form stays open here, so that the user can still choose.
        return;
    }
    // Held by pointer so that the session can be signed off at a chosen moment, before the form
    // closes, rather than at the end of the function.
    auto mapi = std::make_unique<cMAPI>();
    try {
        mapi->MAPISessionControl(MAPISess());
        mapi->MAPIMessageControl(MAPIMsg());
        const std::string subject = Subject();
        bool send = true;
        if (optDocumentEmail.Value()) {
            mapi->ComposeMessage(subject, ChildText());
        } else if (optTextEmail.Value()) {
            Hide();
            // Page text and document text come from the same place, the active child's Text1.
            mapi->ComposeMessage(subject, ChildText());
        } else if (optWebPageEmail.Value()) {
            Hide();
            // Signs off before the page is fetched, since SendPageWithIE does not use the
            // controls. mapi is null from here on.
            mapi.reset();
            // The result is not needed: SendPageWithIE has told the user of a failure itself.
            SendPageWithIE();
            send = false;
        } else {
            Hide();
            const std::string root = RecordMainFile();
            // Joined to file names below without a separator, so the folder must end in one.
            const std::string folder = RecordFolder();
            if (!IsPdfRoot(root)) {
                const std::string note = ZipNote(SourceText(), root);
                // Without a zip there is nothing to attach, and the message is not composed at
                // all.
                if (!Zip_zLib()) {
                    send = false;
                } else {
                    // Composing comes first, because AddAttachment appends its blank to the note
                    // text set here.
                    mapi->ComposeMessage(subject, note);
                    mapi->AddAttachment(root + ".zip", folder + root + ".zip");
                }
            } else {
                const std::int64_t bytes = vb::FileLen(folder + root);
                const int question = PdfSizeQuestion(bytes);
                // Preset to OK, so a PDF that raises no question goes straight on to the
                // attachment.
                int answer = app::vbOK;
                if (question == 1) {
                    answer = app::Box(app::Lines({"Many  mail services  allow ", "attachments of only 2 MB ",
                                                  "and this PDF file is slightly   ", "larger.", "",
                                                  "Do you want to continue ? "}),
                                      app::vbOKCancel | app::vbQuestion, "        PDF May Be Too Big");
                } else if (question == 2) {
                    // Rounded to one decimal for the box: 3,500,000 bytes are about 3.34 and show
                    // as 3.3.
                    const double mb = vb::Round(static_cast<float>(static_cast<double>(bytes) / 1048576.0), 1);
                    answer = app::Box(app::Lines({"Many  mail  services  allow  ", "attachments of only 2 MB,  ",
                                                  "and this PDF file is " + vb::Format(vb::Variant(mb)) + " MB.   ", "",
                                                  "Do you want to continue ? "}),
                                      app::vbOKCancel | app::vbQuestion, "        PDF May Be Too Big");
                }
                if (answer == app::vbCancel) {
                    send = false;
                } else {
                    // The empty text grows to one blank in AddAttachment, and the PDF sits at
                    // position 0.
                    mapi->ComposeMessage(subject, "");
                    mapi->AddAttachment(root, folder + root);
                }
            }
        }
        // send is false after a Cancel, a failed zip or a Web page, and mapi is null in the last
        // case.
        if (send && mapi) {
            app::DoEventsOnce();
            mapi->SendMessage_email();
        }
    } catch (...) {
        // The cMAPI methods deal with their own errors, so what arrives here comes from the steps
        // around them, such as reading the record or the file's length.
        vb::Error e = app::Caught();
        const std::string doc = RecordNumberText();
        Step([&] {
            app::Box("Error #" + std::to_string(e.Number()) + " occurred when trying to send\rRecord #" + doc + ".\r\r" +
                         e.Description(),
                     app::vbOKOnly | app::vbExclamation);
        });
        Step([&] { LogErr("SendEmail", e.Number(), e.Description(), 0, "Record # = " + doc); });
    }
    // Reached after an error too. Resetting a pointer already released for a Web page does
    // nothing.
    mapi.reset();
    Close();
}

bool frmEmailForm::SendPageWithIE() {
    const std::string url = vb::Trim(SourceText());
    // rfind from position 0 can match only at the start, which makes it a prefix test. An address
    // without a scheme is refused before anything is loaded.
    if (url.empty() || !(vb::LCase(url).rfind("http://", 0) == 0 || vb::LCase(url).rfind("https://", 0) == 0)) {
        app::Box("Not a valid URL.", app::vbOKOnly | app::vbInformation);
        return false;
    }
    try {
        // The page as it is now, within a bound: a page that never
        // completes cannot hold the program.
        inet::Options options = inet::DefaultOptions();
        options.transferTimeout = std::chrono::milliseconds(30000);
        options.fillCache = false;
        inet::Session session(options);
        inet::Response r = session.Get(url);
        // Thrown into the catch below, so a failed load gets the same box and log entry as a
        // failed hand-over.
        if (!r.ok()) throw r.error();
        os::MailMessage m;
        m.subject = Subject();
        // The plain body is only the address; the page itself travels in htmlBody.
        m.body = url;
        // After a redirect, relative references belong to the address that finally answered, so
        // that one is preferred.
        m.htmlBody = WithBase(r.body, r.finalUrl.empty() ? url : r.finalUrl);
        std::string why;
        os::MailKept kept;
        if (!os::SendMail(m, &why, &kept)) {
            // The user now knows where the kept file is, so no error box follows; the result is
            // still false, since no mail program took the message.
            if (TellMessageKept(kept)) return false;
            // Nothing was kept either: the reason from SendMail becomes the error text that the
            // catch shows.
            vb::Raise(os::mapFailure, why);
        }
        return true;
    } catch (...) {
        vb::Error e = app::Caught();
        Step([&] {
            app::Box("An error occurred when trying to send this Web page: \r\r" + e.Description(),
                     app::vbOKOnly | app::vbExclamation, "          E-mail Error");
        });
        Step([&] { LogErr("SendPageWithIE", e.Number(), e.Description(), 0, "Record # = " + RecordNumberText()); });
        return false;
    }
}

void ShowEmail() { frmEmail->Show(ui::vbModal, mainwin::Form1.IfLoaded()); }

}  // namespace mail
