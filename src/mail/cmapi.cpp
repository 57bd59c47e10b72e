/*
 * Drives one mail message through a session control and a message control that the whole program
 * shares. A cMAPI only borrows them: MAPISessionControl comes first, because MAPIMessageControl
 * copies the session's identifier, then ComposeMessage, then recipients and attachments, and
 * SendMessage_email last. Errors are handled inside each method, by a box and a log entry or by
 * passing over them, so a caller learns of no failure through an exception.
 */
#include "mail/cmapi.h"

#include <functional>

#include "app/boxes.h"
#include "app/errlog.h"
#include "mail/zip.h"
#include "platform/os/mail.h"
#include "platform/os/shell.h"
#include "mainwin/common.h"
#include "platform/vb/variant.h"

namespace mail {

os::MapiSession& MAPISess() {
    // Created at the first call and not deleted, so the reference stays valid even for destructors
    // that run at program exit.
    static auto* s = new os::MapiSession;
    return *s;
}

os::MapiMessages& MAPIMsg() {
    static auto* m = new os::MapiMessages;
    return *m;
}

namespace {

// Tells the user and logs it; nothing escapes.
void Report(const vb::Error& e, const std::string& text, int icon, const std::string& title,
            const std::string& procedure, const std::string& other) {
    // Report runs inside catch handlers; a throw from the box or the log would otherwise leave the
    // method that had just dealt with an error.
    try {
        app::Box(text, app::vbOKOnly | icon, title);
        LogErr(procedure, e.Number(), e.Description(), 0, other);
    } catch (...) {
        app::PassOver();
    }
}

std::string SendText(const vb::Error& e) {
    return "Error #" + std::to_string(e.Number()) + " occurred when trying to send  \rRecord #" + RecordNumberText() +
           ".\r\r" + e.Description();
}

}  // namespace

bool TellMessageKept(const os::MailKept& kept) {
    // Nothing was kept, or a program did take the message: false leaves the telling to the
    // caller's own error box.
    if (kept.path.empty() || kept.handedOver) return false;
    const std::string folder = os::MailFolder();
    const std::string program = os::GetMailHandOff()->ProgramName();
    // Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole path serves as
    // the name.
    const std::string name = kept.path.substr(kept.path.find_last_of('/') + 1);
    const std::string why = program.empty()
                                ? app::Lines({"No e-mail program opened: this desktop has no ", "program set up for e-mail."})
                                : app::Lines({"No e-mail program opened: " + program, "could not be started."});
    try {
        if (app::Box(app::Lines({why, "", "The message was kept in the folder", folder, "as " + name + ",",
                                 "ready to open or attach in any mail program.", "", "Open that folder now?"}),
                     app::vbYesNo | app::vbInformation, "  E-mail Kept") == app::vbYes)
            os::ShellOpen(folder);
    } catch (...) {
        app::PassOver();
    }
    // True even when the user answers No or the box fails, so the caller shows no second message.
    return true;
}

cMAPI::~cMAPI() {
    try {
        // The pointer is null if MAPISessionControl was not called. An exception leaving a
        // destructor would end the program, hence the catch.
        if (MAPISess_) MAPISess_->SignOff();
    } catch (...) {
        app::PassOver();
    }
}

void cMAPI::MAPISessionControl(os::MapiSession& session) {
    try {
        // Stored before SignOn can throw: after a failed sign-on the message control still gets a
        // SessionID and the destructor still calls SignOff.
        MAPISess_ = &session;
        MAPISess().DownLoadMail = false;
        MAPISess().SignOn();
    } catch (...) {
        vb::Error e = app::Caught();
        Report(e,
               "Error #" + std::to_string(e.Number()) + " occurred when trying to send   \ran e-mail: \r\r" +
                   e.Description(),
               app::vbExclamation, "          E-mail Error", "MAPISessionControl", "");
    }
}

void cMAPI::MAPIMessageControl(os::MapiMessages& message) {
    try {
        MAPIMsg_ = &message;
        MAPIMsg_->SessionID = MAPISess_ ? MAPISess_->SessionID() : 0;
    } catch (...) {
        app::PassOver();
    }
}

void cMAPI::AddRecipient(const std::string& sName, std::int32_t eType) {
    const std::string other = "sName = " + sName;
    auto step = [&](const std::function<void()>& f) {
        try {
            if (!MAPIMsg_) vb::Raise(91, "Object variable or With block variable not set");
            f();
        } catch (...) {
            vb::Error e = app::Caught();
            Report(e, SendText(e), app::vbInformation, "", "AddRecipient", other);
        }
    };
    // An index equal to the count lies one past the last recipient and so starts a new one: with
    // two present (0 and 1) it is 2. The steps after it act on the recipient selected here, so
    // this one must run first.
    step([&] { MAPIMsg_->RecipIndex(MAPIMsg_->RecipCount()); });
    step([&] { MAPIMsg_->RecipType(static_cast<std::int16_t>(eType)); });
    step([&] { MAPIMsg_->RecipDisplayName(sName); });
    step([&] { MAPIMsg_->ResolveName(); });
}

void cMAPI::SendMessage_email() {
    try {
        if (!MAPIMsg_) vb::Raise(91, "Object variable or With block variable not set");
        MAPIMsg_->Send(true);
    } catch (...) {
        vb::Error e = app::Caught();
        // A message kept in a file is told in its own box, and the error is then neither shown nor
        // logged.
        if (MAPIMsg_ && TellMessageKept(MAPIMsg_->Kept())) return;
        Report(e, SendText(e), app::vbExclamation, "", "SendMessage_email", "");
    }
}

void cMAPI::ComposeMessage(const std::string& sSubject, const std::string& sMsg) {
    try {
        if (!MAPIMsg_) return;
        MAPIMsg_->Compose();
        MAPIMsg_->MsgSubject = sSubject;
        // Replaces the whole note text, so a call after AddAttachment would drop the blank that
        // the attachment sits on.
        MAPIMsg_->MsgNoteText = sMsg;
    } catch (...) {
        app::PassOver();
    }
}

void cMAPI::AddAttachment(const std::string& sAttachmentName, const std::string& sFilename) {
    try {
        if (!MAPIMsg_) vb::Raise(91, "Object variable or With block variable not set");
        const std::int32_t count = MAPIMsg_->AttachmentCount();
        MAPIMsg_->AttachmentIndex(count > 0 ? count : 0);
        MAPIMsg_->AttachmentType(0);
        MAPIMsg_->AttachmentName(sAttachmentName);
        MAPIMsg_->AttachmentPathName(sFilename);
        MAPIMsg_->MsgNoteText += " ";
        // Positions count characters, not the bytes of their UTF-8 form.
        std::int32_t chars = 0;
        // Bytes of the form 10xxxxxx continue a character and are not counted. For a note of "é"
        // plus the added blank, three bytes give chars = 2, and the zero-based position of the
        // blank is 1.
        for (unsigned char c : MAPIMsg_->MsgNoteText) chars += (c & 0xC0) != 0x80;
        MAPIMsg_->AttachmentPosition(chars - 1);
    } catch (...) {
        vb::Error e = app::Caught();
        Report(e,
               "Error #" + std::to_string(e.Number()) + " occurred when trying to\rattach " + sAttachmentName +
                   ".\r\r" + e.Description(),
               app::vbInformation, "", "AddAttachment", "sAttachmentName = " + sAttachmentName);
    }
}

void cMAPI::SendMsgTest() {
    cMAPI m;
    m.MAPISessionControl(MAPISess());
    m.MAPIMessageControl(MAPIMsg());
    m.ComposeMessage("Test of cMapi", "This is a test of the cMapi class.");
    m.AddRecipient(kTestRecipient, 1);
    m.SendMessage_email();
}

}  // namespace mail
