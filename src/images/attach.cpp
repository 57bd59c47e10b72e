/*
 * Attaches pictures to records, either the one shown or a new one made for the picture.
 * AddWebImage copies the file into the Images folder first, while AddDiskImage attaches it by the
 * path it was given. Both ask which record is meant and then go to AddImageToCurrentRec or
 * AddImageToNewRec, which open the record's image rows in rstImages, append one and refresh the
 * viewer if it is open. Those two run their work in small guarded steps, so a failure in one is
 * told and the next still runs, except that a duplicate ends the rest.
 */
#include "images/attach.h"

#include <filesystem>
#include <functional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/waits.h"
#include "child/showchild.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "images/form3.h"
#include "images/image_list.h"
#include "images/image_state.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vb/own_files.h"

namespace images {

namespace {

namespace fs = std::filesystem;

mainwin::Form1Form* F1() { return mainwin::Form1.IfLoaded(); }

// The first part is joined straight to the number, so it must begin with a space: \" occurred\"
// gives \"Error #53 occurred\".
std::string ErrorLines(const vb::Error& e, const std::string& first, const std::string& second) {
    return app::Lines({"Error #" + std::to_string(e.Number()) + first, second, "", "Error: " + e.Description()});
}

// The question of the image mini-tutorial, after an attach, while the
// setting still holds False; No stops it for good.
void MiniTutorial() {
    try {
        if (!mainwin::ReadsFalse(mainwin::PrefValue("Pref21"))) return;
        const int answer =
            app::Box(app::Lines({"To  view  this  image  or  to  add", "more  images,   click  the  Image",
                                 "Viewer  button  in  the  middle of", "the Toolbar.", "",
                                 "Note  that  this  button  is  now", "sunken to indicate  that one  or ",
                                 "more  images have been added ", "to this record.", "",
                                 "Do you want to see this message   ", "in the future ?"}),
                     app::vbYesNo | app::vbQuestion, "                 eNotra Mini-Tutorial");
        // Storing True makes the ReadsFalse test above fail from then on. Yes stores nothing, so
        // the question returns after the next attach.
        if (answer == app::vbNo) mainwin::StorePref("Pref21", vb::Variant(true));
    } catch (...) {
        // The picture is already dealt with by now, so trouble with the hint is not passed on to
        // the caller.
        app::PassOver();
    }
}

// A new image row for the record: its stored form by the one rule.
void AppendRow(std::int32_t docNum, const std::string& path) {
    // Needs rstImages already open on this record's rows; both callers open it in the step before.
    dao::Recordset& rows = *rstImages;
    rows.AddNew();
    try {
        rows.Fields("DocNum") = vb::Variant(docNum);
        rows.Fields("ImagePath") = vb::Variant(StoredImagePath(path));
        rows.Update();
    } catch (...) {
        try {
            // A failed Update leaves the new row pending, so it is dropped here. The inner catch
            // keeps a failing CancelUpdate from replacing the first error, which the throw below
            // passes on and which the callers need to recognise a duplicate.
            rows.CancelUpdate();
        } catch (...) {
            app::PassOver();
        }
        throw;
    }
    // Reads the set again so that it includes the new row. BOF and EOF both true mean an empty
    // set, where MoveLast would raise an error.
    rows.Requery();
    if (!(rows.BOF() && rows.EOF_())) rows.MoveLast();
}

// The open viewer shows the record's rows and the picture just attached.
void RefreshViewer(const std::string& path, bool unselect) {
    // With the viewer closed there is nothing to refresh and gsImagePath keeps its value.
    Form3Form* v = Form3.IfLoaded();
    if (!v || !rstImages) return;
    dao::Recordset& rows = *rstImages;
    const std::string stored = StoredImagePath(path);
    const std::string name = ImageDisplayName(path);
    v->FillList();
    v->cboImages.Text(name);
    if (unselect) v->Unselect();
    PressImageButton(true);
    gfImageListRefilled = true;
    // The row of the attached picture: its stored form, else its file name.
    auto seek = [&rows](const std::function<bool(const std::string&)>& match) {
        if (rows.BOF() && rows.EOF_()) return false;
        for (rows.MoveFirst(); !rows.EOF_(); rows.MoveNext())
            if (match(RowPath(rows))) return true;
        return false;
    };
    // The exact stored path is tried first and the name only if that fails, because two rows may
    // share a name. A successful seek leaves rows on the match, which is what RowPath reads next;
    // if both fail, gsImagePath stays as it was.
    if (seek([&](const std::string& p) { return p == stored; }) ||
        seek([&](const std::string& p) { return SameName(ImageDisplayName(p), name); }))
        gsImagePath = RowPath(rows);
    v->cmdDelImage.Enabled(true);
    // ImageLoad is given a local copy, so the global itself is not the string it works on.
    std::string copy = gsImagePath;
    ImageLoad(copy);
    app::DoEventsOnce();
}

// Returns only on success; every refusal is raised as a vb::Error, which CopyWebImage reports.
bool CopyInto(const std::string& from, const std::string& name) {
    // Tested before the name is joined to the folder, so a name that isn't a plain file name never
    // becomes part of a path.
    if (!inet::IsPlainFileName(name)) vb::Raise(vb::err::BadFileNameOrNumber, "Bad file name or number");
    const fs::path to = fs::path(ImagesFolder()) / name;
    std::error_code ec;
    // A picture already there is never replaced; an empty file counts as
    // missing.
    if (FileExist(to.string())) vb::Raise(vb::err::FileAlreadyExists, "File already exists");
    // With the error code passed in, the test doesn't throw: a missing file and a folder both give
    // false and end as File not found.
    if (!fs::is_regular_file(from, ec)) vb::Raise(vb::err::FileNotFound, "File not found");
    ec = vb::own::CopyFile(from, to.string());
    if (ec) {
        fs::remove(to, ec);
        vb::Raise(ec.value() == ENOENT ? vb::err::PathNotFound : vb::err::PathFileAccessError,
                  ec.value() == ENOENT ? "Path not found" : "Path/File access error");
    }
    return true;
}

}  // namespace

// Returns the bare file name the picture got in the Images folder, or an empty string when it was
// refused, declined or failed. In each of those cases the user has already been told.
std::string CopyWebImage(const std::string& path) {
    const std::string name = RemoveBrackets(GetFileName(path));
    try {
        if (!FileExist(ImagesFolder() + "/" + name)) {
            CopyInto(path, name);
            return name;
        }
        const std::string ext = GetFileExt(path);
        const std::string base = RemoveBrackets(GetFileBaseName(path));
        std::string candidate;
        // Takes the first free number from 1 to 100: with cat.jpg and cat1.jpg present, cat2.jpg
        // is offered. The loop ends as soon as a candidate is set.
        for (int i = 1; i <= 100 && candidate.empty(); ++i) {
            std::string c = base + std::to_string(i) + "." + ext;
            if (!FileExist(ImagesFolder() + "/" + c)) candidate = c;
        }
        // No candidate means all hundred numbers are taken; the message gives the range that was
        // tried.
        if (candidate.empty()) {
            app::Box(app::Lines({name + " already exists in the Images folder,",
                                 "and so does every numbered name from " + base + "1." + ext,
                                 "to " + base + "100." + ext + ".", "", name + " was not added",
                                 "to the current record."}),
                     app::vbInformation);
            return "";
        }
        const int answer =
            app::Box(app::Lines({name + " already exists in the Images folder.", "",
                                 "Do you want to rename it " + candidate + "?"}),
                     app::vbYesNo | app::vbQuestion);
        // The new name is used only with the user's consent; any other answer copies nothing.
        if (answer != app::vbYes) {
            app::Box(app::Lines({candidate + " was not added", "to the current record."}), app::vbInformation);
            return "";
        }
        CopyInto(path, candidate);
        return candidate;
    } catch (const vb::Error& e) {
        app::Box(ErrorLines(e, " occurred when", "trying to save this image."), app::vbInformation);
        LogErr("CopyWebImage", e.Number(), e.Description(), 0, "");
        // Nothing was copied: nothing is attached.
        return "";
    }
}

bool IsImageAttached(const std::string& nameOrPath) {
    // Both sides are reduced with ImageDisplayName before they are compared, so the caller may
    // pass a name or a full path.
    const std::string name = ImageDisplayName(nameOrPath);
    try {
        std::int32_t doc = 0;
        if (!ShownRecord(doc)) vb::Raise(vb::err::TypeMismatch);
        if (!::db) vb::Raise(vb::err::ObjectVariableNotSet);
        // A snapshot of its own, so the search doesn't move the current row of rstImages.
        dao::RecordsetPtr snap =
            ::db->OpenRecordset("SELECT * from [Images] WHERE DocNum = ?", dao::dbOpenSnapshot, {vb::Variant(doc)});
        bool found = false;
        if (!(snap->BOF() && snap->EOF_()))
            for (snap->MoveFirst(); !snap->EOF_() && !found; snap->MoveNext())
                found = SameName(ImageDisplayName(RowPath(*snap)), name);
        snap->Close();
        // The message is shown here, so a caller that gets true only has to stop.
        if (found)
            app::Box(app::Lines({"This image has already been   ", "added to the current record.  "}),
                     app::vbInformation);
        return found;
    } catch (const vb::Error& e) {
        if (giDebug != 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine 0", app::vbCritical,
                     "IsImageAttached");
        return false;
    }
}

void AddImageToCurrentRec(const std::string& path) {
    const std::string name = GetFileName(path);
    // Holds the number of the step being run, which goes to the error log; the steps that refresh
    // the viewer share number 7.
    int line = 1;
    // Each statement on its own: a duplicate (or a database gone) ends the
    // routine, any other failure is told and the next statement runs.
    bool ended = false;
    auto step = [&](int l, const std::function<void()>& f) {
        // Once a duplicate has been reported, every later step falls through here without running.
        if (ended) return;
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            if (e.Number() == 3022 || e.Number() == 3420) {
                app::Box(app::Lines({"You already added ", " \"" + name + "\"", " to this record."}),
                         app::vbInformation);
                ended = true;
                return;
            }
            app::Box(ErrorLines(e, " occurred", "when trying to add an image"), app::vbInformation);
            LogErr("AddImageToCurrentRec", e.Number(), e.Description(), line, "");
        }
    };
    std::int32_t doc = 0;
    bool known = false;
    step(1, [&] {
        // The flag is set before the error is raised: step 1 reports the failure and returns
        // normally, and the test after it is what leaves the routine.
        known = ShownRecord(doc);
        if (!known) vb::Raise(vb::err::TypeMismatch);
    });
    if (!known) return;
    step(2, [&] { rstImages = OpenImageRows(doc, false); });
    step(3, [&] { AppendRow(doc, path); });
    step(4, [] { PressImageButton(true); });
    step(5, [] { app::DoEventsOnce(); });
    // The steps below concern the viewer alone, so the attach is complete here when Form3 isn't
    // loaded.
    if (ended || !IsFormLoaded("Form3")) return;
    step(7, [] { rstImages->Requery(); });
    step(7, [] { EnableToolbarButton(13, true); });
    step(7, [&] { RefreshViewer(path, false); });
}

