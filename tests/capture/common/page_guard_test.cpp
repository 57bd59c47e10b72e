#include "capture/common/page_guard.h"

#include <gtest/gtest.h>

namespace {

using capture::DeclareCharset;
using capture::GuardSavedPage;
using capture::kPageGuard;

// The guard goes where it covers everything the page loads and leaves a
// declared set where a browser looks for it; a page has it once.
TEST(GuardSavedPage, GoesFirstInTheHeadAfterACharsetThatLeadsIt) {
    const std::string g(kPageGuard);
    struct Case {
        const char* page;
        std::string guarded;
    } cases[] = {
        {"<html><head><title>t</title></head><body>x</body></html>",
         "<html><head>" + g + "<title>t</title></head><body>x</body></html>"},
        {"<html><head><meta charset=\"big5\"><link rel=stylesheet href=a.css></head>",
         "<html><head><meta charset=\"big5\">" + g + "<link rel=stylesheet href=a.css></head>"},
        // A sheet before the declaration: the guard must come before the sheet.
        {"<HEAD><link rel=stylesheet href=a.css><meta charset=big5></HEAD>",
         "<HEAD>" + g + "<link rel=stylesheet href=a.css><meta charset=big5></HEAD>"},
        {"<!DOCTYPE html><p>no head", "<!DOCTYPE html>" + g + "<p>no head"},
        {"<frameset cols=\"50%,50%\"><frame src=a.htm></frameset>",
         g + "<frameset cols=\"50%,50%\"><frame src=a.htm></frameset>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuardSavedPage(c.page), c.guarded) << c.page;
        EXPECT_EQ(GuardSavedPage(c.guarded), c.guarded) << "guarded twice: " << c.page;
    }
}

// A page read in a set it does not declare says which, so that the copy
// opened from disk reads the same.
TEST(DeclareCharset, OnlyWhereTheCopyWouldBeReadOtherwise) {
    EXPECT_EQ(DeclareCharset("<html><head><title>caf\xE9</title>", "windows-1252"),
              "<html><head><meta charset=\"windows-1252\" /><title>caf\xE9</title>");
    EXPECT_EQ(DeclareCharset("<html><head><meta charset=big5>\xB9\xCF", "big5"), "<html><head><meta charset=big5>\xB9\xCF");
    EXPECT_EQ(DeclareCharset("<html><head><meta charset=UTF-8>\xC3\xA9", "utf-8"), "<html><head><meta charset=UTF-8>\xC3\xA9");
    EXPECT_EQ(DeclareCharset("<html><head>ascii only", "windows-1252"), "<html><head>ascii only");
    // The server's set where the page's own meta names another (a common
    // slip of older sites): declared first, ahead of the page's, which a
    // browser reading the copy from disk would take otherwise.
    EXPECT_EQ(DeclareCharset("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
                             "<title>Gr\xC3\xBC\xC3\x9F" "e</title>",
                             "utf-8"),
              "<html><head><meta charset=\"utf-8\" /><meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=windows-1252\"><title>Gr\xC3\xBC\xC3\x9F" "e</title>");
    // The head a comment or the words name is none.
    EXPECT_EQ(DeclareCharset("<!-- <head> --><html><HEAD><title>&lt;head&gt; caf\xE9</title>", "windows-1252"),
              "<!-- <head> --><html><HEAD><meta charset=\"windows-1252\" /><title>&lt;head&gt; caf\xE9</title>");
    // ASCII alone reads the same in any set that keeps ASCII, but not in
    // one that does not.
    EXPECT_EQ(DeclareCharset("<html><head><meta charset=utf-16><p>plain", "utf-8"),
              "<html><head><meta charset=\"utf-8\" /><meta charset=utf-16><p>plain");
}

}  // namespace
