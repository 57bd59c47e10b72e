// Attaching dropped pictures in the running program: to the current record
// or to a record of their own, copies of web pictures in the Images folder,
// the one stored form of a picture's place, the duplicate and clash rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/ref_kinds.h"
#include "db/dblife.h"
#include "fixture.h"
#include "images/attach.h"
#include "images/image_state.h"
#include "mainwin/common.h"
#include "platform/vb/strings.h"

namespace fs = std::filesystem;

namespace imagestest {
namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ImagesTest, StoredFormOfAPicturesPlace) {
    Start();
    const std::string images = ImagesFolder();
    struct Case {
        std::string path, stored;
    } cases[] = {
        {images + "/photo.jpg", "photo.jpg"},
        // Only the Images folder itself gives a bare name: a folder elsewhere
        // whose path holds the same words keeps its full path.
        {"/home/u/eNotra/Images/photo.jpg", "/home/u/eNotra/Images/photo.jpg"},
        {images + "/sub/photo.jpg", images + "/sub/photo.jpg"},
        {"/pics/banana.jpg", "/pics/banana.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(images::StoredImagePath(c.path), c.stored) << c.path;
    // A bare name is a file of the Images folder; a value with either
    // separator is a path of its own.
    EXPECT_EQ(images::ImageFilePath("photo.jpg"), images + "/photo.jpg");
    EXPECT_EQ(images::ImageFilePath("/pics/a.gif"), "/pics/a.gif");
    EXPECT_EQ(images::ImageFilePath("C:\\pics\\a.gif"), "C:\\pics\\a.gif");
    EXPECT_EQ(images::ImageDisplayName("C:\\pics\\a.gif"), "a.gif");
}

TEST_F(ImagesTest, DiskPictureAttachedToTheCurrentRecordOnceOnly) {
    Start();
    const std::int32_t doc = CurrentRecord();
    ASSERT_GT(doc, 0);
    EXPECT_FALSE(ImageButtonPressed());
    const std::string pic = Picture("banana.jpg");

    AnswerMsgBox(ui::vbYes, "Add  banana.jpg  to the current record ?");
    AnswerMsgBox(ui::vbYes, "To  view  this  image");  // the mini-tutorial, kept on
    ASSERT_TRUE(ImageAttach().AddDiskImage);
    ImageAttach().AddDiskImage(pic);
    EXPECT_EQ(Rows(doc), std::vector<std::string>{pic});
    EXPECT_TRUE(ImageButtonPressed());

    // The same file again: told, nothing added, no tutorial.
    AnswerMsgBox(ui::vbYes, "Add  banana.jpg");
    AnswerMsgBox(ui::vbOK, "This image has already been   ");
    ImageAttach().AddDiskImage(pic);
    EXPECT_EQ(Rows(doc).size(), 1u);
    EXPECT_EQ(BoxesShown("To  view  this  image"), 1u);

    // A file whose name is only part of an attached one's is its own
    // picture (a.jpg beside banana.jpg).
    const std::string a = Picture("a.jpg");
    AnswerMsgBox(ui::vbYes, "Add  a.jpg");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");  // stops the tutorial
    ImageAttach().AddDiskImage(a);
    EXPECT_EQ(Rows(doc), (std::vector<std::string>{a, pic}));
    EXPECT_EQ(vb::CStr(mainwin::PrefValue("Pref21")), "True");

    // Cancel does nothing.
    const std::string c = Picture("c.png");
    AnswerMsgBox(ui::vbCancel, "Add  c.png");
    ImageAttach().AddDiskImage(c);
    EXPECT_EQ(Rows(doc).size(), 2u);
}

// The record the header names is read as a number and nothing else: a
// record-number box that holds more (here a condition true of every row)
// finds no attached picture and attaches none.
TEST_F(ImagesTest, ARecordNumberBoxHoldingMoreThanANumberReachesNoRow) {
    Start();
    const std::int32_t doc = CurrentRecord();
    ASSERT_GT(doc, 0);
    const std::string pic = Picture("banana.jpg");
    AnswerMsgBox(ui::vbYes, "Add  banana.jpg  to the current record ?");
    AnswerMsgBox(ui::vbYes, "To  view  this  image");
    ImageAttach().AddDiskImage(pic);
    ASSERT_EQ(Rows(doc), std::vector<std::string>{pic});
    F().txtRecNum.Text("0 OR 1=1");
    EXPECT_FALSE(images::IsImageAttached(pic)) << "the picture of another row was found";
    EXPECT_EQ(BoxesShown("This image has already been"), 0u);
    const std::string other = Picture("cherry.jpg");
    AnswerMsgBox(ui::vbOK, "when trying to add an image");
    images::AddImageToCurrentRec(other);
    EXPECT_EQ(Rows(doc), std::vector<std::string>{pic});
    EXPECT_EQ(Rows(0), std::vector<std::string>{});
}

TEST_F(ImagesTest, DiskPictureBecomesARecordOfItsOwn) {
    Start();
    const std::int32_t before = CurrentRecord();
    const std::string pic = Picture("kiwi.png");
    gUrl.clear();
    AnswerMsgBox(ui::vbNo, "Add  kiwi.png  to the current record ?");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ImageAttach().AddDiskImage(pic);
    Settle();
    const std::int32_t doc = CurrentRecord();
    ASSERT_NE(doc, before);
    // A second picture straight after: a record window so soon is refused,
    // and the record that is current keeps its own picture, source and keyword.
    const std::string second = Picture("fig.png");
    AnswerMsgBox(ui::vbNo, "Add  fig.png  to the current record ?");
    AnswerMsgBox(ui::vbOK, "No new record could be made");
    ImageAttach().AddDiskImage(second);
    EXPECT_EQ(CurrentRecord(), doc);
    EXPECT_EQ(Rows(doc), std::vector<std::string>{pic});
    EXPECT_TRUE(Rows(before).empty());
    // The source is the file, not underlined; the keyword its name.
    EXPECT_EQ(F().txtURL.Text(), pic);
    EXPECT_FALSE(F().txtURL.FontUnderline());
    dao::RecordsetPtr r = db->OpenRecordset("SELECT SectionName, Title FROM Imports WHERE DocNum = ?",
                                            dao::dbOpenSnapshot, {vb::Variant(doc)});
    ASSERT_FALSE(r->EOF_());
    EXPECT_EQ(vb::CStr(r->Value("SectionName")), pic);
    EXPECT_EQ(vb::CStr(r->Value("Title")), "Record #" + std::to_string(doc));
    dao::RecordsetPtr k = db->OpenRecordset("SELECT * FROM Keywords", dao::dbOpenSnapshot);
    bool keyed = false;
    for (; !k->EOF_(); k->MoveNext())
        for (int i = 0; i < k->FieldCount(); ++i)
            if (vb::CStr(k->Fields(i).Value()) == "kiwi.png") keyed = true;
            else if (vb::CStr(k->Fields(i).Value()) == "fig.png") ADD_FAILURE() << "the refused picture's keyword";
    EXPECT_TRUE(keyed);
}

TEST_F(ImagesTest, WebPictureIsCopiedIntoImagesAndStoredByName) {
    Start();
    const std::int32_t doc = CurrentRecord();
    const std::string cache = (Home() / "Temporary Internet Files").string();
    const std::string pic = Picture("photo[1].jpg", 40, 30, cache);

    AnswerMsgBox(ui::vbYes, "Add photo.jpg to the current record ?");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ImageAttach().AddWebImage(pic);
    EXPECT_EQ(Rows(doc), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(Bytes(ImagesFolder() + "/photo.jpg"), Bytes(pic));

    // The same picture again: the free name is offered; No adds nothing and
    // leaves the copy there alone.
    AnswerMsgBox(ui::vbYes, "Add photo.jpg");
    AnswerMsgBox(ui::vbNo, "Do you want to rename it photo1.jpg?");
    AnswerMsgBox(ui::vbOK, "photo1.jpg was not added");
    ImageAttach().AddWebImage(pic);
    EXPECT_EQ(Rows(doc).size(), 1u);
    EXPECT_FALSE(fs::exists(ImagesFolder() + "/photo1.jpg"));

    // Yes: a second copy under the free name, a second row.
    AnswerMsgBox(ui::vbYes, "Add photo.jpg");
    AnswerMsgBox(ui::vbYes, "Do you want to rename it photo1.jpg?");
    ImageAttach().AddWebImage(pic);
    EXPECT_EQ(Rows(doc), (std::vector<std::string>{"photo.jpg", "photo1.jpg"}));

    // Declined on the way to a record of its own: no record is made.
    const long records = vb::CLng(db->OpenRecordset("SELECT COUNT(*) AS n FROM Imports")->Value("n"));
    AnswerMsgBox(ui::vbNo, "Add photo.jpg");
    AnswerMsgBox(ui::vbNo, "Do you want to rename it photo2.jpg?");
    AnswerMsgBox(ui::vbOK, "photo2.jpg was not added");
    ImageAttach().AddWebImage(pic);
    EXPECT_EQ(vb::CLng(db->OpenRecordset("SELECT COUNT(*) AS n FROM Imports")->Value("n")), records);
    EXPECT_EQ(CurrentRecord(), doc);
}

TEST_F(ImagesTest, WebPictureOfAPageGivesARecordWithThePageAsSource) {
    Start();
    const std::string pic = Picture("logo.png", 20, 20, (Home() / "Temporary Internet Files").string());
    gUrl = "http://example.com/page.html";
    AnswerMsgBox(ui::vbNo, "Add logo.png");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ImageAttach().AddWebImage(pic);
    Settle();
    const std::int32_t doc = CurrentRecord();
    EXPECT_EQ(Rows(doc), std::vector<std::string>{"logo.png"});
    EXPECT_EQ(F().txtURL.Text(), "http://example.com/page.html");
    EXPECT_TRUE(F().txtURL.FontUnderline());
    EXPECT_TRUE(gUrl.empty());
}

TEST_F(ImagesTest, FailedCopyAttachesNothing) {
    Start();
    const std::int32_t doc = CurrentRecord();
    // The cached file went away before it could be copied.
    const std::string gone = (Home() / "Temporary Internet Files" / "lost.jpg").string();
    AnswerMsgBox(ui::vbYes, "Add lost.jpg");
    AnswerMsgBox(ui::vbOK, "trying to save this image.");
    ImageAttach().AddWebImage(gone);
    EXPECT_TRUE(Rows(doc).empty());
    EXPECT_FALSE(ImageButtonPressed());
}

TEST_F(ImagesTest, IsImageFileByEnding) {
    struct Case {
        const char* text;
        bool image;
    } cases[] = {
        {"C:\\x\\PHOTO.JPG", true},
        {"http://a.com/img.gif?w=2", true},
        {"\"/pics/a.png\"", true},
        {"stock.chart", true},
        {"x.gifquote.htm", true},
        {"photo.jpeg", true},
        {"icon.ico", true},
        {"photo.tiff", false},
        {"a.gif.txt", false},
        {"http://a.com/img/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsImageFile(c.text), c.image) << c.text;
}

}  // namespace
}  // namespace imagestest