void AddImageToNewRec(const std::string& path) {
    const std::string name = GetFileName(path);
    mainwin::Form1Form* f = F1();
    if (!f) return;
    bool ended = false;
    // Works like the step of AddImageToCurrentRec, but the number is not used and errors are shown
    // without being logged.
    auto step = [&](int, const std::function<void()>& fn) {
        if (ended) return;
        try {
            fn();
        } catch (const vb::Error& e) {
            if (e.Number() == 3022 || e.Number() == 3420) {
                app::Box(app::Lines({"You already added ", "  \"" + name + "\"", " to this record."}),
                         app::vbInformation);
                ended = true;
                return;
            }
            app::Box(ErrorLines(e, " occurred", "when trying to add an image."), app::vbInformation);
        }
    };
    // Gives 0 when there is no current row or reading it fails, so the comparison below can treat
    // both as no record.
    auto current = []() -> std::int32_t {
        try {
            dao::Recordset& r = mainwin::Rst();
            return r.BOF() || r.EOF_() ? 0 : vb::CLng(r.Value("DocNum"));
        } catch (...) {
            app::PassOver();
            return 0;
        }
    };
    // Must be read before ShowNewChild. If it was 41 and is 42 afterwards, a record was made; if
    // it is still 41, the picture is refused.
    const std::int32_t before = current();
    bool opened = false;
    step(1, [&] { opened = child::ShowNewChild("image"); });
    const std::int32_t doc = current();
    // Only a record made now takes the picture: when the child window was
    // refused (a call too soon after another), the record that was current
    // keeps its own date, source and keywords.
    if (!opened || doc == 0 || doc == before) {
        app::Box(app::Lines({"No new record could be made", "for " + name + ".", "",
                             "Please add the image again in a moment."}),
                 app::vbInformation);
        return;
    }
    step(3, [&] { rstImages = OpenImageRows(doc, false); });
    step(4, [&] { AppendRow(doc, path); });
    step(5, [] {
        PressImageButton(true);
        app::DoEventsOnce();
    });
    // The picture's file name becomes the new record's first keyword from here.
    step(6, [&] { records::AddKeyToRec(name); });
    if (giDebug != 0)
        step(7, [&] {
            records::AddKeyToRec(std::to_string(doc));
            f->txtSource.Text(std::to_string(doc));
        });
    step(8, [&] {
        const vb::DateTime today = vb::Date();
        f->txtDate.Text(records::FormatShowDateValue(today));
        dao::Recordset& r = mainwin::Rst();
        // Fields can be changed only between Edit and Update; without Update the date would show
        // in the header but not be stored.
        r.Edit();
        // The date as a date value: nothing is read back in another order.
        r.Fields("File Date") = vb::Variant(today);
        if (giDebug != 0) r.Fields("ForumName") = vb::Variant(std::to_string(doc));
        r.Update();
    });
    step(9, [&] {
        const std::string head = LowerAscii(vb::Left(gUrl, 4));
        if (head == "http" || head == "ftp:") {
            f->txtURL.Text(gUrl);
            f->txtURL.FontUnderline(true);
        } else if (!path.empty()) {
            f->txtURL.Text(path);
            f->txtURL.FontUnderline(false);
        }
    });
    // Cleared after step 9 has used it, so the next picture doesn't take this one's address as its
    // source.
    gUrlCheck.clear();
    gUrl.clear();
    step(11, [&] {
        dao::Recordset& r = mainwin::Rst();
        r.Edit();
        // Read from the box that step 9 filled, so header and record agree; no more than the first
        // 255 characters are stored.
        r.Fields("SectionName") = vb::Variant(vb::Left(f->txtURL.Text(), 255));
        r.Update();
        // What the header shows is stored: nothing is left to save.
        gfRecChanged = false;
        EnableToolbarButton(17, false);
    });
    step(12, [] { records::SyncNavBox(true); });
    if (ended || !IsFormLoaded("Form3")) return;
    // Passes true where AddImageToCurrentRec passes false, so the viewer's Unselect is called as
    // well.
    step(13, [&] { RefreshViewer(path, true); });
}

