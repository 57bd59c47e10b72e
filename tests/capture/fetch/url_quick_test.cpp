/*
 * Checks what BuildUrlQuick makes of a reference in a saved page: the bare name of a file in the
 * record's folder, a full address on the live site, or the reference as written. The files on
 * disk, gUrl and the remembered address names decide between them, so each test sets these up
 * before it calls.
 */
#include <gtest/gtest.h>

#include "app/capture_state.h"
#include "capture/common/leaf_name.h"
#include "capture/fetch/url_quick.h"
#include "fetch_fixture.h"

using capture::BuildUrlQuick;

// gUrl and the saved names are globals that outlive a test, so both are reset before and after it.
// The page lies three folders deep to give the "../" cases room to climb.
class UrlQuickTest : public fetchtest::DataFolder {
protected:
    void SetUp() override {
        DataFolder::SetUp();
        gUrl = "http://example.com/a/b/c/page.htm";
        capture::ClearSavedNames();
    }
    void TearDown() override {
        gUrl.clear();
        capture::ClearSavedNames();
        DataFolder::TearDown();
    }
};

TEST_F(UrlQuickTest, UnfetchedReferencesBecomeAddressesThatWorkOffline) {
    struct Case {
        const char *ref, *out;
    } cases[] = {
        {"", ""},
        {"../x.gif", "http://example.com/a/b/x.gif"},
        {"../../x.gif", "http://example.com/a/x.gif"},
        {"../../../x.gif", "http://example.com/x.gif"},
        // Resolved against the page's folder, as the browser does.
        {"x.gif", "http://example.com/a/b/c/x.gif"},
        {"./x.gif", "http://example.com/a/b/c/x.gif"},
        {"/img/x.gif", "http://example.com/img/x.gif"},
        {"http://example.org/x.js", "http://example.org/x.js"},
        {"about:blank", "about:blank"},
        {"a#b#c", "a#b#c"},
        {"dir/", "dir/"},
        {"http://", "http://"},
        {"document.write(x)", "document.write(x)"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildUrlQuick("7", c.ref), c.out) << c.ref;
    // A page at the site's root has no folder to leave, so the step up is dropped.
    gUrl = "http://example.com/page.htm";
    EXPECT_EQ(BuildUrlQuick("7", "../x.gif"), "http://example.com/x.gif");
}

TEST_F(UrlQuickTest, AFileSavedBesideThePageIsTakenByName) {
    fetchtest::WriteBytes(Folder() + "logo.gif", "GIF89a");
    fetchtest::WriteBytes(Folder() + "x.js", "var x;");
    EXPECT_EQ(BuildUrlQuick("7", "pics/logo.gif"), "logo.gif");
    // With true as the third argument the file on disk is passed over and the address is given.
    EXPECT_EQ(BuildUrlQuick("7", "pics/logo.gif", true), "http://example.com/a/b/c/pics/logo.gif");
    // No address is remembered for x.js, so its name on disk is enough, even for another host.
    EXPECT_EQ(BuildUrlQuick("7", "http://example.org/x.js"), "x.js");
    EXPECT_EQ(BuildUrlQuick("7", "http://example.org/y.js"), "http://example.org/y.js");
    // Another record's folder does not count.
    EXPECT_EQ(BuildUrlQuick("8", "pics/logo.gif"), "http://example.com/a/b/c/pics/logo.gif");
}

TEST_F(UrlQuickTest, ANameThatHoldsAnotherAddressIsNotTaken) {
    fetchtest::WriteBytes(Folder() + "logo.gif", "GIF89a one");
    fetchtest::WriteBytes(Folder() + "logo1.gif", "GIF89a two");
    capture::RememberAddressName("7", "http://example.com/one/logo.gif", "logo.gif");
    capture::RememberAddressName("7", "http://example.com/two/logo.gif", "logo1.gif");
    EXPECT_EQ(BuildUrlQuick("7", "/one/logo.gif"), "logo.gif");
    EXPECT_EQ(BuildUrlQuick("7", "/two/logo.gif"), "logo1.gif");
    // logo.gif is on disk but remembered for /one/logo.gif; taking it by name would show the wrong
    // picture.
    EXPECT_EQ(BuildUrlQuick("7", "/three/logo.gif"), "http://example.com/three/logo.gif");
}
