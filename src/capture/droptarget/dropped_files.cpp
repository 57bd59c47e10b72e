/*
 * Turns a dropped file into either a new word-processor record or a web address. The text route
 * checks size and content before it adds a record, then clears the formatting at its start and
 * writes the path as its source; those later steps act on the active window and the current
 * record, so they must follow the adding. The shortcut route reads its file line by line and
 * leaves the result in gsShortcutUrl, returning nothing to the caller.
 */
#include "capture/droptarget/dropped_files.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "app/binary_text.h"
#include "app/errlog.h"
#include "app/files.h"
#include "capture/droptarget/drop_notes.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/vb/strings.h"

namespace capture {

std::string gsShortcutUrl;

namespace {

// A vb::Error ends just the statement passed in and is logged, and the caller goes on with its
// next line; an exception of another type still leaves the caller.
void Logged(const char* procedure, const std::string& extra, const std::function<void()>& statement) {
    try {
        statement();
    } catch (const vb::Error& e) {
        LogErr(procedure, e.Number(), e.Description(), 0, extra);
    }
}

}  // namespace

bool GetTextFromDisk(const std::string& path) {
    const std::string extra = "sFile = " + path;
    // Only a text the program can keep becomes a record: a file too big to
    // hold or holding binary data is refused before anything is made.
    std::error_code ec;
    // A file whose size cannot be had raises nothing here: the error code is set, the test below
    // is passed over and the read goes ahead.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxDropText) {
        TooLargeNote();
        return false;
    }
    Logged("GetTextFromDisk", extra, [] { ui::Screen().MousePointer(ui::vbHourglass); });
    std::string text;
    Logged("GetTextFromDisk", extra, [&] {
        std::ifstream in(path, std::ios::binary);
        if (!in) vb::Raise(53, "File not found");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    // The size is tested again on the bytes read, since the first test may have been passed over.
    // The limit itself is allowed: 16,777,216 bytes pass, one more is refused.
    if (text.size() > kMaxDropText || IsBinaryStrict(text) || text.find('\0') != std::string::npos) {
        Logged("GetTextFromDisk", extra, [] { ui::Screen().MousePointer(ui::vbDefault); });
        if (text.size() > kMaxDropText) TooLargeNote();
        else BinaryFileNote(path);
        return false;
    }
    Logged("GetTextFromDisk", extra, [&] { records::AddRec(text); });
    if (!records::RecordAdded()) {
        // Refused (its box said why): the file's text is written into no
        // other record.
        Logged("GetTextFromDisk", extra, [] { ui::Screen().MousePointer(ui::vbDefault); });
        return false;
    }
    // A bulleted or indented start of the file must not shape the record.
    try {
        if (child::frmChildForm* a = child::ActiveChild()) {
            rtf::RichTextBox& box = a->Text1;
            const vb::Variant bullet = box.SelBullet();
            // SelBullet is Null when the selection mixes bulleted and plain paragraphs, so Null is
            // tested before the conversion to Boolean.
            if (vb::IsNull(bullet) || vb::CBool(bullet)) {
                box.SelStart(0);
                box.SelLength(static_cast<int>(box.Text().size()));
                box.SelBullet(vb::Variant(false));
                box.SelLength(0);
            }
            box.SelIndent(vb::Variant(0));
        }
    } catch (const vb::Error&) {
    }
    Logged("GetTextFromDisk", extra, [&] {
        if (auto* f = mainwin::Form1.IfLoaded()) f->txtURL.Text(path);
    });
    Logged("GetTextFromDisk", extra, [&] {
        auto& rs = records::Rst();
        rs->Edit();
        // A path of 300 characters is stored as its first 255.
        rs->Fields("SectionName") = vb::Variant(vb::Left(path, 255));
        rs->Update();
    });
    Logged("GetTextFromDisk", extra, [] { ui::Screen().MousePointer(ui::vbDefault); });
    return true;
}

void GetUrlFile(const std::string& path) {
    std::string text;
    Logged("GetUrlFile", "sFile = " + path, [&] { text = ReadFile(path); });
    // Read as the settings file it is: the key named exactly URL, in the
    // [InternetShortcut] section only.
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        // getline removes the line feed but leaves the carriage return of a Windows line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = vb::Trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            inSection = vb::LCase(trimmed) == "[internetshortcut]";
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos || vb::LCase(vb::Trim(trimmed.substr(0, eq))) != "url") continue;
        const std::string value = vb::Trim(trimmed.substr(eq + 1));
        // The first URL key ends the search even when its value is empty; the earlier address then
        // stays and nothing is logged.
        if (!value.empty()) gsShortcutUrl = value;
        return;
    }
    LogErr("GetUrlFile", 5, "No target address", 0, "sFile = " + path);
}

}  // namespace capture