void AddWebImage(const std::string& path) {
    try {
        const std::string shown = RemoveBrackets(GetFileName(path));
        // Asked before anything is copied, so Cancel leaves the Images folder as it was.
        const int answer = app::Box(app::Lines({"Add " + shown + " to the current record ?", "",
                                                "If you answer \"No,\" a new record will be created    ",
                                                "for this image. "}),
                                    app::vbYesNoCancel | app::vbQuestion | app::vbSystemModal);
        if (answer == app::vbCancel) return;
        const std::string name = CopyWebImage(path);
        // An empty name means no picture was copied, and CopyWebImage has already said why.
        if (name.empty()) return;
        if (answer == app::vbYes) AddImageToCurrentRec(ImagesFolder() + "/" + name);
        else AddImageToNewRec(name);
        records::EnableFields();
        MiniTutorial();
    } catch (const vb::Error& e) {
        LogErr("AddWebImage", e.Number(), e.Description(), 0, "");
    }
}

void AddDiskImage(const std::string& path) {
    try {
        const std::string shown = GetFileName(path);
        const int answer = app::Box(app::Lines({"Add  " + shown + "  to the current record ?", "",
                                                "If you answer No, a new record will be created ",
                                                "for this image."}),
                                    app::vbYesNoCancel | app::vbQuestion);
        if (answer == app::vbCancel) return;
        if (answer == app::vbYes) {
            // Asked only for the current record: a record about to be made has no pictures to
            // compare with.
            if (IsImageAttached(shown)) return;
            AddImageToCurrentRec(path);
        } else {
            AddImageToNewRec(path);
        }
        MiniTutorial();
    } catch (const vb::Error& e) {
        app::Box(app::Lines({"Error #" + std::to_string(e.Number()) + " occurred ", "when trying to add an image.",
                             "", "Error: " + e.Description()}),
                 app::vbInformation);
        LogErr("AddDiskImage", e.Number(), e.Description(), 0, "");
    }
}

}  // namespace images
