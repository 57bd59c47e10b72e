/*
 * Gathers a message through index-addressed properties and turns it into one MailMessage for
 * SendMail. The index setters pick the current entry, the accessors work on it through Recip() and
 * Attach(), and Send reads both whole lists whatever the index is.
 */
#include "platform/os/mapi.h"

#include "platform/os/mail.h"
#include "platform/vb/error.h"

namespace os {

void MapiSession::SignOn() {
    // Counting starts at 1 because Send takes a session id of 0 as not signed on.
    static std::int32_t next = 0;
    sessionId_ = ++next;
}

void MapiMessages::Compose() {
    kept_ = MailKept{};
    MsgSubject.clear();
    MsgNoteText.clear();
    recipients_.clear();
    attachments_.clear();
    recipIndex_ = attachIndex_ = 0;
}

void MapiMessages::RecipIndex(std::int32_t i) {
    // With two recipients, 0 and 1 select, 2 appends a third and 3 raises.
    if (i < 0 || i > RecipCount()) vb::Raise(mapInvalidIndex, "Invalid recipient index");
    if (i == RecipCount()) recipients_.emplace_back();
    recipIndex_ = i;
}

void MapiMessages::AttachmentIndex(std::int32_t i) {
    if (i < 0 || i > AttachmentCount()) vb::Raise(mapInvalidIndex, "Invalid attachment index");
    if (i == AttachmentCount()) attachments_.emplace_back();
    attachIndex_ = i;
}

MapiMessages::Recipient& MapiMessages::Recip() {
    // An empty list goes with index 0, so the entry added here is the one returned.
    if (recipients_.empty()) recipients_.emplace_back();
    return recipients_.at(static_cast<std::size_t>(recipIndex_));
}

MapiMessages::Attachment& MapiMessages::Attach() {
    if (attachments_.empty()) attachments_.emplace_back();
    return attachments_.at(static_cast<std::size_t>(attachIndex_));
}

void MapiMessages::ResolveName() {
    if (Recip().displayName.empty()) vb::Raise(mapFailure, "Unknown recipient");
}

void MapiMessages::Send(bool) {
    if (SessionID == 0) vb::Raise(mapNotLoggedOn, "Not logged on");
    MailMessage m;
    m.subject = MsgSubject;
    m.body = MsgNoteText;
    for (const auto& r : recipients_) {
        // Merely reading a recipient property can create a blank entry, so blanks are dropped.
        if (r.displayName.empty()) continue;
        MailRecipient::Kind kind = r.type == 2 ? MailRecipient::Cc : r.type == 3 ? MailRecipient::Bcc : MailRecipient::To;
        m.recipients.push_back(MailRecipient{r.displayName, kind});
    }
    for (const auto& a : attachments_) m.attachments.push_back(MailAttachment{a.name, a.pathName});
    std::string why;
    if (!SendMail(m, &why, &kept_)) vb::Raise(mapFailure, "Unspecified failure has occurred: " + why);
}

}  // namespace os
