// File > Print: the record shown in the active child window. A page shown
// in the browser goes whole, as the browser lays it out, or as the record's
// stored text; a text record goes through the print dialog, the selection
// alone or the whole text page by page under two header lines.
#pragma once

namespace rtf {
class RichTextBox;
}

namespace mail {

// The menu item: nothing while the import wizard is open or a capture runs.
// (Form1's and the child's items run it through the main window's link, so
// what answers that link answers them.)
void mnuFilePrint_Click();
// The toolbar's print button and the menu item's work.
void PrintDocument();
// The control's whole text on the chosen printer inside the margins
// (twips), page by page, the header lines on the first page; ends the job.
void PrintRTF(rtf::RichTextBox& control, long left, float top, float right, float bottom);

}  // namespace mail
