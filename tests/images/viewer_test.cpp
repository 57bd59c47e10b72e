// The image viewer in the running program: opened from the toolbar's image
// button, the record's pictures listed and shown fitted to the frame, Add,
// Remove, the two layouts and their setting, Copy; record moves refill it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/settings.h"
#include "db/dblife.h"
#include "fixture.h"
#include "platform/ui/loop.h"
#include "images/form3.h"
#include "images/image_list.h"
#include "images/image_state.h"
#include "mainwin/common.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace imagestest {
namespace {

class ViewerTest : public ImagesTest {
protected:
    // Attaches a picture from disk to the record shown.
    void Attach(const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        AnswerMsgBox(ui::vbYes, "Add  " + name + "  to the current record ?");
        AnswerMsgBox(ui::vbNo, "To  view  this  image");
        ImageAttach().AddDiskImage(path);
        // The tutorial answered once stays off.
        Services().Reset();
    }
    Form3Form& Open() {
        F().Toolbar1.UserClickButton(13);
        Settle();
        Form3Form* v = Form3.IfLoaded();
        if (!v) throw std::runtime_error("the image viewer did not open");
        return *v;
    }
    std::vector<std::string> Listed(Form3Form& v) {
        std::vector<std::string> out;
        for (int i = 0; i < v.cboImages.ListCount(); ++i) out.push_back(v.cboImages.List(i));
        return out;
    }
};

TEST_F(ViewerTest, ShowsTheRecordsPicturesFittedToTheFrame) {
    Start();
    EXPECT_TRUE(F().Toolbar1.Buttons(vb::Variant(13)).Enabled());
    EXPECT_TRUE(F().mnuToolsAddImage.Enabled());
    const std::int32_t doc = CurrentRecord();
    const std::string big = Picture("zebra.png", 1200, 600);
    const std::string small = Picture("ant.png", 40, 30);
    Attach(big);
    Attach(small);

    Form3Form& v = Open();
    EXPECT_EQ(v.Caption(), "    eNotra Image Viewer");
    // Listed by the stored paths' order, the first shown by name.
    EXPECT_EQ(Listed(v), (std::vector<std::string>{"ant.png", "zebra.png"}));
    EXPECT_EQ(v.cboImages.Text(), "ant.png");
    ASSERT_TRUE(v.imgMain.Visible());
    ASSERT_TRUE(v.imgMain.Picture());
    EXPECT_EQ(v.imgMain.Picture()->Path(), small);
    // A small picture at its natural size.
    const float tpp = ui::Screen().TwipsPerPixelX();
    EXPECT_FLOAT_EQ(v.imgMain.Width(), 40 * tpp);

    // The large one, chosen from the list, within the frame, proportions kept.
    v.cboImages.ListIndex(1);
    v.cboImages_Click();
    EXPECT_EQ(v.imgMain.Picture()->Path(), big);
    EXPECT_LE(v.imgMain.Width(), v.pBoxFrame.Width());
    EXPECT_LE(v.imgMain.Height(), v.pBoxFrame.Height());
    EXPECT_GT(v.imgMain.Width(), v.pBoxFrame.Width() * 0.97f);
    EXPECT_NEAR(v.imgMain.Width() / v.imgMain.Height(), 2.0f, 0.01f);
    // Decoded no larger than the frame shows it.
    ASSERT_TRUE(v.imgMain.Picture()->Pixels());
    EXPECT_LE(v.imgMain.Picture()->Pixels()->width * tpp, v.pBoxFrame.Width() + tpp);
    EXPECT_EQ(Rows(doc).size(), 2u);
}

TEST_F(ViewerTest, AddAndRemoveTouchOnlyTheirRows) {
    Start();
    const std::int32_t doc = CurrentRecord();
    const std::string first = Picture("b.png");
    Attach(first);
    Form3Form& v = Open();

    // Add: the picked file joins the record; its folder is remembered.
    const std::string picked = Picture("a.png", 30, 30, (Home() / "more").string());
    AnswerFileDialog(picked);
    v.cmdAddImage_Click();
    EXPECT_EQ(Rows(doc), (std::vector<std::string>{first, picked}));
    EXPECT_EQ(vb::CStr(mainwin::PrefValue("ImageInitDir")), (Home() / "more").string());
    ASSERT_FALSE(Dialogs().empty());
    const auto dialog = Dialogs().back();
    EXPECT_EQ(dialog.title, "          Add an Image to Your Indexed Images Collection");
    EXPECT_EQ(dialog.filter, "Image files |*.bmp;*.gif;*.jpg;*.dib;*.png;*.ico");
    EXPECT_NE(dialog.band.find("to add it to your indexed image collection."), std::string::npos);
    EXPECT_EQ(Listed(v).size(), 2u);

    // The same file again: told, nothing added.
    AnswerFileDialog(picked);
    AnswerMsgBox(ui::vbOK, "You already added ");
    v.cmdAddImage_Click();
    EXPECT_EQ(Rows(doc).size(), 2u);

    // Remove: the row of the picture shown goes, the file stays.
    v.cboImages.ListIndex(0);
    v.cboImages_Click();
    ASSERT_EQ(v.imgMain.Picture()->Path(), first);
    AnswerMsgBox(ui::vbYes, "Remove this image ?");
    v.cmdDelImage_Click();
    EXPECT_EQ(Rows(doc), std::vector<std::string>{picked});
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(Listed(v), std::vector<std::string>{"a.png"});

    AnswerMsgBox(ui::vbYes, "Remove this image ?");
    v.cmdDelImage_Click();
    EXPECT_TRUE(Rows(doc).empty());
    EXPECT_FALSE(v.imgMain.Visible());
    EXPECT_FALSE(v.cmdDelImage.Enabled());
    EXPECT_FALSE(ImageButtonPressed());
    EXPECT_TRUE(fs::exists(picked));
}

// Two pictures whose names hold one another: each is chosen, shown and
// removed by its own row.
TEST_F(ViewerTest, ANameInsideAnotherChoosesAndRemovesOnlyItsOwnPicture) {
    Start();
    const std::int32_t doc = CurrentRecord();
    const std::string banana = Picture("banana.png", 40, 30, (Home() / "aaa").string());
    const std::string a = Picture("a.png", 20, 10, (Home() / "zzz").string());
    Attach(banana);
    Attach(a);
    Form3Form& v = Open();
    ASSERT_EQ(Listed(v), (std::vector<std::string>{"banana.png", "a.png"}));
    v.cboImages.ListIndex(1);
    v.cboImages_Click();
    ASSERT_TRUE(v.imgMain.Picture());
    EXPECT_EQ(v.imgMain.Picture()->Path(), a);
    AnswerMsgBox(ui::vbYes, "Remove this image ?");
    v.cmdDelImage_Click();
    EXPECT_EQ(Rows(doc), std::vector<std::string>{banana});
    // A name typed into the list's box finds the whole name only.
    Attach(a);
    v.cboImages.Text("a.png");
    v.cboImages_Click();
    ASSERT_TRUE(v.imgMain.Picture());
    EXPECT_EQ(v.imgMain.Picture()->Path(), a);
}

// The record box's text reaches the database only as a record number:
// anything else brings no other record's pictures into the viewer.
TEST_F(ViewerTest, ARecordBoxThatHoldsNoNumberBringsInNoOtherRecordsPictures) {
    Start();
    Attach(Picture("owl.png"));
    db->Execute("INSERT INTO Images (DocNum, ImagePath) VALUES (?, ?)", 0,
                {vb::Variant(999), vb::Variant(Picture("bat.png"))});
    F().txtRecNum.Text("0 OR 1=1");
    F().Toolbar1.UserClickButton(13);
    Settle();
    if (Form3Form* v = Form3.IfLoaded()) {
        const std::vector<std::string> listed = Listed(*v);
        EXPECT_EQ(std::find(listed.begin(), listed.end(), "bat.png"), listed.end());
    }
}

// Fitting a picture a hundred times the frame's size is worked out at once:
// nothing else of the program runs in between.
TEST_F(ViewerTest, AFitIsWorkedOutWithoutLettingOtherWorkIn) {
    Start();
    bool ran = false;
    ui::Post([&] { ran = true; });
    const images::FitSize s = images::FitPicture(100000, 50000, 1000, 1000, false);
    EXPECT_LE(s.height, 1000.0f);
    EXPECT_FALSE(ran);
    Settle();
    EXPECT_TRUE(ran);
}

// A picture of the data folder's own Images folder, added by its full path,
// is stored by its bare name; Remove straight after the Add takes that row
// and no other.
TEST_F(ViewerTest, APictureRemovedRightAfterItsAddTakesOnlyItsOwnRow) {
    Start();
    const std::int32_t doc = CurrentRecord();
    const std::string first = Picture("b.png");
    Attach(first);
    Form3Form& v = Open();
    const std::string own = Picture("harbour.png", 30, 30, gsDataPath + "/Images");
    AnswerFileDialog(own);
    v.cmdAddImage_Click();
    ASSERT_EQ(Rows(doc), (std::vector<std::string>{first, "harbour.png"}));
    AnswerMsgBox(ui::vbYes, "Remove this image ?");
    v.cmdDelImage_Click();
    EXPECT_EQ(Rows(doc), std::vector<std::string>{first});
    EXPECT_TRUE(fs::exists(own));
}

TEST_F(ViewerTest, LayoutAndItsSettingAreKeptAndCopyTakesThePicture) {
    Start();
    Attach(Picture("one.png", 50, 40));
    Form3Form& v = Open();
    EXPECT_EQ(v.cmdZoomIn.Caption(), "&Zoom In");
    EXPECT_FLOAT_EQ(v.Height(), 4488);
    v.cmdZoomIn_Click();
    EXPECT_EQ(v.cmdZoomIn.Caption(), "&Zoom Out");
    EXPECT_FLOAT_EQ(v.Height(), 5386);
    EXPECT_FLOAT_EQ(v.pBoxFrame.Height(), 3800);
    // Zoomed in, a picture far smaller than the frame is shown enlarged.
    const float tpp = ui::Screen().TwipsPerPixelY();
    EXPECT_FLOAT_EQ(v.imgMain.Height(), 40 * tpp * 4);

    // Copy puts the picture on the clipboard.
    v.cmdCopy_Click();
    EXPECT_TRUE(ui::Clipboard().GetFormat(ui::vbCFBitmap));

    v.cmdClose_Click();
    Settle();
    EXPECT_FALSE(Form3.IsLoaded());
    EXPECT_EQ(GetSetting("Form3", "gflgZoomIn", ""), "1");
    Form3Form& again = Open();
    EXPECT_EQ(again.cmdZoomIn.Caption(), "&Zoom Out");
    EXPECT_FLOAT_EQ(again.Height(), 5386);
    again.cmdClose_Click();
    Settle();

    // Only a stored 1 opens the large layout; anything else, a value that
    // is no number included, opens the normal one.
    const struct {
        const char* stored;
        bool large;
    } cases[] = {{"1", true}, {" 1 ", true}, {"0", false}, {"2", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        SaveSetting("Form3", "gflgZoomIn", c.stored);
        Form3Form& w = Open();
        EXPECT_EQ(w.cmdZoomIn.Caption(), c.large ? "&Zoom Out" : "&Zoom In");
        EXPECT_FLOAT_EQ(w.Height(), c.large ? 5386 : 4488);
        EXPECT_EQ(gflgZoomIn, c.large);
        w.cmdClose_Click();
        Settle();
        EXPECT_EQ(GetSetting("Form3", "gflgZoomIn", ""), c.large ? "1" : "0");
    }
}

TEST_F(ViewerTest, EachNewPictureRecordRefillsTheOpenViewer) {
    Start();
    const std::int32_t first = CurrentRecord();
    Form3Form& v = Open();
    EXPECT_EQ(v.cboImages.ListCount(), 0);

    // A picture from disk becomes a record of its own while the viewer is
    // open: the viewer lists that record's one picture and shows it.
    const std::string kiwi = Picture("kiwi.png", 30, 20);
    AnswerMsgBox(ui::vbNo, "Add  kiwi.png  to the current record ?");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ImageAttach().AddDiskImage(kiwi);
    Settle();
    Services().Reset();
    const std::int32_t made = CurrentRecord();
    ASSERT_NE(made, first);
    EXPECT_EQ(Rows(made), std::vector<std::string>{kiwi});
    EXPECT_TRUE(Rows(first).empty());
    EXPECT_EQ(Listed(v), std::vector<std::string>{"kiwi.png"});
    ASSERT_TRUE(v.imgMain.Picture());
    EXPECT_EQ(v.imgMain.Picture()->Path(), kiwi);
    EXPECT_TRUE(ImageButtonPressed());

    // A second picture record, once the one-call guard of new windows has
    // let go: the viewer holds that record's picture alone.
    Settle(3500);
    const std::string fig = Picture("fig.png", 20, 30);
    AnswerMsgBox(ui::vbNo, "Add  fig.png  to the current record ?");
    ImageAttach().AddDiskImage(fig);
    Settle();
    const std::int32_t second = CurrentRecord();
    ASSERT_NE(second, made);
    EXPECT_EQ(Rows(second), std::vector<std::string>{fig});
    EXPECT_EQ(Rows(made), std::vector<std::string>{kiwi});
    EXPECT_EQ(Listed(v), std::vector<std::string>{"fig.png"});
    ASSERT_TRUE(v.imgMain.Picture());
    EXPECT_EQ(v.imgMain.Picture()->Path(), fig);
    EXPECT_TRUE(v.cmdDelImage.Enabled());
}

// A PNG that says it holds 30 000 x 30 000 colour pixels (3.6 GB once
// decoded) and brings its first row.
std::string HugePng() {
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray c;
        const quint32 n = static_cast<quint32>(data.size());
        c.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        QByteArray body = QByteArray(type, 4) + data;
        c.append(body);
        quint32 crc = 0xFFFFFFFFu;
        for (unsigned char b : body) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        c.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
        return c;
    };
    const quint32 side = 30000;
    QByteArray ihdr;
    for (int s = 0; s < 2; ++s) ihdr.append(char(side >> 24)).append(char(side >> 16)).append(char(side >> 8)).append(char(side));
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    const QByteArray raw(static_cast<qsizetype>(side) * 3 + 1, '\0');
    QByteArray z = qCompress(raw, 9).mid(4);  // zlib stream without Qt's length prefix
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr).toStdString() + chunk("IDAT", z).toStdString() +
           chunk("IEND", {}).toStdString();
}

