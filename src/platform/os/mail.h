// Mail hand-off: a message with a text body and file attachments is written
// as a MIME message (an .eml file) and handed to the desktop's mail program,
// which shows it for the user to complete and send. Nothing is sent by us.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace os {

struct MailRecipient {
    enum Kind { To = 1, Cc = 2, Bcc = 3 };
    std::string address;  // "someone@example.com", or a name the mail program resolves
    Kind kind = To;
};

struct MailAttachment {
    std::string name;  // the name shown; the file's own name when empty
    std::string path;  // the file to attach
};

struct MailMessage {
    std::string subject;
    std::string body;  // plain text, UTF-8
    // An HTML form of the message (UTF-8), sent beside the plain text as
    // its alternative; empty for a plain-text message.
    std::string htmlBody;
    std::vector<MailRecipient> recipients;
    std::vector<MailAttachment> attachments;
};

// The message as RFC 5322 / MIME text with CRLF line ends: a quoted-
// printable UTF-8 text part and base64 attachments. Nothing, with the reason
// in `error`, when an attachment cannot be read or a recipient holds a line
// break or control character. `date` is the Date header's value (now when
// empty).
std::optional<std::string> BuildMimeMessage(const MailMessage& msg, std::string* error = nullptr,
                                            const std::string& date = {});

// Hands a composed message to the user's mail program.
class MailHandOff {
public:
    virtual ~MailHandOff() = default;
    // `emlPath` holds the message built from `msg`.
    virtual bool Send(const MailMessage& msg, const std::string& emlPath) = 0;
    // The name of the mail program a message would go to; empty when the
    // desktop has none.
    virtual std::string ProgramName() = 0;
};

// xdg-email with the subject, body, recipients and attachments as
// arguments (the mail program's compose window); without it, or for a
// message with an HTML part, which xdg-email cannot carry, xdg-open of the
// .eml file.
// The mail program is the desktop's handler of mail links ("mailto"), as
// xdg-mime names it: without one, nothing is started.
class DesktopMailHandOff : public MailHandOff {
public:
    bool Send(const MailMessage& msg, const std::string& emlPath) override;
    std::string ProgramName() override;
};

// The shown name of a desktop entry ("thunderbird.desktop"), read from the
// applications folders of the XDG data folders; the entry's own name
// without ".desktop" when it is not found there.
std::string DesktopEntryName(const std::string& desktopId);

// Records what would have been handed over; the headless default.
class RecordingMailHandOff : public MailHandOff {
public:
    struct Sent {
        MailMessage message;
        std::string emlPath;
    };
    bool Send(const MailMessage& msg, const std::string& emlPath) override {
        sent.push_back(Sent{msg, emlPath});
        return answer;
    }
    std::string ProgramName() override { return program; }
    std::vector<Sent> sent;
    bool answer = true;
    std::string program = "Mail";
};

std::shared_ptr<MailHandOff> GetMailHandOff();
void SetMailHandOff(std::shared_ptr<MailHandOff> handOff);

// Where the .eml files are written: ~/.cache/eNotra/mail (settable).
std::string MailFolder();
void SetMailFolder(std::string folder);

// What became of a message: the .eml file it was kept in (empty when none
// was written) and whether a mail program took it.
struct MailKept {
    std::string path;
    bool handedOver = false;
};

// Builds the message, writes it to a new .eml file in MailFolder() and hands
// it over when the desktop has a mail program. False, with the reason in
// `error`, when any step fails; `kept` says where the message was kept.
bool SendMail(const MailMessage& msg, std::string* error = nullptr, MailKept* kept = nullptr);

}  // namespace os
