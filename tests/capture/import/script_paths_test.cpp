// The paths below a page's folder that its scripts name for run-time
// addresses: what is taken, and what never is (addresses elsewhere, ways up,
// text that only looks like a path).
#include <gtest/gtest.h>

#include "capture/import/script_paths.h"

namespace {

using capture::importsteps::PathsScriptsName;
using capture::importsteps::RootPathsAsTheCopysFolder;

TEST(ScriptPaths, PathsBelowThePageAreTakenOnceAndNothingElse) {
    const std::string script =
        "var a = relPath + 'search/close.svg\" alt=\"\"/>';"   // the path ends where markup starts
        "$.getJSON(\"_static/glossary.json\", f);"
        "load(root + 'lib/x/extra.js'); load(root + 'lib/x/extra.js');"  // named twice
        "var skip = ['http://host/a/b.png', '../up/a.png', '/abs/a.png', './here/a.png', 'a//b.png',"
        "'one.png', 'a b/c.png', 'dir/page.html', 'dir/', 'a/../b.png', 'dir/noending', \"x/y.PNG\"];";
    const std::vector<std::string> want = {"search/close.svg", "_static/glossary.json", "lib/x/extra.js", "x/y.PNG"};
    EXPECT_EQ(PathsScriptsName(script), want);
}

// Only a plain literal of steps up, given to a name inside a script.
TEST(ScriptPaths, PathsUpToTheRootBecomeTheCopysFolder) {
    const struct {
        const char* page;
        const char* copy;
    } cases[] = {
        {"<script>var pathtoroot = \"../../../../\";\nload();</script>",
         "<script>var pathtoroot = \"./\";\nload();</script>"},
        {"<script type=text/javascript>root='../'; $up\t=\t'../../';</script>",
         "<script type=text/javascript>root='./'; $up\t=\t'./';</script>"},
        {"<script>if (p == '../') go(); q = '../a.js'; r = \"../';</script>", nullptr},
        {"<p>var root = \"../\";</p><a href=\"../\">up</a>", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(RootPathsAsTheCopysFolder(c.page), c.copy ? c.copy : c.page) << c.page;
}

}  // namespace
