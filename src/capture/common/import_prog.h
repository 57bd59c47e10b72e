// The import progress window: one per web page capture. It shows the
// percentage bar, the stage of the capture, the resource in work, a short
// verdict on the file in work and the number of files saved, with Cancel and
// Skip this link. It does no capture work itself: the capture routines write
// into its controls and poll the flags its buttons set (gbCancelImport,
// gbSalvageImport, gbSkipLink).
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace capture {

class frmImportProgForm : public ui::Form {
public:
    frmImportProgForm();

    ui::PictureBox Picture1;   // the percentage bar
    ui::TextBox Label1;        // the stage the capture is in
    ui::TextBox txtImage;      // the resource being fetched, parsed or rewritten
    ui::Label lblAnalyzing;    // a short word on the file in work
    ui::Label Label2;
    ui::Label lblFilesSaved;   // files saved so far
    ui::CommandButton cmdSkipPage;
    ui::CommandButton cmdCancelImport;

    // Paints the bar at `percent` (0 to 100).
    void CustProgBar(double percent);

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    void cmdCancelImport_Click();
    void cmdSkipPage_Click();

    // The capture is over and the window only shows its full bar until it
    // closes: its buttons have nothing left to stop.
    bool mbDone = false;
};

extern ui::FormRef<frmImportProgForm> frmImportProg;

// The capture stops at its next check, and its command then removes the
// record it made with that record's folder (Cancel answered Yes).
void StopImportLettingItsRecordGo();

// Paints a percentage bar on a picture box: the figure centred, the bar
// filled from the left in the box's ForeColor with the covered part of the
// figure shown inverted. The progress displays of the capture all paint
// through this.
void PaintProgBar(ui::PictureBox& box, double percent);

// The window shown for a page capture (a last capture's full bar still in
// sight gives way to it) or kept when it is up, its stage line saying
// `stage`: a capture shows its progress and its Cancel from its first step,
// the page's load included.
void ShowImportProgress(const std::string& stage);

// How many times the window was loaded: a close asked for later closes
// only the showing it was asked for, never the next capture's.
int ProgressShowings();

// The window's box names `text` as the resource in work. A capture names
// thousands of files a second, far more than the window can draw: the box
// takes a new name at most once a frame, and a name that came meanwhile is
// shown when its frame is up (unless the box was given another text since).
void ShowResourceName(frmImportProgForm& f, const std::string& text);
// The window's stage line (Label1) says `text`, by the same rule: a run of
// many small pages (Save Page Links) changes its stage several times a page.
// Headlines (a page's "Saving link n of m") take the rule among themselves
// and outrank the other texts: the first of a frame shows at once, the
// newest of the rest when the frame is up, the last text after it a frame
// later.
void ShowStage(frmImportProgForm& f, const std::string& text, bool headline = false);
// The count of files saved and the verdict label's "Analyzing..." (shown
// while a file is parsed, emptied after it), by the same rule: a run of
// small pages changes each several times a page.
void ShowFilesSaved(frmImportProgForm& f, std::int32_t count);
void ShowAnalyzing(frmImportProgForm& f, bool on);

// Sets the window's verdict label for `ms` and empties it again, without
// holding up the program: the label clears itself when the time is up.
void FlashVerdict(const std::string& word, int ms);

}  // namespace capture
