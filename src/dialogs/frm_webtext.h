// The page-text viewer of the developer diagnostics: the text that the
// active child holds for its record, shown read as it is, beside the page.
#pragma once

#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"

class frmWebTextForm : public ui::Form {
public:
    frmWebTextForm();
    rtf::RichTextBox RichTextBox1;
};

extern ui::FormRef<frmWebTextForm> frmWebText;
