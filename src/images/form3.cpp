/*
 * Shows the pictures attached to one record in a small tool window, where the user can pick, add,
 * remove and copy them and switch between two window sizes. Loading the form opens the record's
 * image rows into rstImages, lists them, and loads the first one. The handlers share that row set,
 * gsImagePath for the picture being shown, and gflgZoomIn for the size. The list box shows only
 * display names, so entryPaths_ runs parallel to it and leads a chosen entry back to its row.
 * Filling the list walks the row set to its end, so code that needs a current row must move to one
 * afterwards.
 */
#include "images/form3.h"

#include <functional>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "images/image_list.h"
#include "images/image_state.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"

ui::FormRef<Form3Form> Form3;

namespace {

// The two layouts: window, picture area, the buttons' and the list's Top.
struct Layout {
    float height, width, areaHeight, areaWidth, buttonTop, listTop;
};
// In both layouts the list lies between the picture area and the buttons: 3120 before 3600 here,
// 4090 before 4540 in the large one. A change to one Top or height must keep that order.
constexpr Layout kNormal{4488, 5040, 2892, 4692, 3600, 3120};
constexpr Layout kLarge{5386, 6048, 3800, 5630, 4540, 4090};

// One statement of a handler: a failure is logged under the handler's name
// and the next statement runs.
void Logged(const char* procedure, int line, const std::function<void()>& f, const std::string& info = "") {
    // Only vb::Error is stopped here; other exceptions go on to the caller. Because the next step
    // runs after a failure, values a step was to set need usable defaults beforehand.
    try {
        f();
    } catch (const vb::Error& e) {
        LogErr(procedure, e.Number(), e.Description(), line, info);
    }
}
// The same without the log.
void Quiet(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        app::PassOver();
    }
}

std::int32_t CurrentDocNum() {
    dao::Recordset& r = mainwin::Rst();
    return vb::CLng(r.Value("DocNum"));
}

// Moves the rows to the first whose ImagePath is exactly `stored`; false
// when none is.
bool MoveToPath(dao::Recordset& rows, const std::string& stored) {
    // The empty test comes first because a DAO MoveFirst on an empty set raises an error. After
    // true the matching row is the current one, which the Delete in cmdDelImage_Click relies on;
    // after a failed search the rows stand past the end.
    if (rows.BOF() && rows.EOF_()) return false;
    for (rows.MoveFirst(); !rows.EOF_(); rows.MoveNext())
        if (images::RowPath(rows) == stored) return true;
    return false;
}

}  // namespace

Form3Form::Form3Form()
    : ui::Form("Form3"),
      imgMain(this, "imgMain"),
      Image1(this, "Image1"),
      pBoxFrame(this, "pBoxFrame"),
      cboImages(this, "cboImages"),
      cmdAddImage(this, "cmdAddImage", nullptr, "&Add"),
      cmdDelImage(this, "cmdDelImage", nullptr, "&Remove"),
      cmdZoomIn(this, "cmdZoomIn", nullptr, "&Zoom In"),
      cmdCopy(this, "cmdCopy", nullptr, "C&opy"),
      cmdClose(this, "cmdClose", nullptr, "&Close") {
    Caption("    eNotra Image Viewer");
    BackColor(ui::RGB(254, 255, 227));
    BorderStyle(ui::vbSizableToolWindow);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move(0, 0, kNormal.width, kNormal.height);
    // Both image controls cover the same area as the frame and start hidden, so an empty viewer
    // shows none of them.
    for (ui::Image* i : {&imgMain, &Image1}) i->Move(120, 120, kNormal.areaWidth, kNormal.areaHeight);
    imgMain.Stretch(true);
    imgMain.BorderStyle(1);
    imgMain.Visible(false);
    Image1.Visible(false);
    pBoxFrame.Move(120, 120, kNormal.areaWidth, kNormal.areaHeight);
    pBoxFrame.Visible(false);
    cboImages.Move(120, kNormal.listTop, 4692, 330);
    ui::FontInfo font = cboImages.Font();
    font.Name = "Arial";
    font.Size = 8.25f;
    cboImages.Font(font);
    cboImages.TabIndex(0);
    // The lefts step by 960 for buttons 852 wide, leaving gaps of 108. The last button ends at
    // 3960 + 852 = 4812, which is also the right edge of the list, 120 + 4692.
    const float lefts[] = {120, 1080, 2040, 3000, 3960};
    ui::CommandButton* buttons[] = {&cmdAddImage, &cmdDelImage, &cmdZoomIn, &cmdCopy, &cmdClose};
    for (int i = 0; i < 5; ++i) {
        buttons[i]->Move(lefts[i], kNormal.buttonTop, 852, 340);
        buttons[i]->TabIndex(i + 1);
    }

    cboImages.Click = [this] { cboImages_Click(); };
    cmdAddImage.Click = [this] { cmdAddImage_Click(); };
    cmdDelImage.Click = [this] { cmdDelImage_Click(); };
    cmdZoomIn.Click = [this] { cmdZoomIn_Click(); };
    cmdCopy.Click = [this] { cmdCopy_Click(); };
    cmdClose.Click = [this] { cmdClose_Click(); };
}

