/*
 * Keeps one shared recordset, rstImages, on the image rows of a record and matches the toolbar and
 * the viewer to it. UpdateImages reads the shown number, reopens the rows and sets the button;
 * with the viewer loaded it goes on to PopCbo_ShowImage, which fills the list and hands the first
 * row's path to ImageLoad, where FitPicture gives the size. SetImageButtonState stops after the
 * rows and the button. The steps move the same recordset's position, so each goes to the row it
 * needs first.
 */
#include "images/image_list.h"

#include <cmath>
#include <functional>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/text.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "images/form3.h"
#include "images/image_state.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace images {

namespace {

// Null while the main window is not loaded; the button routines then do nothing.
ui::Toolbar* Bar() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    return f ? &f->Toolbar1 : nullptr;
}

// The first row's ImagePath holds a picture (neither empty nor one blank).
bool FirstRowHasImage(dao::Recordset& rows) {
    // BOF and EOF together mean no rows, and there is no first row to move to. Otherwise the
    // recordset is left on its first row.
    if (rows.BOF() && rows.EOF_()) return false;
    rows.MoveFirst();
    return vb::HasValue(rows.Value("ImagePath"));
}

void DefaultPointer() { ui::Screen().MousePointer(0); }

}  // namespace

void PressImageButton(bool pressed) {
    if (ui::Toolbar* t = Bar()) t->Buttons(vb::Variant(13)).Value(pressed ? 1 : 0);
}

void EnableToolbarButton(int index, bool on) {
    if (ui::Toolbar* t = Bar()) t->Buttons(vb::Variant(index)).Enabled(on);
}

void EnableRecordButtons(bool on) {
    for (int i = 1; i <= 6; ++i) EnableToolbarButton(i, on);
}

FitSize FitPicture(float h, float w, float H, float W, bool zoomedIn) {
    FitSize s{h, w};
    if (h >= H || w >= W) {
        // The picture is reduced in the same 1 % steps the viewer always
        // took, counted here at once instead of shown step by step.
        do {
            // Both sides are divided alike, so the proportions stay. In a frame 3000 high and 4000
            // wide, a picture 3100 by 2000 takes four steps, to about 2979 by 1922.
            s.height /= 1.01f;
            s.width /= 1.01f;
        } while (s.height > H || s.width > W);
        return s;
    }
    if (!zoomedIn) return s;
    static const struct {
        double share, factor;
    } table[] = {{0.25, 4}, {0.5, 2}, {0.75, 1.33}, {0.85, 1.18}, {0.9, 1.11}, {0.95, 1.05}, {0.99, 1.01}};
    // The shares rise, so the first match is the largest enlargement for that height. In a frame
    // 3000 high, a height of 1000 is over 750 but within 1500, so both sides are doubled.
    for (const auto& row : table)
        if (h <= static_cast<float>(H * row.share)) {
            s.height = static_cast<float>(h * row.factor);
            s.width = static_cast<float>(w * row.factor);
            return s;
        }
    // A height above 99 % of the frame's stays as it is.
    return s;
}

// Makes at most two attempts: when the file is missing, `path` is replaced by a copy found in the
// Images folder and the loop runs once more.
std::string ImageLoad(std::string& path) {
    Form3Form* v = Form3.IfLoaded();
    if (!v) return "";
    bool retried = false;
    int line = 1;
    // Hidden before loading and shown again only after success, so a failed load does not leave
    // the previous picture standing under the new name.
    v->imgMain.Visible(false);
    for (;;) {
        try {
            line = 2;
            // A bare name is a copy in the Images folder, never a file of
            // whatever folder the program runs in.
            const std::string file = ImageFilePath(path);
            // The frame is measured in twips but the decoder is given pixels, rounded up: at 15
            // twips a pixel, 4000 twips become 267 pixels.
            const float tppX = ui::Screen().TwipsPerPixelX(), tppY = ui::Screen().TwipsPerPixelY();
            const float H = v->pBoxFrame.Height(), W = v->pBoxFrame.Width();
            // Decoded no larger than the frame it is shown in (a picture
            // that is enlarged when zoomed in is smaller than the frame).
            ui::PicturePtr pic = ui::LoadPictureToFit(file, static_cast<int>(std::ceil(W / tppX)),
                                                      static_cast<int>(std::ceil(H / tppY)));
            v->Image1.Picture(pic);
            line = 3;
            // A null picture counts as 0 by 0.
            const float h = pic ? pic->HeightTwips() : 0, w = pic ? pic->WidthTwips() : 0;
            const FitSize shown = FitPicture(h, w, H, W, gflgZoomIn);
            v->imgMain.Picture(pic);
            v->imgMain.Height(shown.height);
            v->imgMain.Width(shown.width);
            v->imgMain.Visible(true);
            if (!(h >= H || w >= W)) DefaultPointer();
            return "";
        } catch (const vb::Error& e) {
            DefaultPointer();
            const int n = e.Number();
            // 481 is Visual Basic's "Invalid picture" error; the path only decides which message
            // is shown.
            if (n == 481) {
                if (path.find(".png") != std::string::npos)
                    app::Box(app::Lines({"PNG  images are not currently ", "supported by eNotra. However, ",
                                         "this is under development and ", "should be available soon. "}),
                             app::vbInformation, "      Unsupported Image Format");
                else
                    app::Box(app::Lines({"This may not be a valid image,  ", "it may be corrupt,  or it may ",
                                         "not be an image format that is ", "currently recognized by enotra. "}),
                             app::vbInformation);
                return "error";
            }
            if (n == vb::err::OutOfMemory) {
                app::Box(app::Lines({"This image is too large to be ", "shown: it holds more pixels than ",
                                     "eNotra can decode at once. "}),
                         app::vbInformation);
                return "error";
            }
            if (n == vb::err::FileNotFound || n == vb::err::PathNotFound) {
                // The replacement has been tried too, so the search is not repeated and no message
                // appears.
                if (retried) return "";
                retried = true;
                const std::string name = ImageDisplayName(path);
                const std::string byList = ImagesFolder() + "/" + v->cboImages.Text();
                const std::string byName = ImagesFolder() + "/" + name;
                // With an empty text, byList would name the Images folder itself instead of a
                // picture in it. The list's text is tried before the file name taken from `path`.
                if (!v->cboImages.Text().empty() && FileExist(byList)) {
                    path = byList;
                    continue;
                }
                if (FileExist(byName)) {
                    path = byName;
                    continue;
                }
                app::Box("\"" + path + "\"\r was not found.\rIt may have been deleted.", app::vbInformation);
                return "error";
            }
            // The logged number tells loading (2) from fitting and showing (3).
            LogErr("ImageLoad", n, e.Description(), line, "");
            return "";
        }
    }
}

