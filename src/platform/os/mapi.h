// The mail session and message controls the program composes mail with:
// one session to sign on and off, one message with its subject, note text,
// recipients and attachments addressed by index, as a mail client's simple
// messaging controls have them. Sending hands the message to the user's
// mail program (SendMail), whose compose window the user completes; there
// is no send without that window, so the dialog argument changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/mail.h"

namespace os {

// Error numbers raised, as the messaging controls number them.
inline constexpr int mapFailure = 32002;     // the mail program could not be reached
inline constexpr int mapNotLoggedOn = 32053;  // no session signed on
inline constexpr int mapInvalidIndex = 32052; // recipient or attachment index outside the list

class MapiSession {
public:
    bool DownLoadMail = true;
    std::int32_t SessionID() const { return sessionId_; }
    // Signing on opens no connection: the mail program is reached when a
    // message is sent.
    void SignOn();
    void SignOff() { sessionId_ = 0; }

private:
    std::int32_t sessionId_ = 0;
};

class MapiMessages {
public:
    struct Recipient {
        std::int16_t type = 1;  // 1 to, 2 copy, 3 blind copy
        std::string displayName;
    };
    struct Attachment {
        std::int16_t type = 0;  // 0 data file
        std::string name, pathName;
        std::int32_t position = -1;
    };

    std::int32_t SessionID = 0;
    std::string MsgSubject, MsgNoteText;

    // A new, empty outgoing message.
    void Compose();

    std::int32_t RecipCount() const { return static_cast<std::int32_t>(recipients_.size()); }
    std::int32_t RecipIndex() const { return recipIndex_; }
    // Setting the index to the count appends a recipient.
    void RecipIndex(std::int32_t i);
    void RecipType(std::int16_t t) { Recip().type = t; }
    std::int16_t RecipType() { return Recip().type; }
    void RecipDisplayName(const std::string& n) { Recip().displayName = n; }
    std::string RecipDisplayName() { return Recip().displayName; }
    // The mail program resolves names itself when the message reaches it.
    void ResolveName();

    std::int32_t AttachmentCount() const { return static_cast<std::int32_t>(attachments_.size()); }
    std::int32_t AttachmentIndex() const { return attachIndex_; }
    // Setting the index to the count appends an attachment.
    void AttachmentIndex(std::int32_t i);
    void AttachmentType(std::int16_t t) { Attach().type = t; }
    void AttachmentName(const std::string& n) { Attach().name = n; }
    void AttachmentPathName(const std::string& p) { Attach().pathName = p; }
    void AttachmentPosition(std::int32_t p) { Attach().position = p; }
    std::int32_t AttachmentPosition() { return Attach().position; }

    const std::vector<Recipient>& Recipients() const { return recipients_; }
    const std::vector<Attachment>& Attachments() const { return attachments_; }

    // Hands the message to the mail program (see above). Raises
    // mapNotLoggedOn without a session and mapFailure when it cannot be
    // handed over.
    void Send(bool dialog);
    // Where the last message sent was kept, and whether a mail program
    // took it.
    const MailKept& Kept() const { return kept_; }

private:
    MailKept kept_;
    Recipient& Recip();
    Attachment& Attach();
    std::vector<Recipient> recipients_;
    std::vector<Attachment> attachments_;
    std::int32_t recipIndex_ = 0, attachIndex_ = 0;
};

}  // namespace os