// ---- The list ----

void Form3Form::ClearList() {
    cboImages.Clear();
    // The box's own line goes too: it must not name a picture no longer
    // in the list.
    cboImages.Text("");
    // Emptied together with the box, since a list index is used directly as an index into this
    // vector.
    entryPaths_.clear();
}

// Rebuilds the box and entryPaths_ in one pass, so entry n of both comes from the same row. With
// no row set or no rows, the list simply ends up empty.
void Form3Form::FillList() {
    ClearList();
    if (!rstImages) return;
    dao::Recordset& rows = *rstImages;
    if (rows.BOF() && rows.EOF_()) return;
    for (rows.MoveFirst(); !rows.EOF_(); rows.MoveNext()) {
        const std::string stored = images::RowPath(rows);
        cboImages.AddItem(images::ImageDisplayName(stored));
        entryPaths_.push_back(stored);
    }
}

// An index outside the vector, such as the -1 of a box with nothing chosen, gives "", which
// cboImages_Click takes as no entry and then goes by the text.
std::string Form3Form::EntryPath(int index) const {
    return index >= 0 && index < static_cast<int>(entryPaths_.size()) ? entryPaths_[index] : std::string();
}

void Form3Form::Unselect() {
    Quiet([this] {
        cboImages.SelStart(0);
        cboImages.SelLength(0);
    });
}

// Names the row the set stands on, so callers must position it first. A vb::Variant without a
// value comes back when the row cannot be read.
vb::Variant Form3Form::GetImageName() {
    try {
        return vb::Variant(images::ImageDisplayName(images::RowPath(*rstImages)));
    } catch (...) {
        app::PassOver();
        return vb::Variant();
    }
}

// ---- The window ----

void Form3Form::Form_Load() {
    // Restored before the layout is applied: ApplyLayout sets Height and Width itself, so the size
    // comes from the layout whatever was saved.
    Logged("Form3_Load", 1, [this] { RestoreFormGeometry(*this); });
    cboImages.TabStop(true);
    cboImages.TabIndex(0);
    KeyPreview(true);
    bool large = false;
    Logged("Form3_Load", 3, [&large] {
        const std::string stored = vb::Trim(GetSetting("Form3", "gflgZoomIn", "0"));
        // Only the characters of a number pass, so "1" or "1.0" gives the large layout and "0" the
        // normal one. An empty value or "True" raises the mismatch, is logged, and leaves large
        // false.
        if (stored.empty() || stored.find_first_not_of("0123456789.-+") != std::string::npos)
            vb::Raise(vb::err::TypeMismatch);
        large = vb::Val(stored) == 1;
    });
    if (large) {
        gflgZoomIn = true;
        ZoomIn();
        cmdZoomIn.Caption("&Zoom Out");
    } else {
        ZoomOut();
        cmdZoomIn.Caption("&Zoom In");
        gflgZoomIn = false;
    }
    Logged("Form3_Load", 4, [] {
        std::int32_t doc = 0;
        if (!images::ShownRecord(doc)) vb::Raise(vb::err::TypeMismatch);
        glImagesDocNum = doc;
        rstImages = images::OpenImageRows(doc);
    });
    if (!rstImages) return;
    bool has = false;
    Logged("Form3_Load", 5, [&has] {
        dao::Recordset& rows = *rstImages;
        // The comma expression moves to the first row before its ImagePath is read, and the &&
        // keeps both from running on an empty set. A first row without a path counts as nothing to
        // show.
        has = !(rows.BOF() && rows.EOF_()) && (rows.MoveFirst(), vb::HasValue(rows.Value("ImagePath")));
    });
    if (!has) return;
    std::string first;
    Logged("Form3_Load", 6, [this, &first] {
        FillList();
        // FillList has left the rows past the end, so the first must be made current again before
        // its path is read. The stored form stays in first for the box's text, while gsImagePath
        // gets the folder in front of a bare name: "a.jpg" becomes the Images folder plus
        // "/a.jpg".
        rstImages->MoveFirst();
        first = images::RowPath(*rstImages);
        gsImagePath = images::IsBareName(first) ? images::ImagesFolder() + "/" + first : first;
    });
    // When the first picture fails to load, the box's line is cleared but the list stays filled,
    // so another entry can still be chosen.
    if (images::ImageLoad(gsImagePath) == "error") {
        cboImages.Text("");
        return;
    }
    images::PressImageButton(true);
    Logged("Form3_Load", 9, [this, &first] { cboImages.Text(images::ImageDisplayName(first)); });
}