TEST_F(ViewerTest, PicturesThatCannotBeShownAreTold) {
    Start();
    Form3Form& v = Open();
    const std::string good = Picture("whole.jpg", 300, 200);
    std::string jpeg;
    {
        std::ifstream in(good, std::ios::binary);
        jpeg.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        std::string name, path, box;
    } cases[] = {
        {"truncated JPEG", File("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), "This may not be a valid image,  "},
        {"text named .png", File("note.png", "just some text\n"), "PNG  images are not currently "},
        {"text named .PNG", File("NOTE.PNG", "just some text\n"), "This may not be a valid image,  "},
        {"huge PNG", File("huge.png", HugePng()), "too large"},
        {"missing file", (Home() / "nowhere.gif").string(), "nowhere.gif\"\r was not found."},
        {"missing folder", (Home() / "no" / "such" / "x.gif").string(), "x.gif\"\r was not found."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerMsgBox(ui::vbOK, c.box);
        std::string path = c.path;
        EXPECT_EQ(images::ImageLoad(path), "error");
        EXPECT_FALSE(v.imgMain.Visible());
        EXPECT_NE(LastBoxPrompt().find(c.box), std::string::npos) << LastBoxPrompt();
    }
    // A full path whose file is gone, while a file of its name lies in the
    // Images folder: shown from there without a word, and the path follows.
    Picture("moved.png", 20, 20, ImagesFolder());
    std::string moved = (Home() / "moved.png").string();
    EXPECT_EQ(images::ImageLoad(moved), "");
    EXPECT_EQ(moved, ImagesFolder() + "/moved.png");
    EXPECT_TRUE(v.imgMain.Visible());
}

TEST(FitPicture, ShrinksInStepsAndEnlargesByHeight) {
    struct Case {
        float h, w, H, W;
        bool zoom;
        float height, width;
    } cases[] = {
        {100, 50, 1000, 1000, false, 100, 50},                      // small, natural size
        {1000, 500, 1000, 2000, false, 1000 / 1.01f, 500 / 1.01f},  // exactly as high: one step
        {200, 100, 1000, 1000, true, 800, 400},                     // a fifth of the frame: four times
        {200, 900, 1000, 1000, true, 800, 3600},                    // width not looked at when zooming
        {995, 100, 1000, 1000, true, 995, 100},                     // above 99 %: natural size
        {450, 100, 1000, 1000, true, 900, 200},                     // up to a half: twice
    };
    for (const Case& c : cases) {
        const images::FitSize s = images::FitPicture(c.h, c.w, c.H, c.W, c.zoom);
        EXPECT_NEAR(s.height, c.height, 0.01f) << c.h << "x" << c.w;
        EXPECT_NEAR(s.width, c.width, 0.01f) << c.h << "x" << c.w;
    }
    // Ten times the frame: within it, one 1 % step from the frame's edge.
    const images::FitSize big = images::FitPicture(10000, 5000, 1000, 1000, false);
    EXPECT_LE(big.height, 1000);
    EXPECT_GT(big.height * 1.01f, 1000);
    EXPECT_NEAR(big.height / big.width, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace imagestest
