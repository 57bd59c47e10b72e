/*
 * Builds a support request from the error log. EmailSupport reads the log as bytes, passes it with
 * the home folder through CleanLogForSupport, puts the result on the clipboard and then asks the
 * desktop's mail program for a new message. The log text is not part of that message: the user
 * pastes it, so the clipboard must be filled before the mail window opens. CleanLogForSupport
 * works on its two strings alone and touches neither files nor the clipboard.
 */
#include "mail/support.h"

#include <cctype>
#include <filesystem>

#include "app/boxes.h"
#include "app/globals.h"
#include "app/settings.h"
#include "platform/os/files.h"
#include "platform/os/mail.h"
#include "platform/os/shell.h"
#include "platform/ui/services.h"
#include "platform/vb/files.h"
#include "platform/vb/own_files.h"

namespace mail {

namespace {

// The cast matters: isalnum is undefined for a negative char, which bytes beyond ASCII can be.
bool SchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Where an address written in running text ends.
bool EndsAddress(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\0';
}

}  // namespace

std::string CleanLogForSupport(const std::string& log, const std::string& home) {
    std::string out;
    out.reserve(log.size());
    std::size_t i = 0;
    // Text before i has been dealt with. A round handles one "://" and moves i past it, so the
    // loop ends.
    while (i < log.size()) {
        std::size_t sep = log.find("://", i);
        if (sep == std::string::npos) {
            out.append(log, i, std::string::npos);
            break;
        }
        // The walk back stops at i, so text already copied is not taken into a second address.
        std::size_t start = sep;
        while (start > i && SchemeChar(log[start - 1])) --start;
        std::size_t end = sep + 3;
        while (end < log.size() && !EndsAddress(log[end])) ++end;
        out.append(log, i, start - i);
        if (start == sep) {  // no scheme before it: not an address
            out.append("://");
            i = sep + 3;
            continue;
        }
        std::string address = log.substr(start, end - start);
        const std::size_t authority = sep - start + 3;
        std::size_t pathAt = address.find_first_of("/?#", authority);
        std::string host = address.substr(authority, pathAt == std::string::npos ? std::string::npos : pathAt - authority);
        // The last "@" counts, since a password may hold one itself; all before it is dropped.
        const std::size_t at = host.rfind('@');
        if (at != std::string::npos) host = host.substr(at + 1);
        std::string rest = pathAt == std::string::npos ? std::string() : address.substr(pathAt);
        const std::size_t cut = rest.find_first_of("?#");
        if (cut != std::string::npos) rest = rest.substr(0, cut);
        out += address.substr(0, authority) + host + rest;
        i = end;
    }
    // An empty home or "/" is passed over, because a lone slash would match in ordinary paths.
    if (home.size() > 1) {
        std::string h = home;
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        for (std::size_t p = out.find(h); p != std::string::npos; p = out.find(h, p + 1)) {
            const std::size_t after = p + h.size();
            // With home "/home/ann", the text "/home/anna/x" stays as it is: the match is followed
            // by "a", so it belongs to a longer name.
            if (after < out.size() && out[after] != '/' && !std::isspace(static_cast<unsigned char>(out[after])))
                continue;
            out.replace(p, h.size(), "~");
        }
    }
    return out;
}

void EmailSupport() {
    try {
        app::Box(app::Lines({"This will e-mail a support", "request. To send important", "troubleshooting information,",
                             "click the body of the e-mail", "and press Ctrl+V to paste ",
                             "data, such as your system's", "version and which eNotra windows",
                             "were open, into the e-mail."}),
                 app::vbOKOnly | app::vbInformation);
        const std::string path = gsDataPath + "/eNotra.log";
        // A log that does not exist yet is created empty, so the read below has a file to open.
        if (!vb::FileExists(path)) vb::own::AppendFile(path, "");
        const std::string text = CleanLogForSupport(vb::ReadFileBytes(path), os::HomeFolder());
        ui::Clipboard().Clear();
        ui::Clipboard().SetText(text, ui::vbCFText);
        // What goes is the user's to see before it is sent.
        app::Box(app::Lines({"The error log is now on the clipboard,", "with user names, passwords and",
                             "queries taken out of the addresses", "in it. Paste it to read it before",
                             "you send the e-mail."}),
                 app::vbOKOnly | app::vbInformation);
        // The request goes to the desktop's mail program as a new message;
        // where none opens, the user is told where to write instead of
        // being left waiting for a window that never comes.
        os::MailMessage request;
        request.subject = "eNotra Support Request";
        request.recipients.push_back({app::SupportAddress(), os::MailRecipient::To});
        std::string why;
        if (!os::SendMail(request, &why))
            app::Box(app::Lines({"No e-mail program opened: this desktop has", "none set up for e-mail.", "",
                                 "Please write to " + app::SupportAddress(), "with the program you use for e-mail;",
                                 "the error log is still on the clipboard."}),
                     app::vbOKOnly | app::vbInformation);
    } catch (...) {
        vb::Error e = app::Caught();
        app::Box("Error " + std::to_string(e.Number()) + " occurred:" + e.Description(),
                 app::vbOKOnly | app::vbInformation);
    }
}

}  // namespace mail
