/*
 * Builds a mail as MIME text, saves it as an .eml file and hands it to a mail program. SendMail
 * drives this: BuildMimeMessage checks recipients, attachments and subject and assembles the text,
 * the file is written to the mail folder, and the current hand-off gets both the message and the
 * file's path. The desktop hand-off passes the fields to xdg-email when it is found and there is
 * no HTML body, and otherwise opens the file with xdg-open. The mail folder and the hand-off are
 * process-wide settings. SendMail leaves the file in place when the hand-off fails.
 */
#include "platform/os/mail.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <random>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace os {

namespace {

std::string gMailFolder;

std::shared_ptr<MailHandOff>& CurrentHandOff() {
    static std::shared_ptr<MailHandOff> h;
    return h;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789ABCDEF";

// Turns each three bytes into four digits and pads a short last group with '='. "Hi" is 0x48 0x69,
// so v is 0x486900, whose six-bit groups 18, 6 and 36 give "SGk=".
std::string Base64(const std::string& data, bool wrap) {
    std::string out;
    size_t line = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Without the unsigned cast a byte of 0x80 or more could be negative and fill the higher
        // bits of v.
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size()) v |= static_cast<unsigned char>(data[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < data.size() ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kBase64[v & 63] : '=';
        line += 4;
        // Nineteen groups, 57 input bytes, fill a line of 76. The test for remaining input keeps a
        // break from following the last group, because callers add their own line end.
        if (wrap && line >= 76 && i + 3 < data.size()) {
            out += "\r\n";
            line = 0;
        }
    }
    return out;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// A header text: as it stands when it is plain ASCII, else encoded words
// of at most 68 characters each (42 bytes of text, never splitting a
// character), folded onto lines of their own.
std::string HeaderText(const std::string& s) {
    if (IsAscii(s)) return s;
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
        // 42 is a multiple of three, so a full word needs no padding: 42 / 3 * 4 = 56 digits plus
        // 12 for the "=?UTF-8?B?" and "?=" around them make 68. The loop below moves the end back
        // while it points at a UTF-8 continuation byte; if byte 42 is the second of a two-byte
        // character, the word ends after 41 bytes.
        size_t end = std::min(s.size(), pos + 42);
        while (end < s.size() && end > pos && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
        // The space after the line end marks a continued header line; a reader drops such a break
        // between two encoded words, so the text joins up again.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(s.substr(pos, end - pos), false) + "?=";
        pos = end;
    }
    return out;
}

// Appends one address to an address header, folding before it when the
// line would grow past 76 characters.
void AppendAddress(std::string& list, const std::string& address) {
    if (list.empty()) {
        list = address;
        return;
    }
    // Only the part after the last line end counts, including the blank that starts a folded line.
    size_t lineStart = list.rfind('\n');
    size_t lineLength = list.size() - (lineStart == std::string::npos ? 0 : lineStart + 1);
    // With 40 characters on the line, an address of 30 makes 72 and stays; one of 31 makes 73 and
    // is folded.
    list += lineLength + 2 + address.size() > 72 ? ",\r\n " : ", ";
    list += address;
}

// Quoted-printable with CRLF line ends, lines of at most 76 characters.
std::string QuotedPrintable(const std::string& text) {
    std::string out, line;
    // Moves the pending line to out, with a real line end only for a hard break. A soft break, "="
    // before CRLF, disappears again when the text is decoded.
    auto flushLine = [&](bool hardBreak) {
        // A blank or tab at the end of a line must be encoded.
        if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
            unsigned char c = static_cast<unsigned char>(line.back());
            line.pop_back();
            std::string enc = {'=', kHex[c >> 4], kHex[c & 15]};
            // A pending line can hold 75 characters; if it ends in a blank, 74 + 3 = 77 would be
            // too long, so the escape goes onto a line of its own.
            if (line.size() + enc.size() > 76) {
                out += line + "=\r\n";
                line.clear();
            }
            line += enc;
        }
        out += line;
        if (hardBreak) out += "\r\n";
        line.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // CR LF is taken as one break, as is a lone CR or a lone LF.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flushLine(true);
            continue;
        }
        std::string piece;
        // '=' introduces an escape, so it must itself be written as "=3D".
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') piece = std::string(1, static_cast<char>(c));
        else piece = {'=', kHex[c >> 4], kHex[c & 15]};
        // The limit of 75 leaves the last column for the "=" of a soft break. A piece is added
        // whole, so an escape is not split across lines.
        if (line.size() + piece.size() > 75) {
            out += line + "=\r\n";
            line.clear();
        }
        line += piece;
    }
    // The last line gets no line end here, since the caller adds one, but a blank at its end is
    // still encoded.
    flushLine(false);
    return out;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ContentType(const std::string& name) {
    // The last dot decides and case is ignored: "Report.PDF" is looked up as "pdf". A name without
    // a dot has an empty extension and ends as application/octet-stream.
    std::string lower = AsciiLower(name);
    size_t dot = lower.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : lower.substr(dot + 1);
    static const std::pair<const char*, const char*> types[] = {
        {"zip", "application/zip"}, {"pdf", "application/pdf"},  {"rtf", "application/rtf"},
        {"htm", "text/html"},       {"html", "text/html"},       {"txt", "text/plain"},
        {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
        {"png", "image/png"},       {"bmp", "image/bmp"},        {"doc", "application/msword"},
        {"mht", "message/rfc822"},  {"eml", "message/rfc822"},
    };
    for (const auto& [e, t] : types)
        if (ext == e) return t;
    return "application/octet-stream";
}

// A file name parameter: quoted ASCII, or the RFC 2231 form for other text
// with an ASCII stand-in before it for older readers.
std::string FileNameParameters(const std::string& key, const std::string& name) {
    auto quoted = [](const std::string& s) {
        std::string q = "\"";
        for (char c : s) {
            // A quote or backslash inside the quoted form needs a backslash before it, or the
            // value would end early or read differently.
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    };
    if (IsAscii(name)) return key + "=" + quoted(name);
    std::string ascii, encoded;
    // A two-byte character C3 A9 adds one "_" to ascii, for its lead byte, and "%C3%A9" to
    // encoded.
    for (unsigned char c : name) {
        if (c < 0x80) ascii += static_cast<char>(c);
        else if (c >= 0xC0) ascii += '_';  // one stand-in per character, not per byte
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        if (plain) encoded += static_cast<char>(c);
        else encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return key + "=" + quoted(ascii) + "; " + key + "*=UTF-8''" + encoded;
}

// A line end inside a header value would start a new header line, so values are tested with this
// first. Bytes from 0x80 up pass, which lets UTF-8 text through.
bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

std::string NowRfc5322() {
    std::time_t t = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
    return buf;
}

std::string NewBoundary() {
    // "=_" never occurs in quoted-printable or base64 text, so the boundary
    // cannot collide with the parts it separates.
    std::random_device rd;
    std::string b = "=_eNotra_";
    // Each of the four 32-bit values gives eight hexadecimal digits, low digit first, so 32 digits
    // follow the prefix.
    for (int i = 0; i < 4; ++i) {
        unsigned v = rd();
        for (int k = 0; k < 8; ++k) b += kHex[(v >> (4 * k)) & 15];
    }
    return b;
}

// Line ends as programs here write them: a CR LF or a lone CR (the program
// joins its texts with CR) becomes one LF. xdg-email hands the body on
// as it is, and a mail program turns each LF into its own line end, so a
// CR LF reached the mail as two breaks.
std::string WithLfLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a", CR LF, "b", CR, "c" comes out as three lines joined by single LFs; an LF already
        // alone is copied as it is.
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

// Returns false so that callers can report and return in one statement; error may be null when the
// caller wants no text.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

// All input is checked and read before any text is assembled, so a failure yields nullopt and no
// partial message.
std::optional<std::string> BuildMimeMessage(const MailMessage& msg, std::string* error, const std::string& date) {
    std::string to, cc, bcc;
    for (const auto& r : msg.recipients) {
        if (r.address.empty() || HasControl(r.address)) {
            Fail(error, "Invalid recipient: " + r.address);
            return std::nullopt;
        }
        // A kind other than Cc or Bcc ends up in the To list.
        std::string& list = r.kind == MailRecipient::Cc ? cc : r.kind == MailRecipient::Bcc ? bcc : to;
        AppendAddress(list, HeaderText(r.address));
    }
    std::vector<std::pair<std::string, std::string>> files;  // shown name, content
    for (const auto& a : msg.attachments) {
        // Testing for a regular file first keeps a folder or a pipe from being opened; reading a
        // pipe could wait without end.
        auto content = FileExists(a.path) ? ReadWholeFile(a.path) : std::nullopt;
        if (!content) {
            Fail(error, "Cannot read attachment: " + a.path);
            return std::nullopt;
        }
        std::string name = a.name.empty() ? BaseName(a.path) : a.name;
        if (HasControl(name)) name = BaseName(a.path);
        files.emplace_back(name, std::move(*content));
    }
    if (HasControl(msg.subject)) {
        Fail(error, "Invalid subject");
        return std::nullopt;
    }

    std::string m;
    m += "MIME-Version: 1.0\r\n";
    // A date passed in is used as it stands, which gives a repeatable Date line; an empty one
    // means now.
    m += "Date: " + (date.empty() ? NowRfc5322() : date) + "\r\n";
    m += "Subject: " + HeaderText(msg.subject) + "\r\n";
    if (!to.empty()) m += "To: " + to + "\r\n";
    if (!cc.empty()) m += "Cc: " + cc + "\r\n";
    if (!bcc.empty()) m += "Bcc: " + bcc + "\r\n";
    m += "X-Unsent: 1\r\n";  // mail programs open it as a draft
    // These lines lack the empty line that ends a header block; each use adds it before the body.
    const std::string textHeaders =
        "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    // The body: the plain text alone, or the text and its HTML form as
    // alternatives of one part.
    std::string bodyPart;
    if (msg.htmlBody.empty()) {
        bodyPart = textHeaders + "\r\n" + QuotedPrintable(msg.body) + "\r\n";
    } else {
        // Separate from the outer boundary made later, because nested multiparts must be told
        // apart by their markers.
        std::string alt = NewBoundary();
        bodyPart = "Content-Type: multipart/alternative; boundary=\"" + alt + "\"\r\n\r\n";
        // The plain text comes before the HTML because multipart/alternative lists its forms in
        // rising order of preference.
        bodyPart += "--" + alt + "\r\n" + textHeaders + "\r\n" + QuotedPrintable(msg.body) + "\r\n";
        bodyPart += "--" + alt + "\r\nContent-Type: text/html; charset=UTF-8\r\n";
        bodyPart += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(msg.htmlBody, true) + "\r\n";
        bodyPart += "--" + alt + "--\r\n";
    }
    if (files.empty()) {
        // Without attachments the Content-Type lines at the start of bodyPart simply continue the
        // message's own headers, and its body follows.
        m += bodyPart;
        return m;
    }
    std::string boundary = NewBoundary();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    // bodyPart brings its own headers, so it must follow the marker directly. It also ends with a
    // line end, so the next marker starts on a fresh line.
    m += "--" + boundary + "\r\n" + bodyPart;
    for (const auto& [name, content] : files) {
        m += "--" + boundary + "\r\n";
        m += "Content-Type: " + ContentType(name) + "; " + FileNameParameters("name", name) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; " + FileNameParameters("filename", name) + "\r\n\r\n";
        m += Base64(content, true) + "\r\n";
    }
    // The two dashes after the boundary mark the end of the last part.
    m += "--" + boundary + "--\r\n";
    return m;
}

// Gives the display name for a desktop entry id, or the id without its suffix when no entry
// supplies one. An empty result means the id was rejected.
std::string DesktopEntryName(const std::string& desktopId) {
    // The id is appended to a folder path below, so it must be a bare file name.
    if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId.find("..") != std::string::npos)
        return {};
    // The user's own data folder is searched first, so an entry there wins over a system one of
    // the same id.
    std::vector<std::string> folders = {DataHome()};
    std::string dirs = Environ("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    for (std::size_t pos = 0; pos <= dirs.size();) {
        std::size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        // Empty pieces are skipped: "/a::/b" adds two folders.
        if (end > pos) folders.push_back(dirs.substr(pos, end - pos));
        pos = end + 1;
    }
    for (const auto& folder : folders) {
        auto text = ReadWholeFile(folder + "/applications/" + desktopId);
        if (!text) continue;
        bool inEntry = false;
        std::size_t pos = 0;
        while (pos < text->size()) {
            std::size_t end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            std::string line = text->substr(pos, end - pos);
            pos = end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A Name line in another group, such as an action's, is ignored. A translated
            // "Name[de]=" does not match the five characters "Name=" either, and an empty name
            // lets the search go on.
            if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
            else if (inEntry && line.rfind("Name=", 0) == 0 && line.size() > 5) return line.substr(5);
        }
    }
    const std::string suffix = ".desktop";
    // "mail.desktop" becomes "mail"; the strict comparison leaves a bare ".desktop" as it is, so
    // the result does not become empty.
    if (desktopId.size() > suffix.size() && desktopId.compare(desktopId.size() - suffix.size(), suffix.size(), suffix) == 0)
        return desktopId.substr(0, desktopId.size() - suffix.size());
    return desktopId;
}

std::string DesktopMailHandOff::ProgramName() {
    const std::string xdgMime = FindProgram("xdg-mime");
    if (xdgMime.empty()) return {};
    auto out = RunForOutput({xdgMime, "query", "default", "x-scheme-handler/mailto"}, 5000);
    if (!out) return {};
    // The output ends in a line end that must go, since the id becomes part of a file name. If
    // nothing remains, DesktopEntryName returns empty and Send gives up.
    std::string id = *out;
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    // Several entries may be named; the first is the one that opens.
    if (auto semi = id.find(';'); semi != std::string::npos) id.resize(semi);
    return DesktopEntryName(id);
}

bool DesktopMailHandOff::Send(const MailMessage& msg, const std::string& emlPath) {
    // Without a mail program the tools below would open nothing, or hand
    // the message to some other program.
    if (ProgramName().empty()) return false;
    // The xdg-email arguments below carry only the plain body, so a message with HTML goes by way
    // of the saved file, which holds both forms.
    std::string xdgEmail = msg.htmlBody.empty() ? FindProgram("xdg-email") : std::string();
    if (!xdgEmail.empty()) {
        std::vector<std::string> argv = {xdgEmail, "--utf8", "--subject", msg.subject, "--body",
                                         WithLfLineEnds(msg.body)};
        // To addresses are plain arguments without an option, so they are collected here and added
        // after the options.
        std::vector<std::string> to;
        for (const auto& r : msg.recipients) {
            // An address that looks like an option would be read as one.
            if (r.address.empty() || r.address[0] == '-') continue;
            if (r.kind == MailRecipient::To) to.push_back(r.address);
            else argv.insert(argv.end(), {r.kind == MailRecipient::Cc ? "--cc" : "--bcc", r.address});
        }
        for (const auto& a : msg.attachments) argv.insert(argv.end(), {"--attach", a.path});
        argv.insert(argv.end(), to.begin(), to.end());
        return StartForUser(argv);
    }
    std::string xdgOpen = FindProgram("xdg-open");
    if (xdgOpen.empty()) return false;
    return StartForUser({xdgOpen, emlPath});
}

std::shared_ptr<MailHandOff> GetMailHandOff() {
    auto& h = CurrentHandOff();
    // The choice is made at the first call and then kept. Setting a null hand-off clears it, and
    // the next call chooses again.
    if (!h) {
        if (IsHeadless()) h = std::make_shared<RecordingMailHandOff>();
        else h = std::make_shared<DesktopMailHandOff>();
    }
    return h;
}

void SetMailHandOff(std::shared_ptr<MailHandOff> handOff) { CurrentHandOff() = std::move(handOff); }

// An empty setting means the default, so SetMailFolder with an empty string restores it.
std::string MailFolder() { return gMailFolder.empty() ? CacheHome() + "/eNotra/mail" : gMailFolder; }

void SetMailFolder(std::string folder) { gMailFolder = std::move(folder); }

bool SendMail(const MailMessage& msg, std::string* error, MailKept* kept) {
    // Cleared first so that an early failure does not leave the path of a previous mail in it.
    if (kept) *kept = MailKept{};
    auto text = BuildMimeMessage(msg, error);
    if (!text) return false;
    if (!MakeFolders(MailFolder())) return Fail(error, "Cannot create " + MailFolder());
    static std::atomic<unsigned> counter {0};
    // The process id separates programs writing in the same second, and the counter separates
    // mails within one process.
    std::string path = MailFolder() + "/message-" + std::to_string(std::time(nullptr)) + "-" +
                       std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".eml";
    if (!WriteFileAtomically(path, *text)) return Fail(error, "Cannot write " + path);
    // Set before the hand-off, so that when no program opens the caller still learns where the
    // message lies, with handedOver left as reset.
    if (kept) kept->path = path;
    if (!GetMailHandOff()->Send(msg, path)) return Fail(error, "No e-mail program opened");
    if (kept) kept->handedOver = true;
    return true;
}

}  // namespace os
