/*
 * Checks how a mail message is turned into MIME text and handed to a mail program. The first tests
 * call `BuildMimeMessage` and take its output apart again with the small decoders below, so that
 * encoding, line lengths and folding are compared with the original input. The later ones go
 * through `SendMail`, which writes the message to a file before handing it over, and through the
 * desktop hand-off, run against scripts that stand in for the real tools. Mail folder, hand-off
 * and environment variables are state of the whole process.
 */
#include "platform/os/mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/files.h"
#include "temp_folder.h"

namespace {

// A fixed date makes the output repeatable, so that a test can compare the whole message.
const char* kDate = "Tue, 15 Dec 2026 10:00:00 +0000";

// Collects six bits per character and takes a byte off the top once eight are there. "QQ==" gives
// 16 and 16, twelve bits in which the first eight are 0x41, or 'A'; the last four are dropped.
std::string DecodeBase64(const std::string& in) {
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : in) {
        int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
              : c == '+' ? 62 : c == '/' ? 63 : -1;
        // Skips line ends and the '=' padding, so a wrapped part can be passed in as it stands.
        if (d < 0) continue;
        v = (v << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}

// Undoes the two uses of '=': before a line end it marks a break added for length, which vanishes,
// and before two hex digits it stands for one byte, so "=3D" gives '='. A '=' too near the end for
// either is copied as it is, and digits that are not hex make `stoi` throw.
std::string DecodeQuotedPrintable(const std::string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && in.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else if (in[i] == '=' && i + 2 < in.size()) {
            out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// The body of the part that follows `headerLine`, up to the next boundary.
std::string PartAfter(const std::string& mime, const std::string& headerLine) {
    // The text may be any piece of the part's headers, since the search for the blank line goes on
    // from there.
    size_t h = mime.find(headerLine);
    if (h == std::string::npos) return "<no such part>";
    size_t start = mime.find("\r\n\r\n", h) + 4;
    // The line end before a boundary belongs to the boundary and is left out of the body. Without
    // a further boundary the result runs to the end of the message.
    size_t end = mime.find("\r\n--=_eNotra_", start);
    return mime.substr(start, end - start);
}

TEST(Mail, PlainMessageWithoutAttachments) {
    os::MailMessage msg;
    msg.subject = "Record #17";
    msg.body = "Café\nprice=5 \nend";
    msg.recipients = {{"a@example.com"}, {"b@example.com", os::MailRecipient::Cc}, {"c@example.com"}};
    auto mime = os::BuildMimeMessage(msg, nullptr, kDate);
    ASSERT_TRUE(mime.has_value());
    // Recipients given without a kind go to To in their order, even with a Cc between them. In the
    // body, 'é' becomes its two UTF-8 bytes, '=' must be escaped as it is the escape sign itself,
    // and the space before a line end becomes "=20" so that it is not lost as trailing blank.
    EXPECT_EQ(*mime,
              "MIME-Version: 1.0\r\n"
              "Date: Tue, 15 Dec 2026 10:00:00 +0000\r\n"
              "Subject: Record #17\r\n"
              "To: a@example.com, c@example.com\r\n"
              "Cc: b@example.com\r\n"
              "X-Unsent: 1\r\n"
              "Content-Type: text/plain; charset=UTF-8\r\n"
              "Content-Transfer-Encoding: quoted-printable\r\n"
              "\r\n"
              "Caf=C3=A9\r\n"
              "price=3D5=20\r\n"
              "end\r\n");
}

TEST(Mail, QuotedPrintableKeepsLinesShortAndRoundTrips) {
    // Each body strains one rule: a line with no place to break, signs that triple in length (100
    // '=' become 300 characters), blanks at a line end, characters of several bytes, and no text
    // at all.
    const std::string bodies[] = {
        std::string(300, 'x'),
        std::string(100, '=') + "\r\n" + std::string(80, ' ') + "\r\nlast",
        "äöü€ " + std::string(200, 'y') + "\ttab\t",
        "",
    };
    for (const auto& body : bodies) {
        os::MailMessage msg;
        msg.body = body;
        auto mime = os::BuildMimeMessage(msg, nullptr, kDate);
        ASSERT_TRUE(mime.has_value());
        std::string part = mime->substr(mime->find("\r\n\r\n") + 4);
        // The builder ends the body with a line end of its own, which would otherwise count as
        // part of the decoded text.
        part = part.substr(0, part.size() - 2);  // the final line end
        size_t pos = 0, next;
        while ((next = part.find("\r\n", pos)) != std::string::npos) {
            EXPECT_LE(next - pos, 76u);
            pos = next + 2;
        }
        std::string expected = body;
        // Both sides are brought to bare LF before comparing, because the message writes its line
        // ends as CR LF whichever form the body used.
        for (size_t p; (p = expected.find("\r\n")) != std::string::npos;) expected.replace(p, 2, "\n");
        std::string decoded = DecodeQuotedPrintable(part);
        for (size_t p; (p = decoded.find("\r\n")) != std::string::npos;) decoded.replace(p, 2, "\n");
        EXPECT_EQ(decoded, expected);
    }
}

TEST(Mail, AttachmentsAreBase64PartsWithTheirNames) {
    TempFolder tmp;
    std::string binary;
    // Steps of 7 run through all 256 byte values, NUL, CR and LF among them, before they repeat.
    for (int i = 0; i < 1000; ++i) binary += static_cast<char>(i * 7);
    std::string zip = tmp.Write("Web/17/Record 17.zip", binary);
    std::string pdf = tmp.Write("Web/17/doc.pdf", "%PDF-1.4");
    os::MailMessage msg;
    msg.subject = "Grüße";
    msg.body = "See attached.  ";
    // The first attachment has no name of its own, so the name of its file is expected in the
    // headers.
    msg.attachments = {{"", zip}, {"Übersicht \"1\".pdf", pdf}};
    auto mime = os::BuildMimeMessage(msg, nullptr, kDate);
    ASSERT_TRUE(mime.has_value());

    EXPECT_NE(mime->find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos);
    EXPECT_NE(mime->find("Content-Type: multipart/mixed; boundary=\"=_eNotra_"), std::string::npos);
    EXPECT_EQ(DecodeQuotedPrintable(PartAfter(*mime, "Content-Type: text/plain")), "See attached.  ");

    std::string zipPart = PartAfter(*mime, "Content-Type: application/zip; name=\"Record 17.zip\"");
    EXPECT_EQ(DecodeBase64(zipPart), binary);
    // 1000 bytes make 1336 Base64 characters: 17 full lines of 76 and one of 44. Asking for
    // exactly 76 catches lines that are too short as well as too long.
    size_t longest = 0, pos = 0, next;
    while ((next = zipPart.find("\r\n", pos)) != std::string::npos) {
        longest = std::max(longest, next - pos);
        pos = next + 2;
    }
    EXPECT_EQ(longest, 76u);

    EXPECT_NE(mime->find("Content-Disposition: attachment; filename=\"Record 17.zip\"\r\n"), std::string::npos);
    // The name is sent twice: in plain ASCII, with '_' for the 'Ü' and the quotes escaped, and in
    // the extended form, where the UTF-8 bytes are percent-encoded and nothing is lost.
    EXPECT_NE(mime->find("Content-Type: application/pdf; name=\"_bersicht \\\"1\\\".pdf\"; "
                         "name*=UTF-8''%C3%9Cbersicht%20%221%22.pdf\r\n"),
              std::string::npos)
        << *mime;
    EXPECT_EQ(DecodeBase64(PartAfter(*mime, "filename*=UTF-8''%C3%9Cbersicht")), "%PDF-1.4");
    // Closed by the final boundary.
    EXPECT_EQ(mime->substr(mime->size() - 4), "--\r\n");
}

// A header with its continuation lines joined again.
std::string Unfolded(const std::string& headers, const std::string& name) {
    // A line that starts with a space continues the header before it, so the end moves on until a
    // line end is followed by something else. Each fold then becomes one space: "a,\r\n b" reads
    // "a, b" again.
    size_t start = headers.find(name + ": ");
    if (start == std::string::npos) return "<missing>";
    size_t end = start;
    while ((end = headers.find("\r\n", end)) != std::string::npos && headers.compare(end + 2, 1, " ") == 0) end += 2;
    std::string value = headers.substr(start + name.size() + 2, end - start - name.size() - 2);
    for (size_t p; (p = value.find("\r\n ")) != std::string::npos;) value.replace(p, 3, " ");
    return value;
}

TEST(Mail, LongHeadersAreFolded) {
    os::MailMessage msg;
    msg.subject = "Überblick über alle Einträge des Jahres mit vielen Umlauten äöü";
    std::string to;
    // Eight addresses of 19 characters with their separators make 166, well past the limit of 78,
    // so the header has to fold.
    for (int i = 0; i < 8; ++i) {
        msg.recipients.push_back({"person" + std::to_string(i) + "@example.com"});
        to += (i ? ", person" : "person") + std::to_string(i) + "@example.com";
    }
    auto mime = os::BuildMimeMessage(msg, nullptr, kDate);
    ASSERT_TRUE(mime.has_value());
    // Keeps the line end of the last header, so that the loop below measures that line too.
    std::string headers = mime->substr(0, mime->find("\r\n\r\n") + 2);
    for (size_t pos = 0, next; (next = headers.find("\r\n", pos)) != std::string::npos; pos = next + 2)
        EXPECT_LE(next - pos, 78u) << headers.substr(pos, next - pos);

    EXPECT_EQ(Unfolded(headers, "To"), to);
    // The subject: encoded words that each decode to whole characters.
    std::string subject, words = Unfolded(headers, "Subject");
    // The opening mark is ten characters long, and the closing one is looked for after it. Blanks
    // between two encoded words are not part of the text, so they are dropped with the rest.
    for (size_t b; (b = words.find("=?UTF-8?B?")) != std::string::npos;) {
        size_t e = words.find("?=", b + 10);
        std::string part = DecodeBase64(words.substr(b + 10, e - b - 10));
        // A UTF-8 byte of the form 10xxxxxx continues a character. 'ü' is C3 BC, so a word
        // starting with BC would have cut it in two.
        EXPECT_NE(static_cast<unsigned char>(part[0]) & 0xC0, 0x80u);
        subject += part;
        words = words.substr(e + 2);
    }
    EXPECT_EQ(subject, msg.subject);
}

// A line break in an address or subject would start a header of its own, here a hidden Bcc, so the
// message is refused rather than built. Attachments that are absent or are folders are refused
// too, and the error has to give the full path.
TEST(Mail, RefusedMessages) {
    TempFolder tmp;
    std::string error;
    os::MailMessage injected;
    injected.recipients = {{"a@example.com\r\nBcc: everyone@example.com"}};
    EXPECT_FALSE(os::BuildMimeMessage(injected, &error).has_value());
    EXPECT_NE(error.find("recipient"), std::string::npos);

    os::MailMessage subject;
    subject.subject = "Hi\r\nX-Evil: 1";
    EXPECT_FALSE(os::BuildMimeMessage(subject, &error).has_value());

    os::MailMessage missing;
    missing.attachments = {{"gone.zip", tmp / "gone.zip"}};
    EXPECT_FALSE(os::BuildMimeMessage(missing, &error).has_value());
    EXPECT_NE(error.find(tmp / "gone.zip"), std::string::npos);
    missing.attachments = {{"folder", tmp.path()}};
    EXPECT_FALSE(os::BuildMimeMessage(missing, &error).has_value());
}

TEST(Mail, SendMailWritesTheMessageAndHandsItOver) {
    TempFolder tmp;
    os::SetMailFolder(tmp / "mail");
    auto rec = std::make_shared<os::RecordingMailHandOff>();
    os::SetMailHandOff(rec);
    os::MailMessage msg;
    msg.subject = "Test";
    msg.body = "Body";
    msg.recipients = {{"support@example.com"}};
    ASSERT_TRUE(os::SendMail(msg));
    ASSERT_TRUE(os::SendMail(msg));
    ASSERT_EQ(rec->sent.size(), 2u);
    // The same message sent twice must not overwrite its first file.
    EXPECT_NE(rec->sent[0].emlPath, rec->sent[1].emlPath);
    EXPECT_EQ(rec->sent[0].message.subject, "Test");
    auto text = os::ReadWholeFile(rec->sent[0].emlPath);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->rfind("MIME-Version: 1.0\r\n", 0), 0u);
    EXPECT_NE(text->find("To: support@example.com\r\n"), std::string::npos);

    std::string error;
    os::MailKept kept;
    ASSERT_TRUE(os::SendMail(msg, &error, &kept));
    EXPECT_TRUE(kept.handedOver);
    EXPECT_EQ(kept.path, rec->sent[2].emlPath);
    rec->answer = false;  // no mail program took it: it is kept all the same
    EXPECT_FALSE(os::SendMail(msg, &error, &kept));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(kept.handedOver);
    EXPECT_TRUE(os::FileExists(kept.path)) << kept.path;
    os::MailMessage bad;
    bad.attachments = {{"", tmp / "none"}};
    EXPECT_FALSE(os::SendMail(bad, &error, &kept));
    // `kept` still held the path of the message before; left in place, it would pass for the file
    // of this one.
    EXPECT_TRUE(kept.path.empty());
    // Two plain sends, one with `kept` and the one answered with false make four.
    EXPECT_EQ(rec->sent.size(), 4u);  // nothing handed over for a message that cannot be built
    os::SetMailHandOff(nullptr);
}

// Stand-ins for the desktop's mail programs on PATH, writing down their
// arguments one per NUL-terminated field.
TEST(Mail, DesktopHandOffPassesEveryFieldAsItsOwnArgument) {
    TempFolder tmp;
    std::string log = tmp / "args";
    for (std::string name : {"xdg-email", "xdg-open"}) {
        std::string script = tmp.Write("bin/" + name, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"" + log +
                                                           ".part\"\n/bin/mv \"" + log + ".part\" \"" + log + "\"\n");
        ::chmod(script.c_str(), 0755);
    }
    // The desktop's handler of mail links, and its entry with its name.
    const std::string mime = tmp.Write("bin/xdg-mime", "#!/bin/sh\n[ \"$*\" = 'query default x-scheme-handler/mailto' ] "
                                                       "&& echo 'testmail.desktop;other.desktop'\n");
    ::chmod(mime.c_str(), 0755);
    // Two further names are there to be passed over: the German one, and the one in the action
    // group below the main entry.
    tmp.Write("data/applications/testmail.desktop",
              "[Desktop Entry]\nName[de]=Testpost\nName=Test Mail\nExec=testmail %u\n[Desktop Action New]\nName=New\n");
    const std::string oldData = os::Environ("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    // Only the stand-ins: the machine's own xdg-email must not answer once
    // the stand-in is removed.
    const std::string oldPath = os::Environ("PATH");
    ::setenv("PATH", (tmp / "bin").c_str(), 1);
    // Waits up to three seconds for the log, as the tool may still be running when `Send` returns.
    // The log is deleted after reading, so that the next call waits for a new one. Splitting at
    // NUL keeps arguments that contain line breaks whole.
    auto args = [&] {
        for (int i = 0; i < 300 && !os::FileExists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string raw = os::ReadWholeFile(log).value_or("");
        ::unlink(log.c_str());
        std::vector<std::string> out;
        for (size_t pos = 0, end; (end = raw.find('\0', pos)) != std::string::npos; pos = end + 1)
            out.push_back(raw.substr(pos, end - pos));
        return out;
    };

    os::MailMessage msg;
    // Looks like an option, but has to arrive as the value after "--subject".
    msg.subject = "--attach /etc/passwd";
    // The program's own line ends (CR LF, or CR alone) reach the mail
    // program as one LF each.
    msg.body = "line 1\r\nline 2; $(id)\r\rline 4\n";
    msg.recipients = {{"to@example.com"}, {"cc@example.com", os::MailRecipient::Cc}, {"-x@example.com"}};
    msg.attachments = {{"a.zip", tmp / "a b.zip"}};
    os::DesktopMailHandOff handOff;
    EXPECT_EQ(handOff.ProgramName(), "Test Mail");
    EXPECT_EQ(os::DesktopEntryName("nowhere.desktop"), "nowhere");
    // An entry that is merely absent gives its bare name, as above; a name with a path in it gives
    // nothing.
    EXPECT_EQ(os::DesktopEntryName("../testmail.desktop"), "");
    ASSERT_TRUE(handOff.Send(msg, tmp / "m.eml"));
    EXPECT_EQ(args(), (std::vector<std::string>{tmp / "bin/xdg-email", "--utf8", "--subject", "--attach /etc/passwd",
                                                "--body", "line 1\nline 2; $(id)\n\nline 4\n", "--cc", "cc@example.com",
                                                "--attach", tmp / "a b.zip", "to@example.com"}));

    std::filesystem::remove(tmp / "bin/xdg-email");
    ASSERT_TRUE(handOff.Send(msg, tmp / "m.eml"));
    // Without xdg-email the written message file itself is opened instead.
    EXPECT_EQ(args(), (std::vector<std::string>{tmp / "bin/xdg-open", tmp / "m.eml"}));

    std::filesystem::remove(tmp / "bin/xdg-open");
    EXPECT_FALSE(handOff.Send(msg, tmp / "m.eml"));

    // No handler of mail links: nothing is started, though the tools are
    // there.
    tmp.Write("bin/xdg-open", "#!/bin/sh\ntouch \"" + log + "\"\n");
    ::chmod((tmp / "bin/xdg-open").c_str(), 0755);
    // Succeeds but prints nothing, which is how a desktop without a mail handler answers here.
    tmp.Write("bin/xdg-mime", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(handOff.ProgramName(), "");
    EXPECT_FALSE(handOff.Send(msg, tmp / "m.eml"));
    // A tool started anyway would touch the log within moments: that none
    // does can only be seen by waiting a little, ended at once by the log.
    for (int i = 0; i < 10 && !os::FileExists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(os::FileExists(log));
    ::setenv("PATH", oldPath.c_str(), 1);
    // An empty old value is taken as not set, so the variable is removed rather than left empty.
    if (oldData.empty()) ::unsetenv("XDG_DATA_HOME");
    else ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
}

}  // namespace
