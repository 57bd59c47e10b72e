#include "db/unsaved_copy.h"

#include <filesystem>
#include <system_error>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "db/dbcommon.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/dao/dao.h"
#include "platform/os/app.h"
#include "platform/os/files.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace records {
using namespace detail;

namespace {

constexpr const char kHead[] = "eNotra unsaved edits 1\n";
// The copy follows an edit once the typing has paused this long, and at
// the latest this long after the first key it lacks.
constexpr std::uint32_t kTickMs = 500, kQuietMs = 1000, kLongestMs = 3000;

struct CopyWatch {
    bool edited = false;  // an edit the copy lacks
    bool armed = false;   // a tick is on its way
    std::uint32_t firstUnwritten = 0, lastEdit = 0;
    // Where the edit was typed, as it was typed: a window that shows another
    // record since, or a header filled for another, gives the copy nothing.
    std::int16_t textSlot = 0;
    std::string textDoc;
    std::int32_t headerDoc = 0;
};
CopyWatch g;
// Each start of the program watches anew: a tick of an earlier run in the
// same process (a test's) does nothing.
std::uint64_t gRun = 0;

std::string MainPath() { return gsDataPath.empty() ? std::string() : database::DataFile(kUnsavedCopy); }

// The place for a copy the database's disk has no room for: the user's
// runtime folder, in memory, which a kill leaves (a restart does not).
std::string SparePath() {
    const std::string folder = os::App.LockFolder();
    if (folder.empty() || gsAppDir.empty()) return {};
    std::string name;
    for (char c : gsAppDir) name += (c == '/' || c == '\\') ? '_' : c;
    return folder + "/" + name + ".unsaved";
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

void Remove(const std::string& path) {
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
}

bool Pending() { return gfRecChanged || mbTextChange || EditRefused(); }

// A record's columns as stored (no row: nullopt).
struct Row {
    std::string title, notes, source, text;
};
std::optional<Row> Stored(std::int32_t docNum) {
    if (!Db() || !Db()->IsOpen()) return std::nullopt;
    auto rs = Db()->OpenRecordset("SELECT Title, ForumName, SectionName, Text1 FROM Imports WHERE DocNum = ?",
                                  dao::dbOpenSnapshot, {vb::Variant(docNum)});
    if (rs->EOF_()) return std::nullopt;
    return Row{Str(rs->Value("Title")), Str(rs->Value("ForumName")), Str(rs->Value("SectionName")),
               Str(rs->Value("Text1"))};
}

UnsavedEdit& EditOf(UnsavedCopy& c, std::int32_t docNum) {
    for (UnsavedEdit& e : c.edits)
        if (e.docNum == docNum) return e;
    c.edits.push_back(UnsavedEdit{docNum, {}, {}, {}, {}, {}});
    return c.edits.back();
}

// What the windows hold that their records do not store, each part with
// the record it was typed for: only that, so a copy put back changes
// nothing the user did not (another program's change of another column
// stays).
UnsavedCopy Snapshot() {
    UnsavedCopy c;
    c.written = vb::Now();
    if (g.textSlot != 0 && Children().fState) {
        ChildWindow w = ChildAt(g.textSlot);
        auto st = Children().fState(g.textSlot);
        if (w && w.Text1 && !(st.Closed && *st.Closed) && (!st.Icon || SameText(*st.Icon, "rtb")) &&
            vb::Trim(Str(w.Text1->Tag())) == g.textDoc && IsDigits(g.textDoc))
            EditOf(c, vb::CLng(vb::Variant(g.textDoc))).text = ChildText(w);
    }
    auto& H = Header();
    if (g.headerDoc > 0 && HeaderDocNum() == g.headerDoc && H.txtTitle && H.txtSource && H.txtURL) {
        UnsavedEdit& e = EditOf(c, g.headerDoc);
        e.title = H.txtTitle->Text();
        e.notes = H.txtSource->Text();
        e.source = H.txtURL->Text();
    }
    std::vector<UnsavedEdit> kept;
    for (UnsavedEdit& e : c.edits) {
        const std::optional<Row> row = Stored(e.docNum);
        if (!row) continue;  // the record is gone: nothing can be put back into it
        e.storedTitle = row->title;
        auto same = [](std::optional<std::string>& v, const std::string& stored, long limit) {
            if (v && vb::Left(*v, limit) == vb::Left(stored, limit)) v.reset();
        };
        same(e.title, row->title, 245);
        same(e.notes, row->notes, 255);
        same(e.source, row->source, 255);
        if (e.text && *e.text == row->text) e.text.reset();
        if (e.title || e.notes || e.source || e.text) kept.push_back(std::move(e));
    }
    c.edits = std::move(kept);
    return c;
}

// Written through to the disk, beside the database, else in the spare
// place; the other place's older copy goes.
void Write(const UnsavedCopy& c) {
    const std::string text = UnsavedCopyText(c);
    const std::string main = MainPath(), spare = SparePath();
    int error = 0;
    if (!main.empty() && os::WriteFileAtomically(main, text, true, error)) {
        Remove(spare);
        return;
    }
    if (!spare.empty() && os::MakeFolders(fs::path(spare).parent_path().string()) &&
        os::WriteFileAtomically(spare, text, true, error)) {
        Remove(main);
        return;
    }
    LogErr("KeepUnsavedCopy", error, "The copy of the unsaved edit could not be written.", 1, main);
}

void Arm();

void Tick() {
    g.armed = false;
    if (gfUnloading) return;  // the close saves, or the user lets the edit go
    if (!Pending()) {
        DropUnsavedCopy();
        return;
    }
    const std::uint32_t now = ui::GetTickCount();
    // A record switch or a capture fills the windows anew: the copy waits
    // until they hold the record again.
    const bool settled = !gfDBNav && !gfRecSwitching && !IsImportBusy();
    if (g.edited && settled && (now - g.lastEdit >= kQuietMs || now - g.firstUnwritten >= kLongestMs)) {
        g.edited = false;
        try {
            const UnsavedCopy c = Snapshot();
            if (c.edits.empty()) {
                // The windows hold what the records store.
                Remove(MainPath());
                Remove(SparePath());
            } else {
                Write(c);
            }
        } catch (const vb::Error& e) {
            LogErr("KeepUnsavedCopy", e.Number(), e.Description(), 2, "");
        }
    }
    Arm();
}

void Arm() {
    if (g.armed) return;
    g.armed = true;
    ui::PostAfter(kTickMs, [run = gRun] {
        if (run == gRun) Tick();
    });
}

void Append(std::string& out, const char* key, const std::string& value) {
    out += key;
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out += value;
    out += '\n';
}

}  // namespace

std::string UnsavedCopyText(const UnsavedCopy& c) {
    std::string out = kHead;
    Append(out, "written", vb::CStr(vb::Variant(c.written.value)));
    for (const UnsavedEdit& e : c.edits) {
        Append(out, "record", std::to_string(e.docNum));
        Append(out, "stored-title", e.storedTitle);
        if (e.title) Append(out, "title", *e.title);
        if (e.notes) Append(out, "notes", *e.notes);
        if (e.source) Append(out, "source", *e.source);
        if (e.text) Append(out, "text", *e.text);
    }
    Append(out, "end", "");
    return out;
}

std::optional<UnsavedCopy> ParseUnsavedCopy(const std::string& text) {
    if (text.compare(0, sizeof kHead - 1, kHead) != 0) return std::nullopt;
    UnsavedCopy c;
    std::size_t at = sizeof kHead - 1;
    bool ended = false, dated = false;
    while (at < text.size() && !ended) {
        const std::size_t blank = text.find(' ', at), eol = text.find('\n', at);
        if (blank == std::string::npos || eol == std::string::npos || blank > eol) return std::nullopt;
        const std::string key = text.substr(at, blank - at), count = text.substr(blank + 1, eol - blank - 1);
        if (count.empty() || count.size() > 10 || !IsDigits(count)) return std::nullopt;
        const std::size_t n = std::stoul(count), from = eol + 1;
        if (from + n >= text.size() || text[from + n] != '\n') return std::nullopt;
        const std::string value = text.substr(from, n);
        at = from + n + 1;
        if (key == "end") {
            ended = true;
        } else if (key == "written") {
            c.written = vb::DateTime{vb::CDbl(vb::Variant(value))};
            dated = true;
        } else if (key == "record") {
            if (value.empty() || value.size() > 9 || !IsDigits(value)) return std::nullopt;
            c.edits.push_back(UnsavedEdit{static_cast<std::int32_t>(std::stol(value)), {}, {}, {}, {}, {}});
        } else if (c.edits.empty()) {
            return std::nullopt;
        } else if (key == "stored-title") {
            c.edits.back().storedTitle = value;
        } else if (key == "title") {
            c.edits.back().title = value;
        } else if (key == "notes") {
            c.edits.back().notes = value;
        } else if (key == "source") {
            c.edits.back().source = value;
        } else if (key == "text") {
            c.edits.back().text = value;
        }
    }
    if (!ended || !dated) return std::nullopt;
    return c;
}

void NoteUnsavedEdit(bool inText) {
    const std::uint32_t now = ui::GetTickCount();
    if (!g.edited) g.firstUnwritten = now;
    g.edited = true;
    g.lastEdit = now;
    // A header box's edit names the window too: its text is no edit.
    const std::int16_t slot = RefusedSlot() ? RefusedSlot() : inText ? *Slots().giChangedMDI : std::int16_t{0};
    if (slot != 0) {
        g.textSlot = slot;
        ChildWindow w = ChildAt(slot);
        g.textDoc = w && w.Text1 ? vb::Trim(Str(w.Text1->Tag())) : std::string();
    }
    if (const std::int32_t h = HeaderDocNum(); h > 0) g.headerDoc = h;
    Arm();
}

void DropUnsavedCopy() {
    Remove(MainPath());
    Remove(SparePath());
    g = CopyWatch{};
}

std::string UnsavedCopyPath() {
    for (const std::string& p : {MainPath(), SparePath()})
        if (Exists(p)) return p;
    return {};
}

namespace {

// What of an edit its record lacks: the parts whose stored value differs.
struct Lacking {
    bool title = false, notes = false, source = false, text = false;
    bool any() const { return title || notes || source || text; }
};

Lacking LackedBy(const UnsavedEdit& e, dao::Recordset& row) {
    Lacking l;
    auto differs = [&](const std::optional<std::string>& v, const char* column, long limit) {
        return v && vb::Left(Str(row.Value(column)), limit) != vb::Left(*v, limit);
    };
    l.title = differs(e.title, "Title", 245);
    l.notes = differs(e.notes, "ForumName", 255);
    l.source = differs(e.source, "SectionName", 255);
    l.text = e.text && Str(row.Value("Text1")) != *e.text;
    return l;
}

std::string PartsText(const Lacking& l) {
    std::vector<std::string> parts;
    if (l.text) parts.push_back("its text");
    if (l.title) parts.push_back("its title");
    if (l.notes) parts.push_back("its notes");
    if (l.source) parts.push_back("its source");
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return out;
}

// The text of a record that is gone (or is another record now) goes into
// a file of the data folder; its name, or "" when there was no text.
std::string KeepAside(const UnsavedEdit& e) {
    if (!e.text || e.text->empty()) return {};
    const std::string ext = e.text->compare(0, 5, "{\\rtf") == 0 ? ".rtf" : ".txt";
    const std::string base = gsDataPath + "/Unsaved text of Record #" + std::to_string(e.docNum);
    std::string path = base + ext;
    for (int n = 2; Exists(path) && n < 1000; ++n) path = base + " (" + std::to_string(n) + ")" + ext;
    return os::WriteFileAtomically(path, *e.text, true) ? path : std::string();
}

}  // namespace

std::int32_t OfferUnsavedEdits() {
    ++gRun;
    g = CopyWatch{};
    const std::string path = UnsavedCopyPath();
    if (path.empty()) return 0;
    std::optional<UnsavedCopy> copy;
    if (auto text = os::ReadWholeFile(path)) copy = ParseUnsavedCopy(*text);
    auto& rs = Rst();
    // A database that may not be written keeps the copy for a start that may.
    if (copy && gfReadOnlyDB) return 0;
    if (!copy || !rs || !Db()) {
        // Nothing readable is kept: no edit of it can be put back.
        if (!copy) LogErr("OfferUnsavedEdits", 0, "The copy of an unsaved edit could not be read.", 1, path);
        DropUnsavedCopy();
        return 0;
    }
    const std::int32_t home = CurrentDocNum();
    struct Found {
        const UnsavedEdit* edit;
        Lacking lacking;
        bool sameRecord;  // the record it was typed in is there, as it was
    };
    std::vector<Found> found;
    for (const UnsavedEdit& e : copy->edits) {
        auto row = Db()->OpenRecordset("SELECT * FROM Imports WHERE DocNum = ?", dao::dbOpenSnapshot,
                                       {vb::Variant(e.docNum)});
        if (row->EOF_()) {
            if (e.text && !e.text->empty()) found.push_back({&e, Lacking{false, false, false, true}, false});
            continue;
        }
        const std::string title = Str(row->Value("Title"));
        const bool same = title == e.storedTitle || (e.title && vb::Left(*e.title, 245) == title);
        const Lacking l = LackedBy(e, *row);
        if (l.any()) found.push_back({&e, l, same});
    }
    if (found.empty()) {
        DropUnsavedCopy();
        return 0;
    }
    std::vector<std::string> lines = {"eNotra was stopped before these changes", "were saved:", ""};
    for (const Found& f : found) {
        const std::string title = f.edit->title ? *f.edit->title : f.edit->storedTitle;
        lines.push_back("Record #" + std::to_string(f.edit->docNum) +
                        (title.empty() ? "" : "  \"" + vb::Left(title, 40) + "\""));
        lines.push_back("   " + PartsText(f.lacking));
    }
    // The clock as the desktop writes it, as the date beside it is.
    lines.insert(lines.end(), {"", "kept at " + vb::Format(vb::Variant(copy->written), "Long Time") + " on " +
                                       FormatShowDateValue(copy->written) + ".",
                               "", "Put them back into the records?"});
    const bool putBack = ui::MsgBox(app::Lines(lines), ui::vbYesNo | ui::vbQuestion, "Unsaved Changes") == ui::vbYes;
    std::int32_t show = 0;
    std::vector<std::string> aside;
    if (putBack) {
        for (const Found& f : found) {
            const UnsavedEdit& e = *f.edit;
            if (!f.sameRecord) {
                // Never into another record: its text is kept for the user.
                if (const std::string file = KeepAside(e); !file.empty()) aside.push_back(file);
                continue;
            }
            try {
                FindDocNum(*rs, e.docNum);
                if (rs->NoMatch()) continue;
                rs->Edit();
                if (f.lacking.title) rs->Fields("Title") = vb::Variant(vb::Left(*e.title, 245));
                if (f.lacking.notes) {
                    rs->Fields("ForumName") = vb::Variant(vb::Left(*e.notes, 255));
                    // The older copy follows the notes, so the next display
                    // does not put the old notes back.
                    const std::string combined = Str(rs->Value("FileName"));
                    const std::size_t sep = combined.find('\0');
                    rs->Fields("FileName") = vb::Variant(
                        CombinedField(*e.notes, sep == std::string::npos ? std::string() : combined.substr(sep + 1)));
                }
                if (f.lacking.source) rs->Fields("SectionName") = vb::Variant(vb::Left(*e.source, 255));
                if (f.lacking.text) rs->Fields("Text1") = vb::Variant(*e.text);
                rs->Update();
                if (show == 0) show = e.docNum;
            } catch (const vb::Error& err) {
                if (rs->EditMode() != 0) rs->CancelUpdate();
                LogErr("OfferUnsavedEdits", err.Number(), err.Description(), 2,
                       "DocNum = " + std::to_string(e.docNum));
                // Not lost: the copy stays for the next start.
                ReturnTo(home);
                ui::MsgBox(app::Lines({"The changes to Record #" + std::to_string(e.docNum) + " could not be",
                                       "put back: " + err.Description(), "",
                                       "They are kept for the next start of eNotra."}),
                           ui::vbExclamation, "Unsaved Changes");
                return 0;
            }
        }
        ReturnTo(home);
    }
    DropUnsavedCopy();
    if (!aside.empty()) {
        std::vector<std::string> told = {"A record those changes were made in is", "no longer there. Its text is kept in",
                                         ""};
        for (const std::string& a : aside) told.push_back(a);
        ui::MsgBox(app::Lines(told), ui::vbInformation, "Unsaved Changes");
    }
    return show;
}

}  // namespace records
