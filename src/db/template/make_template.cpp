// Writes the template database "eNotra.eno" from the recipe: the program
// copies it into a new data folder at the first start.
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/template/recipe.h"
#include "platform/vb/error.h"

// Builds the database under a side name and renames it at the end, so a failed build leaves an
// earlier target as it was. Returns 2 for a wrong call, 1 for a failed build.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <path of eNotra.eno>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path target = argv[1];
    const std::filesystem::path work = target.string() + ".new";
    std::error_code ec;
    // Clears what an interrupted run left under the side name, so that the tables are not added to
    // a half-made database.
    std::filesystem::remove(work, ec);
    try {
        auto db = dao::DBEngine.CreateDatabase(work.string(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
        for (const auto& t : recipe::TemplateTables()) recipe::AppendTable(*db, t);
        for (const auto& ix : recipe::TemplateIndexes()) recipe::AppendIndex(*db, ix);
        recipe::AddRow(*db, "Imports", recipe::TutorialRecord());
        recipe::AddRow(*db, "UserSelections", recipe::FirstSettings());
        // Comes after the rows: its schema ends by filling both indexes from Imports, which takes
        // in record 1.
        recipe::AppendTextIndex(*db);
        db->Close();
        std::filesystem::rename(work, target);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "cannot write %s: %d %s\n", target.c_str(), e.Number(), e.Description().c_str());
        // With `ec` a removal that fails does not throw out of the handler, and the exit code
        // stays 1.
        std::filesystem::remove(work, ec);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write %s: %s\n", target.c_str(), e.what());
        std::filesystem::remove(work, ec);
        return 1;
    }
    return 0;
}
