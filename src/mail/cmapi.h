// The mail class: one message composed through the hidden form's mail
// session and message controls and handed to the user's mail program, whose
// compose window the user completes and sends from. Releasing the object
// signs off.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/mapi.h"

namespace mail {

// The hidden form's session and message controls (one each for the run).
os::MapiSession& MAPISess();
os::MapiMessages& MAPIMsg();

class cMAPI {
public:
    cMAPI() = default;
    cMAPI(const cMAPI&) = delete;
    cMAPI& operator=(const cMAPI&) = delete;
    ~cMAPI();  // Class_Terminate: signs off

    // Keeps the session control and signs it on (fetching no mail); a
    // failure is told once and the caller goes on.
    void MAPISessionControl(os::MapiSession& session);
    // Keeps the message control and gives it the session's identifier.
    void MAPIMessageControl(os::MapiMessages& message);
    // Appends a recipient (1 to, 2 copy, 3 blind copy); each failing step
    // is told and the next one still runs.
    void AddRecipient(const std::string& sName, std::int32_t eType);
    // Hands the message to the mail program's compose window.
    void SendMessage_email();
    void ComposeMessage(const std::string& sSubject, const std::string& sMsg);
    // Appends a file: one blank is added to the note text and the
    // attachment sits on it.
    void AddAttachment(const std::string& sAttachmentName, const std::string& sFilename);
    // A fixed test message (nothing in the program calls it).
    static void SendMsgTest();

private:
    os::MapiMessages* MAPIMsg_ = nullptr;
    os::MapiSession* MAPISess_ = nullptr;
};

// A message that no mail program took but that was kept in a file: the
// user is told where, and the folder opens on request. True when it told.
bool TellMessageKept(const os::MailKept& kept);

// The recipient of SendMsgTest.
inline constexpr const char* kTestRecipient = "test@example.com";

}  // namespace mail
