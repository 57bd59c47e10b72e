// The clipboard, drag and drop, pictures, common dialogs and the printer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/basic_controls.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/picture.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "support/harness/harness.h"

namespace {

using harness::RaisedError;

// Checks how data gets in and out of the program: by drag and drop, the clipboard, picture files,
// common dialogs and the printer. The form's drop pad runs in manual mode: its OLEDragOver handler
// sets the effect on offer, and OLEDragDrop then logs the first format it finds in the data.
// Dialogs and printers are played by the harness, so a test has to queue an answer before it opens
// a dialog. Clipboard() and Printer() are reached through functions and belong to no form.
struct DropForm : ui::Form {
    ui::PictureBox rtbDropPad{this, "rtbDropPad"};
    ui::TextBox txtTitle{this, "txtTitle"};
    ui::CommonDialog CommonDialog1{this, "CommonDialog1"};
    std::vector<std::string> log;
    // Any value but 0 makes the pad turn drops down. It is tested last in OLEDragOver, so it
    // overrides the copy effect set for text.
    int refuse = 0;
    DropForm() : Form("frmDrop") {
        rtbDropPad.OLEDropMode(ui::vbOLEDropManual);
        rtbDropPad.OLEDragOver = [this](ui::DataObject& Data, int& Effect, int, int, float, float, int State) {
            log.push_back("Over " + std::to_string(State));
            // Copy is offered for text; other data keeps the source's proposal.
            if (Data.GetFormat(ui::vbCFText) || Data.GetFormat(ui::vbCFRTF)) Effect = ui::vbDropEffectCopy;
            if (refuse) Effect = ui::vbDropEffectNone;
        };
        rtbDropPad.OLEDragDrop = [this](ui::DataObject& Data, int& Effect, int, int, float, float) {
            std::string what;
            // The order decides when data answers to several formats: the first match wins and the
            // loop stops, so files and rich forms come before plain text.
            for (int fmt : {ui::vbCFFiles, ui::vbCFRTF, ui::vbCFHTML, ui::vbCFURL, ui::vbCFText, ui::vbCFDIB})
                if (Data.GetFormat(fmt)) {
                    what = fmt == ui::vbCFFiles  ? "files " + Data.Files().front()
                           : fmt == ui::vbCFDIB ? "bitmap " + std::to_string(Data.GetPicture()->WidthPx())
                                                 : "text " + Data.GetText(fmt);
                    break;
                }
            log.push_back("Drop " + what);
        };
    }
};

class DataTransferTest : public harness::ProgramTest {};

TEST_F(DataTransferTest, ADropOfEachFormatReachesTheHandlerWithItsData) {
    DropForm f;
    f.Show();
    struct Case {
        int format;
        std::string data;
        std::string expect;
    } cases[] = {
        {ui::vbCFText, "plain", "Drop text plain"},
        {ui::vbCFRTF, "{\\rtf1 x}", "Drop text {\\rtf1 x}"},
        {ui::vbCFHTML, "<b>x</b>", "Drop text <b>x</b>"},
        {ui::vbCFURL, "http://example.com/", "Drop text http://example.com/"},
    };
    for (const auto& c : cases) {
        f.log.clear();
        EXPECT_EQ(DropText(f.rtbDropPad, c.data, c.format), ui::vbDropEffectCopy);
        // The drag first enters (state 0), then moves over the pad (state 2), and only then drops.
        EXPECT_EQ(f.log, (std::vector<std::string>{"Over 0", "Over 2", c.expect}));
    }
    f.log.clear();
    // Two files are dropped, but the handler names only the front one.
    DropFiles(f.rtbDropPad, {"/home/u/a.pdf", "/home/u/b.doc"});
    EXPECT_EQ(f.log.back(), "Drop files /home/u/a.pdf");
    ui::DataObject bitmap;
    bitmap.SetPicture(ui::MakePicture(40, 30));
    Drop(f.rtbDropPad, bitmap);
    EXPECT_EQ(f.log.back(), "Drop bitmap 40");  // a bitmap answers for the DIB form too
}

TEST_F(DataTransferTest, AskingForAnAbsentFormatRaises461) {
    ui::DataObject d;
    d.SetText("x");
    EXPECT_TRUE(d.GetFormat(ui::vbCFText));
    EXPECT_FALSE(d.GetFormat(ui::vbCFRTF));
    // GetFormat is the way to ask first: reading a format the object does not hold raises an error
    // and gives no empty value.
    EXPECT_EQ(RaisedError([&] { (void)d.GetData(ui::vbCFRTF); }), 461);
    EXPECT_EQ(RaisedError([&] { (void)d.GetPicture(); }), 461);
    EXPECT_EQ(vb::CStr(d.GetData(ui::vbCFText)), "x");
}

TEST_F(DataTransferTest, ARefusedDropReportsNoEffectAndOtherControlsIgnoreDrops) {
    DropForm f;
    f.Show();
    f.refuse = 1;
    EXPECT_EQ(DropText(f.rtbDropPad, "x"), ui::vbDropEffectNone);
    // txtTitle has no drop mode: nothing happens.
    EXPECT_EQ(DropText(f.txtTitle, "x"), ui::vbDropEffectNone);
    EXPECT_EQ(f.txtTitle.Text(), "");
}

TEST_F(DataTransferTest, AutomaticDropInsertsAtTheCaretAndAutomaticDragOffersTheSelection) {
    DropForm f;
    f.Show();
    f.txtTitle.Text("Hello world");
    f.txtTitle.OLEDropMode(ui::vbOLEDropAutomatic);
    // Caret behind the 5 letters of "Hello", so the dropped comma lands before the space.
    f.txtTitle.SelStart(5);
    EXPECT_EQ(DropText(f.txtTitle, ","), ui::vbDropEffectCopy);
    EXPECT_EQ(f.txtTitle.Text(), "Hello, world");
    f.txtTitle.OLEDragMode(ui::vbOLEDragAutomatic);
    // In "Hello, world" the w is character 7, counted from 0, so 7 and 5 select "world".
    f.txtTitle.SelStart(7);
    f.txtTitle.SelLength(5);
    // Starts at a value that is not the copy effect, so the last check passes only if OLEStartDrag
    // has run.
    int allowed = -1;
    f.txtTitle.OLEStartDrag = [&](ui::DataObject&, int& AllowedEffects) {
        AllowedEffects = ui::vbDropEffectCopy;
        allowed = AllowedEffects;
    };
    ui::DataObject out;
    // Fills out with the selected text and returns the effect the start handler allowed.
    EXPECT_EQ(f.txtTitle.UserStartDrag(out), ui::vbDropEffectCopy);
    EXPECT_EQ(out.GetText(), "world");
    EXPECT_EQ(allowed, ui::vbDropEffectCopy);
}

TEST_F(DataTransferTest, ClipboardKeepsEachFormatUntilClearedAndAPictureIsNoText) {
    auto& cb = ui::Clipboard();
    // Clears what earlier code may have left, so the formats found below come from this test.
    cb.Clear();
    cb.SetText("plain");
    // Adds the rich form beside the plain one; setting one format does not drop the other.
    cb.SetText("{\\rtf1 rich}", ui::vbCFRTF);
    EXPECT_TRUE(cb.GetFormat(ui::vbCFText));
    EXPECT_TRUE(cb.GetFormat(ui::vbCFRTF));
    EXPECT_EQ(cb.GetText(), "plain");
    EXPECT_EQ(cb.GetText(ui::vbCFRTF), "{\\rtf1 rich}");
    cb.Clear();
    cb.SetData(ui::MakePicture(10, 10));
    EXPECT_FALSE(cb.GetFormat(ui::vbCFText));
    EXPECT_FALSE(cb.GetFormat(ui::vbCFRTF));
    EXPECT_EQ(cb.GetText(), "");
    EXPECT_EQ(cb.GetData()->WidthPx(), 10);
}

// A 24-bit BMP of the given size (pixels left black).
std::string Bmp(int w, int h) {
    // A BMP pads each row to a multiple of 4 bytes. At 3 bytes a pixel, 12 pixels make 36 and need
    // no padding; 5 pixels make 15, rounded up to 16.
    int row = (w * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header. A 12 by 14 picture gives 54 + 36
    // * 14 = 558 bytes.
    int size = 54 + row * h;
    std::string b(static_cast<std::size_t>(size), '\0');
    // Writes the value lowest byte first, as the format wants, whatever the byte order of the
    // machine.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // This field and the next are 16 bits wide; writing the low byte is enough, as the string was
    // filled with zeros.
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    return b;
}

TEST_F(DataTransferTest, LoadPictureReadsTheSizeAndTellsItsFailuresApart) {
    auto path = S().WriteFile(S().ProgramDir() / "greenled.bmp", Bmp(12, 14));
    auto pic = ui::LoadPicture(path.string());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->WidthPx(), 12);
    EXPECT_EQ(pic->HeightPx(), 14);
    // 15 twips to the pixel: 12 * 15 = 180.
    EXPECT_FLOAT_EQ(pic->WidthTwips(), 180);
    EXPECT_NE(pic->Handle(), 0);
    // A size passed by the caller wins over the file's own 12 by 14.
    EXPECT_EQ(ui::LoadPicture(path.string(), 16, 16)->WidthPx(), 16);
    EXPECT_EQ(ui::LoadPicture(""), nullptr);
    auto bad = S().WriteFile(S().ProgramDir() / "broken.gif", "not a picture");
    // Three failures, three numbers: 481 for a file that holds no picture, 53 for a missing file
    // in a folder that exists, and 76 when the folder itself is missing.
    EXPECT_EQ(RaisedError([&] { ui::LoadPicture(bad.string()); }), 481);
    EXPECT_EQ(RaisedError([&] { ui::LoadPicture((S().ProgramDir() / "none.gif").string()); }), 53);
    EXPECT_EQ(RaisedError([&] { ui::LoadPicture((S().ProgramDir() / "nofolder" / "x.gif").string()); }), 76);
}

TEST_F(DataTransferTest, ImageWithoutStretchTakesThePicturesSize) {
    DropForm f;
    ui::Image img(&f, "Image1");
    img.Picture(ui::MakePicture(20, 10));
    // 20 and 10 pixels at 15 twips each make 300 and 150.
    EXPECT_FLOAT_EQ(img.Width(), 300);
    EXPECT_FLOAT_EQ(img.Height(), 150);
    img.Stretch(true);
    img.Width(1000);
    // With Stretch on, the control keeps its own width; without it, 5 pixels would have made it
    // 75.
    img.Picture(ui::MakePicture(5, 5));
    EXPECT_FLOAT_EQ(img.Width(), 1000);
}

TEST_F(DataTransferTest, CommonDialogCancelRaises32755OnlyWithCancelError) {
    DropForm f;
    auto& cd = f.CommonDialog1;
    cd.DefaultExt = ".txt";
    cd.Filter = "Text Files(*.txt)|*.txt";
    cd.DialogTitle = "Save As";
    cd.FileName = "keep";
    // Queues the answer before the dialog opens; nullopt stands for Cancel.
    AnswerFileDialog(std::nullopt);
    cd.ShowSave();  // CancelError off: returns, nothing changed
    EXPECT_EQ(cd.FileName, "keep");
    cd.CancelError = true;
    AnswerFileDialog(std::nullopt);
    EXPECT_EQ(RaisedError([&] { cd.ShowSave(); }), 32755);
    AnswerFileDialog("/home/u/notes");
    cd.ShowSave();
    EXPECT_EQ(cd.FileName, "/home/u/notes.txt");  // the default extension added
    EXPECT_EQ(cd.FileTitle, "notes.txt");
    // The harness keeps a record of each dialog shown; the last one belongs to the ShowSave just
    // above.
    auto rec = Services().Records().back();
    EXPECT_EQ(rec.kind, "ShowSave");
    EXPECT_EQ(rec.title, "Save As");
    Services().AnswerColorDialog(std::nullopt);
    EXPECT_EQ(RaisedError([&] { cd.ShowColor(); }), 32755);
    Services().AnswerFontDialog(ui::FontInfo{"Arial", 12, true});
    cd.ShowFont();
    EXPECT_EQ(cd.FontName, "Arial");
    EXPECT_TRUE(cd.FontBold);
}

TEST_F(DataTransferTest, FolderPickerGivesEmptyOnCancel) {
    // Answers are used in the order they were queued: the first call below meets the cancel, the
    // second gets the path.
    Services().AnswerFolderDialog(std::nullopt);
    Services().AnswerFolderDialog("/home/u/Data");
    EXPECT_EQ(ui::BrowseForFolder("Select a Folder"), "");
    EXPECT_EQ(ui::BrowseForFolder("Select a Folder"), "/home/u/Data");
}

TEST_F(DataTransferTest, PrinterCollectsPagesAndRaises482WithoutAPrinter) {
    auto& p = ui::Printer();
    // Set before Print, because a printed item keeps the font in force when it was printed.
    p.Font.Bold = true;
    p.Print("Title");
    p.NewPage();
    p.PrintRichText("{\\rtf1 body}");
    p.EndDoc();
    // The job is complete once EndDoc has run. NewPage split it, so the title is on page 0 and the
    // rich text on page 1. The ASSERTs guard the indexing that follows.
    ASSERT_EQ(Services().PrintJobs().size(), 1u);
    const auto& job = Services().PrintJobs()[0];
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[0].items[0].text, "Title");
    EXPECT_TRUE(job.pages[0].items[0].font.Bold);
    EXPECT_EQ(job.pages[1].items[0].kind, ui::PrintItem::RichText);
    // Taking the printers away also affects the Printer object already held in p: its next Print
    // fails.
    Services().SetPrinters({});
    EXPECT_TRUE(ui::Printers().empty());
    EXPECT_EQ(RaisedError([&] { p.Print("x"); }), 482);
}

}  // namespace