void Form3Form::Form_Activate() {
    Logged("Form3_Activate", 1, [this] {
        Unselect();
        cmdAddImage.SetFocus();
    });
    gsLastFocus = "Form3";
}

void Form3Form::Form_GotFocus() { gsLastFocus = "Form3"; }

void Form3Form::Form_KeyPress(int& KeyAscii) {
    // 27 is Escape. The form gets the key ahead of the focused control because Form_Load turns
    // KeyPreview on.
    if (KeyAscii == 27) Quiet([this] { Unload(); });
}

void Form3Form::Form_Unload(int&) {
    Quiet([this] { SaveFormGeometry(*this); });
    // Written as "1" or "0", the form that Form_Load's number check accepts.
    Quiet([] { SaveSetting("Form3", "gflgZoomIn", gflgZoomIn ? "1" : "0"); });
    // Cleared so that the layout step of the next Form_Load, which loads whatever path is set,
    // does not bring back this record's picture.
    gsImagePath.clear();
    gfImageListRefilled = false;
    Quiet([] { app::DoEventsOnce(); });
    Quiet([] {
        gbFocusReturnPending = true;
        if (mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded()) {
            a->Timer39.Interval(1500);
            a->Timer39.Enabled(true);
        }
    });
    // The main window may be hidden or gone: nothing then takes the focus.
    Quiet([] {
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Picture1.SetFocus();
    });
}

// ---- Choosing, adding, removing ----

void Form3Form::cboImages_Click() {
    Quiet([] { app::DoEventsOnce(); });
    Quiet([this] {
        if (!rstImages) return;
        dao::Recordset& rows = *rstImages;
        // The row behind the chosen entry; a typed name matches a row's
        // whole file name.
        std::string stored = EntryPath(cboImages.ListIndex());
        // The stored path is tried first because display names can repeat. With "/a/x.jpg" and
        // "/b/x.jpg" listed, choosing the second entry finds the second row, while a typed "x.jpg"
        // stops at the first match.
        bool found = !stored.empty() && MoveToPath(rows, stored);
        if (!found && !(rows.BOF() && rows.EOF_()))
            for (rows.MoveFirst(); !rows.EOF_(); rows.MoveNext())
                if (images::SameName(images::ImageDisplayName(images::RowPath(rows)), cboImages.Text())) {
                    stored = images::RowPath(rows);
                    found = true;
                    break;
                }
        Unselect();
        if (!found) return;
        gsImagePath = images::IsBareName(stored) ? images::ImagesFolder() + "/" + stored : stored;
        // A local string is passed, so gsImagePath cannot be changed through the argument.
        std::string copy = gsImagePath;
        images::ImageLoad(copy);
    });
    // Needed again here because the block above can end early, with no row set or on an error,
    // before reaching its own call.
    Unselect();
}

