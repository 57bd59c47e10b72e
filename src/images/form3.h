// The image viewer: the pictures of the current record, one shown at a
// time in a normal or a large layout, with Add, Remove, Zoom, Copy and
// Close. It keeps no rows of its own: it works on the record's image rows
// (rstImages), which record moves and attaches refill while it is open.
#pragma once

#include <string>
#include <vector>

#include "images/open_image.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

class Form3Form : public ui::Form {
public:
    Form3Form();

    ui::Image imgMain;     // the picture the user sees, stretched to its size
    ui::Image Image1;      // hidden: takes the picture's natural size
    ui::PictureBox pBoxFrame;  // hidden: the box a picture is fitted into
    images::OpenImageControl OpenImage1;
    ui::ComboBox cboImages;
    ui::CommandButton cmdAddImage, cmdDelImage, cmdZoomIn, cmdCopy, cmdClose;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_GotFocus() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;

    void cboImages_Click();
    void cmdAddImage_Click();
    void cmdDelImage_Click();
    void cmdZoomIn_Click();
    void cmdCopy_Click();
    void cmdClose_Click();
    void ZoomIn();
    void ZoomOut();
    void AddImage();
    vb::Variant GetImageName();

    // The list filled from every image row, from the first: each entry's
    // name, and the row's ImagePath kept behind it.
    void FillList();
    void ClearList();
    // The stored ImagePath behind a list entry ("" for none).
    std::string EntryPath(int index) const;
    // The list's text shown with nothing of it selected.
    void Unselect();

private:
    void ApplyLayout(bool large);
    std::vector<std::string> entryPaths_;
};

extern ui::FormRef<Form3Form> Form3;