void PopCbo_ShowImage() {
    Form3Form* v = Form3.IfLoaded();
    if (!v || !rstImages) return;
    dao::Recordset& rows = *rstImages;
    // Each step catches its own error, so a list that fails to fill does not keep the first
    // picture from being shown.
    auto step = [](int line, const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            LogErr("PopCbo_ShowImage", e.Number(), e.Description(), line, "");
        }
    };
    step(1, [&] {
        if (!(rows.BOF() && rows.EOF_())) {
            rows.MoveLast();
            rows.MoveFirst();
        }
        rows.Requery();
    });
    step(2, [&] { v->FillList(); });
    std::string first;
    step(4, [&] {
        rows.MoveFirst();
        first = RowPath(rows);
        gsImagePath = IsBareName(first) ? ImagesFolder() + "/" + first : first;
    });
    step(5, [&] {
        // ImageLoad may rewrite its argument; the copy keeps gsImagePath at the path taken from
        // the row.
        std::string copy = gsImagePath;
        ImageLoad(copy);
    });
    step(6, [&] {
        v->cboImages.Text(ImageDisplayName(first));
        v->Unselect();
    });
}

void UpdateImages() {
    // Each step on its own: a failure is logged and the next step runs,
    // except when the database objects are gone (91, 3420).
    bool ended = false;
    auto step = [&ended](int line, const std::function<void()>& f) {
        if (ended) return;
        try {
            f();
        } catch (const vb::Error& e) {
            if (giDebug != 0)
                app::Box(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line),
                         app::vbCritical, "UpdateImages");
            LogErr("UpdateImages", e.Number(), e.Description(), line, "");
            if (e.Number() == vb::err::ObjectVariableNotSet || e.Number() == 3420) ended = true;
        }
    };
    step(1, [] {
        std::int32_t doc = 0;
        // When the box shows no valid number, glImagesDocNum keeps its earlier value and the rows
        // of that record are opened.
        if (ShownRecord(doc)) glImagesDocNum = doc;
    });
    step(2, [] { rstImages = OpenImageRows(glImagesDocNum); });
    // Stays false if the check below fails, and an open viewer is then emptied.
    bool has = false;
    step(3, [&has] {
        has = rstImages && FirstRowHasImage(*rstImages);
        PressImageButton(has);
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) f->Toolbar1.Refresh();
    });
    if (ended || !Form3.IfLoaded()) return;
    if (has) {
        step(5, [] { rstImages->Requery(); });
        // DoEventsOnce lets waiting clicks through; with the record buttons off, they cannot start
        // another record move in the middle of this refill.
        step(5, [] { EnableRecordButtons(false); });
        step(5, [] { app::DoEventsOnce(); });
        gfImageListRefilled = true;
        step(5, [] { PopCbo_ShowImage(); });
        step(5, [] {
            // Asked for again, since the viewer may have been closed while events ran.
            if (Form3Form* v = Form3.IfLoaded()) v->cmdDelImage.Enabled(true);
        });
        // Whatever state they had: the refill is over.
        step(5, [] { EnableRecordButtons(true); });
    } else {
        Form3Form* v = Form3.IfLoaded();
        step(6, [v] { v->imgMain.Visible(false); });
        step(6, [v] { v->ClearList(); });
        step(6, [v] { v->cmdDelImage.Enabled(false); });
        step(6, [v] { v->cmdAddImage.Default(true); });
    }
}

// Leaves glImagesDocNum and the viewer alone. If opening the rows fails, rstImages and the button
// both stay as they were.
void SetImageButtonState(std::int32_t docNum) {
    try {
        dao::RecordsetPtr rows = OpenImageRows(docNum);
        rstImages = rows;
        PressImageButton(FirstRowHasImage(*rows));
    } catch (...) {
        app::PassOver();
    }
}

}  // namespace images