void Form3Form::cmdAddImage_Click() {
    std::string name;
    // Holds the number of the step last started, so the log entry tells where an error arose.
    int line = 1;
    auto onError = [&](const vb::Error& e) {
        app::Box("Error " + std::to_string(e.Number()) + " occurred when trying to add an image.\r\rError: \r" +
                     e.Description(),
                 app::vbInformation);
        LogErr("cmdAddImage_Click", e.Number(), e.Description(), line, "ImageName = " + name);
    };
    // Shows and logs a vb::Error, then lets the following steps run. That is why the results of
    // steps, such as chosen and folder, are declared outside them and start empty.
    auto step = [&](int l, const std::function<void()>& f) {
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            onError(e);
        }
    };
    std::string chosen;
    step(1, [&] {
        const vb::Variant initDir = mainwin::PrefValue("ImageInitDir");
        if (vb::HasValue(initDir)) OpenImage1.initdir(vb::CStr(initDir));
    });
    step(2, [&] {
        giExploreMode = 2;
        chosen = OpenImage1.OpenImage();
    });
    if (chosen.empty()) return;
    std::string folder;
    step(3, [&] {
        gsImagePath = chosen;
        const std::size_t slash = chosen.rfind('/');
        name = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
        // "/pics/x.png" gives "/pics", a bare "x.png" gives "", and "/x.png" needs its own case:
        // cutting at position 0 would give "" instead of the root folder.
        folder = slash == std::string::npos ? std::string() : slash == 0 ? "/" : chosen.substr(0, slash);
    });
    // Remembered before the picture loads, so a folder is kept even when
    // its file then fails.
    step(4, [&] {
        if (vb::HasValue(vb::Variant(folder))) mainwin::StorePref("ImageInitDir", vb::Variant(folder));
    });
    // Loading comes before the row is written, so a file that cannot be shown is not attached.
    if (images::ImageLoad(gsImagePath) == "error") return;
    bool duplicate = false;
    try {
        AddImage();
    } catch (const vb::Error& e) {
        // 3022 is DAO's error for a duplicate key. Duplicates are not looked for beforehand; the
        // refusal of the new row is what reveals them, so AddImage must let this error through
        // unchanged.
        if (e.Number() == 3022) duplicate = true;
        else LogErr("AddImage", e.Number(), e.Description(), 6, "");
    }
    if (duplicate) {
        step(7, [&] {
            cboImages.Text(name);
            app::Box("You already added \r  \"" + name + "\"\r to this record.", app::vbInformation);
            cmdAddImage.Default(true);
        });
        return;
    }
    step(8, [&] {
        cmdDelImage.Enabled(true);
        dao::Recordset& rows = *rstImages;
        if (!(rows.BOF() && rows.EOF_())) {
            rows.MoveLast();
            rows.MoveFirst();
        }
        // The rows are queried again before the list is rebuilt, so that the new row is among
        // those FillList reads.
        rows.Requery();
        FillList();
    });
    step(9, [&] {
        // Must follow FillList, which clears the box's text along with the list.
        cboImages.Text(name);
        Unselect();
        if (!(rstImages->BOF() && rstImages->EOF_())) rstImages->MoveFirst();
        images::PressImageButton(true);
        app::DoEventsOnce();
        gfImageListRefilled = false;
    });
}

// Writes gsImagePath as a new row for the main window's current record. Errors are left to
// cmdAddImage_Click, which tells a duplicate from other failures; an empty path adds nothing and
// raises nothing.
void Form3Form::AddImage() {
    if (gsImagePath.empty()) return;
    if (!rstImages) vb::Raise(vb::err::ObjectVariableNotSet);
    dao::Recordset& rows = *rstImages;
    rows.AddNew();
    try {
        rows.Fields("DocNum") = vb::Variant(CurrentDocNum());
        // Stored by the one rule: a picture of the Images folder by its name.
        rows.Fields("ImagePath") = vb::Variant(images::StoredImagePath(gsImagePath));
        rows.Update();
    } catch (...) {
        // Drops the row begun by AddNew so it does not stay pending. A failure of the cancel
        // itself is swallowed, so the error passed on is still the first one, whose number the
        // caller tests.
        Quiet([&rows] { rows.CancelUpdate(); });
        throw;
    }
    if (!(rows.BOF() && rows.EOF_())) rows.MoveFirst();
}

void Form3Form::cmdDelImage_Click() {
    const int answer = app::Box(app::Lines({"Remove this image ?", "", "The original  image will  NOT  be ",
                                            "deleted. Only the pointer to the ", "image in the eNotra database will  ",
                                            "be removed. "}),
                                app::vbYesNo | app::vbQuestion);
    Quiet([this] { SetFocus(); });
    if (answer != app::vbYes) return;
    Logged("cmdDelImage_Click", 2, [] {
        if (!rstImages) return;
        dao::Recordset& rows = *rstImages;
        // Only the row of the picture shown, by its stored form (or as a
        // row written before kept it); no other row is ever taken for it.
        const std::string stored = images::StoredImagePath(gsImagePath);
        // For a picture in the Images folder this looks for its bare name first and for the full
        // path only if that is not found. When neither matches, nothing is deleted.
        if (MoveToPath(rows, stored) || MoveToPath(rows, gsImagePath)) rows.Delete();
        rows.Requery();
    });
    // Starts true so that, if the rows cannot be examined, the viewer goes to its empty state and
    // does not try to show a first row.
    bool none = true;
    Logged("cmdDelImage_Click", 3, [&none] { none = !rstImages || (rstImages->BOF() && rstImages->EOF_()); });
    if (none) {
        Logged("cmdDelImage_Click", 3, [this] {
            // The removed picture is no longer the one shown: a layout
            // change must not load it again.
            gsImagePath.clear();
            gfImageListRefilled = false;
            ClearList();
            imgMain.Picture(nullptr);
            imgMain.Visible(false);
            cmdDelImage.Enabled(false);
            cmdAddImage.Default(true);
            images::PressImageButton(false);
        });
        return;
    }
    Logged("cmdDelImage_Click", 4, [this] {
        dao::Recordset& rows = *rstImages;
        rows.Requery();
        rows.MoveLast();
        rows.MoveFirst();
        FillList();
        Unselect();
        // GetImageName further down reads the current row, and FillList has just run past the last
        // one, so the move has to stand between them.
        rows.MoveFirst();
        gsImagePath = images::RowPath(rows);
        std::string copy = gsImagePath;
        images::ImageLoad(copy);
        cboImages.Text(vb::CStr(GetImageName()));
        gfImageListRefilled = false;
    });
}

