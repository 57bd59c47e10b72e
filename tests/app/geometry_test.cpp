/*
 * Checks how window positions are saved to the settings store and restored from it. Each window is
 * known by its name, which is also the section its Height, Width, Top and Left are stored under.
 * Restoring first looks at forms.txt in the data folder: a window listed there keeps its designed
 * geometry once and is struck off the list, and the next restore uses the store. AppEnv gives each
 * test its own store and data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/geometry.h"
#include "app/globals.h"
#include "app/settings.h"
#include "fixture.h"
#include "platform/ui/form.h"

namespace fs = std::filesystem;
using apptest::ReadBytes;
using apptest::WriteBytes;

namespace {

// A bare form with a chosen name, since the name is what the geometry code goes by.
class Window : public ui::Form {
public:
    explicit Window(std::string name) : ui::Form(std::move(name)) {}
};

class GeometryTest : public apptest::AppEnv {
protected:
    void TearDown() override {
        // AppEnv leaves this flag alone; left on, it would change the height saved for Form1 in
        // later tests.
        gfLowRes = false;
        AppEnv::TearDown();
    }
};

}  // namespace

TEST_F(GeometryTest, SaveWritesFourKeysAndKeepsTheLowResMainWindowTall) {
    // Only Form1 in low resolution has a least height of 7200: 5000 is saved as 7200, while 9000
    // is already above it and stays. Without the flag, or for Form3, 5000 is saved as it is.
    struct Case {
        const char* name;
        bool lowRes;
        float height;
        const char* saved;
    } cases[] = {{"Form1", true, 5000, "7200"}, {"Form1", true, 9000, "9000"}, {"Form1", false, 5000, "5000"},
                 {"Form3", true, 5000, "5000"}};
    for (const auto& c : cases) {
        Window w(c.name);
        w.Load();
        w.Move(300, 450, 6000, c.height);
        gfLowRes = c.lowRes;
        SaveFormGeometry(w);
        EXPECT_EQ(GetSetting(c.name, "Height"), c.saved) << c.name << " " << c.height;
        EXPECT_EQ(GetSetting(c.name, "Width"), "6000");
        EXPECT_EQ(GetSetting(c.name, "Top"), "450");
        EXPECT_EQ(GetSetting(c.name, "Left"), "300");
        w.Unload();
    }
}

TEST_F(GeometryTest, RestoreAppliesEveryReadableKey) {
    // Nothing is stored for this name, so restoring must leave the window as it was.
    Window never("frmGoto");
    never.Load();
    RestoreFormGeometry(never);
    EXPECT_EQ(never.Width(), 4800);  // designed geometry

    SaveSetting("frmFind", "Height", "5000");
    SaveSetting("frmFind", "Width", "7000");
    // Not a number. Only this key is passed over; the other three are still applied.
    SaveSetting("frmFind", "Top", "high");
    SaveSetting("frmFind", "Left", "-30000");  // off screen, restored as it is
    Window w("frmFind");
    w.Load();
    // Read before restoring, to show afterwards that the unreadable Top left the window where it
    // was.
    float top = w.Top();
    RestoreFormGeometry(w);
    EXPECT_EQ(w.Height(), 5000);
    EXPECT_EQ(w.Width(), 7000);
    EXPECT_EQ(w.Top(), top);
    EXPECT_EQ(w.Left(), -30000);
}

// A window the user cannot resize is never made smaller than its design:
// a size an earlier layout of it stored would cut off what it holds now.
// A larger one, and any size of a sizable window, is taken as stored.
TEST_F(GeometryTest, AFixedWindowKeepsAtLeastItsDesignedSize) {
    // Height and width are judged separately. With a design of 6300 by 5400, a fixed dialog stored
    // as 3000 by 9000 comes back as 6300 by 9000; the sizable window takes 3000 by 2000.
    struct Case {
        int border;
        const char* height;
        const char* width;
        float wantHeight, wantWidth;
    } cases[] = {{ui::vbFixedSingle, "3000", "2000", 6300, 5400},   {ui::vbFixedDialog, "3000", "9000", 6300, 9000},
                 {ui::vbFixedToolWindow, "7000", "2000", 7000, 5400}, {ui::vbSizable, "3000", "2000", 3000, 2000}};
    for (const Case& c : cases) {
        SaveSetting("frmMultipleSaveAs", "Height", c.height);
        SaveSetting("frmMultipleSaveAs", "Width", c.width);
        Window w("frmMultipleSaveAs");
        w.BorderStyle(c.border);
        // Set before Load, so that this size counts as the design.
        w.Move(0, 0, 5400, 6300);
        w.Load();
        RestoreFormGeometry(w);
        EXPECT_EQ(w.Height(), c.wantHeight) << c.border;
        EXPECT_EQ(w.Width(), c.wantWidth) << c.border;
        w.Unload();
    }
}

TEST_F(GeometryTest, SkipListOpensEachWindowOnceAtItsDesignedGeometry) {
    const std::string list = gsDataPath + "/forms.txt";
    // FRMPREFS stands for frmPrefs, as names in the list are matched without regard to letter
    // case.
    WriteBytes(list, "eWiz\r\nFRMPREFS\r\nfrmNewNode\r\nfrmImportProg\r\nForm3\r\n");
    SaveSetting("frmPrefs", "Width", "9000");
    Window prefs("frmPrefs");
    prefs.Load();
    RestoreFormGeometry(prefs);
    // The stored 9000 is ignored this once. The entry then leaves the list together with its line
    // break, and the other lines keep their order.
    EXPECT_EQ(prefs.Width(), 4800);
    EXPECT_EQ(ReadBytes(list), "eWiz\r\nfrmNewNode\r\nfrmImportProg\r\nForm3\r\n");
    // The next time it is restored from the store.
    RestoreFormGeometry(prefs);
    EXPECT_EQ(prefs.Width(), 9000);

    WriteBytes(list, "Form3\r\n  ");
    Window viewer("Form3");
    viewer.Load();
    RestoreFormGeometry(viewer);
    EXPECT_FALSE(fs::exists(list));  // only blanks were left

    WriteBytes(list, "");
    RestoreFormGeometry(viewer);
    EXPECT_TRUE(fs::exists(list));  // an empty list counts as absent and stays
}

TEST_F(GeometryTest, NameInsideAnotherNameIsNotTaken) {
    const std::string list = gsDataPath + "/forms.txt";
    // A plain search for "Form3" would hit the end of "MyForm3" first. Only a whole line may
    // match, and here it is the last one, with no line break after it.
    WriteBytes(list, "MyForm3\r\nForm3");
    Window viewer("Form3");
    viewer.Load();
    RestoreFormGeometry(viewer);
    EXPECT_EQ(ReadBytes(list), "MyForm3\r\n");
}