// ---- Layouts, copy, close ----

void Form3Form::cmdZoomIn_Click() {
    Quiet([this] {
        if (gflgZoomIn) {
            // The caption names what the next click will do, so it is always the opposite of the
            // layout just applied.
            ZoomOut();
            cmdZoomIn.Caption("&Zoom In");
            gflgZoomIn = false;
        } else {
            ZoomIn();
            cmdZoomIn.Caption("&Zoom Out");
            gflgZoomIn = true;
        }
    });
}

// Sizes the window and its controls for one layout, then loads the current picture again at the
// new area size. Form_Load uses it too, usually with no path set yet, and then it only arranges
// the window.
void Form3Form::ApplyLayout(bool large) {
    const char* procedure = large ? "ZoomIn" : "ZoomOut";
    if (gfImageListRefilled) {
        // After a refill flagged elsewhere, gsImagePath may name an earlier picture, so it is
        // taken from the current row. The flag is dropped even if that read raises a vb::Error, so
        // it is not tried again at the next change.
        Logged(procedure, 1, [] { gsImagePath = images::RowPath(*rstImages); });
        gfImageListRefilled = false;
    }
    // Hidden while the sizes change. Nothing in this method shows it again, so with an empty path
    // it stays hidden.
    imgMain.Visible(false);
    gflgZoomIn = large;
    const Layout& l = large ? kLarge : kNormal;
    Logged(procedure, 3, [this, &l] {
        Height(l.height);
        Width(l.width);
        for (ui::Control* c : std::initializer_list<ui::Control*>{&pBoxFrame, &Image1, &imgMain}) {
            c->Height(l.areaHeight);
            c->Width(l.areaWidth);
        }
        // Only Top changes; the buttons keep their widths and lefts, and the list its width, in
        // both layouts.
        for (ui::CommandButton* b : {&cmdAddImage, &cmdDelImage, &cmdZoomIn, &cmdCopy, &cmdClose}) b->Top(l.buttonTop);
        cboImages.Top(l.listTop);
    });
    Quiet([] { app::DoEventsOnce(); });
    if (gsImagePath.empty()) return;
    std::string copy = gsImagePath;
    images::ImageLoad(copy);
}

void Form3Form::ZoomIn() { ApplyLayout(true); }
void Form3Form::ZoomOut() { ApplyLayout(false); }

void Form3Form::cmdCopy_Click() {
    Quiet([this] {
        ui::PicturePtr shown = imgMain.Picture();
        // Checked before the clipboard is cleared, so with no picture shown its earlier contents
        // remain.
        if (!shown) return;
        ui::Clipboard().Clear();
        // The picture itself, not the reduced copy the frame shows.
        ui::PicturePtr whole = shown;
        Quiet([&whole, &shown] {
            // If the picture has no path or its file can no longer be loaded, whole falls back to
            // the picture on screen, so something is still copied.
            if (!shown->Path().empty()) whole = ui::LoadPicture(shown->Path());
        });
        ui::Clipboard().SetData(whole ? whole : shown, ui::vbCFBitmap);
    });
    Quiet([] { images::EnableToolbarButton(9, false); });
}

void Form3Form::cmdClose_Click() {
    // Set only by the Close button: Escape unloads the form directly, without this flag or
    // Timer21.
    gbImageViewerClosed = true;
    Quiet([] {
        if (mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded()) {
            a->Timer21.Interval(3000);
            a->Timer21.Enabled(true);
        }
    });
    // Comes last because it runs Form_Unload, which saves the layout and clears the shared path.
    Quiet([this] { Unload(); });
}
