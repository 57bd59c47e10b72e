/*
 * Builds the world the record tests run in and takes it down again. SetUp creates a fresh database
 * under the test root, points the store's shared recordsets and header at it and at a test main
 * window, resets the shared flags, and installs hooks that answer the store's questions about
 * child windows from the slots vector. OpenChild fills that vector, so a window it opens is at
 * once visible to the hooks. TearDown lets go of the same pieces before the base class cleans up.
 * The remaining helpers write rows, read them back or move the shared current row.
 */
#include "fixture.h"

#include "db/template/recipe.h"
#include "platform/dao/data_control.h"
#include "platform/vb/strings.h"

namespace rectest {

void RecordsTest::SetUp() {
    harness::ProgramTest::SetUp();
    locale = std::make_unique<vb::ScopedLocale>(vb::Locale::UsEnglish());
    dataPath = (S().Root() / "data").string();
    std::filesystem::create_directories(dataPath + "/Web");
    gsDataPath = dataPath;
    auto db = dao::DBEngine.CreateDatabase(dataPath + "/eNotra.mdb");
    records::Db() = db;
    // The program's own tables and indexes; the settings row holds only
    // what these tests rely on.
    for (const auto& t : recipe::TemplateTables()) recipe::AppendTable(*db, t);
    for (const auto& ix : recipe::TemplateIndexes()) recipe::AppendIndex(*db, ix);
    // SetPref edits the current row of this table's recordset, so a row has to exist before that
    // recordset is opened.
    recipe::AddRow(*db, "UserSelections",
                   {{"Pref12", vb::Variant(true)}, {"Pref13", vb::Variant(true)}, {"PrefText03", vb::Variant("False")}});
    recipe::AddRow(*db, "Imports", {{"DocNum", vb::Variant(1)}, {"Title", vb::Variant("eNotra Scrivlet Tutorial")}});
    records::Rst() = db->OpenRecordset("SELECT * FROM Imports");
    records::RstPrefs() = db->OpenRecordset("UserSelections");
    records::RstKeys() = db->OpenRecordset("SELECT * FROM Keywords WHERE DocNum = 0");

    main = std::make_unique<TestMain>();
    main->Show();
    auto& H = records::Header();
    H = records::RecordHeader{};
    H.Form1 = main.get();
    H.txtTitle = &main->txtTitle;
    H.txtURL = &main->txtURL;
    H.txtSource = &main->txtSource;
    H.txtDate = &main->txtDate;
    H.txtSize = &main->txtSize;
    H.txtRecNum = &main->txtRecNum;
    H.txtAddKey = &main->txtAddKey;
    H.lstKeys = &main->lstKeys;
    H.Toolbar1 = &main->Toolbar1;
    H.TreeView1 = &main->TreeView1;

    slots.clear();
    // An empty slot takes index 0, so the first OpenChild lands in slot 1 and UBoundMDI gives 0
    // while no child is open.
    slots.emplace_back();
    // The shared state starts as a new run has it, also when several tests
    // run in one process.
    gfRecChanged = gfStartup = gfUnloading = false;
    gfWebImport = gfExternalSave = gfSaveAllText = gfDropPadDrop = gfRtbDropPadDrop = gfAddSelection = false;
    gbCancelImport = false;
    gUrl.clear();
    gsTask.clear();
    glLastDocNum = glLastCurRec = 0;
    records::glAppendedDocNum = 0;
    records::gfRecDeleted = records::gfNoRichText = records::gfNewRecChild = records::mbAddBlankRec = false;
    records::gfNewRecord = records::gfPdfSource = records::gfLinksSave = records::gfLinksAbort = false;
    records::gsLocalFile.clear();
    records::gUrlWB.clear();
    records::gsClosedChildSize.clear();
    *records::Slots().giMDI = 0;
    *records::Slots().giChangedMDI = 0;
    *records::Slots().giNewMDI = 0;
    *records::Slots().giMaxChild = 0;
    auto& C = records::Children();
    // Starting from an empty set drops hooks a previous test added, such as PageDisplays.
    C = records::ChildHooks{};
    // Finds the slot that owns a form. The test of s.form also matters when f is null: without it
    // a formless slot would match and be dereferenced.
    auto childOf = [this](ui::Form* f) {
        for (auto& s : slots)
            if (s.form && s.form.get() == f) return records::ChildWindow{f, &s.form->Text1, &s.form->WebBrowser1};
        return records::ChildWindow{};
    };
    C.MDI = [this](int i) {
        if (i < 0 || i >= static_cast<int>(slots.size())) vb::Raise(vb::err::SubscriptOutOfRange);
        auto& s = slots[i];
        if (!s.form) return records::ChildWindow{};
        return records::ChildWindow{s.form.get(), &s.form->Text1, &s.form->WebBrowser1};
    };
    // The result points into the slot itself. OpenChild can make the vector grow and move its
    // slots, so fetch this again after opening a child; the forms are held by pointer and stay
    // put.
    C.fState = [this](int i) {
        if (i < 0 || i >= static_cast<int>(slots.size())) vb::Raise(vb::err::SubscriptOutOfRange);
        auto& s = slots[i];
        return records::ChildStateRef{&s.Closed, &s.BF, &s.Icon, &s.Size, &s.Caption, &s.SelLength};
    };
    C.UBoundMDI = [this] { return static_cast<int>(slots.size()) - 1; };
    C.ActiveChild = [this, childOf] { return childOf(main->ActiveForm()); };
    C.GetTotalChildren = [this] {
        int n = 0;
        for (auto& s : slots)
            if (s.form && !s.Closed && s.form->Visible()) ++n;
        return n;
    };
    // A window counts only if its tag is a record number: "7" does, "online" does not.
    C.IsActiveDBform = [this] {
        for (auto& s : slots)
            if (s.form && !s.Closed && s.form->Visible() && records::detail::IsDigits(vb::CStr(s.form->Text1.Tag())))
                return true;
        return false;
    };
    C.GetChildDocNum = [this](int i) {
        auto& s = slots.at(i);
        std::string tag = s.form ? vb::CStr(s.form->Text1.Tag()) : "";
        return !s.Closed && records::detail::IsDigits(tag) ? vb::CLng(vb::Variant(vb::Trim(tag))) : 0;
    };
    // Calls are counted before the failure switch is looked at, so a test can check how often the
    // store retried. A failed call leaves giNewMDI as it was.
    C.ShowNewChild = [this](const std::string& target, bool) {
        ++showNewChildCalls;
        if (childFactoryFails) return;
        auto& c = OpenChild(records::detail::CurrentDocNum());
        c.Caption(vb::ToText(records::Rst()->Value("Title")));  // a new row has no title yet
        *records::Slots().giNewMDI = static_cast<std::int16_t>(slots.size() - 1);
    };
    records::Others() = records::OtherHooks{};
}

void RecordsTest::TearDown() {
    // Forms are unloaded while their slots still own them, and the children go before the main
    // window.
    for (auto& s : slots)
        if (s.form) s.form->Unload();
    slots.clear();
    if (main) main->Unload();
    main.reset();
    records::Header() = records::RecordHeader{};
    records::Children() = records::ChildHooks{};
    // The shared recordsets are released before the database they read is closed.
    records::RstKeys().reset();
    records::RstPrefs().reset();
    records::Rst().reset();
    if (records::Db()) records::Db()->Close();
    records::Db().reset();
    locale.reset();
    harness::ProgramTest::TearDown();
}

// Row 1 comes from SetUp, so AddRows(3) inserts only 2 and 3, and AddRows(1) none. The requery
// lets the shared recordset see the new rows.
void RecordsTest::AddRows(int n) {
    for (int i = 2; i <= n; ++i)
        Exec("INSERT INTO Imports (DocNum, Title, Text1) VALUES (?, ?, ?)",
             {vb::Variant(i), vb::Variant("Title " + std::to_string(i)), vb::Variant("text " + std::to_string(i))});
    records::Rst()->Requery();
}

// Reads through a recordset of its own, so the shared current row does not move. Empty means there
// is no such record; Null means the record exists but the column has no value.
vb::Variant RecordsTest::Column(std::int32_t docNum, const std::string& column) {
    auto rs = records::Db()->OpenRecordset("SELECT * FROM Imports WHERE DocNum = ?", dao::dbOpenDynaset, {vb::Variant(docNum)});
    if (rs->EOF_()) return vb::Variant::Empty();
    return rs->Value(column);
}

std::vector<std::int32_t> RecordsTest::DocNums() {
    std::vector<std::int32_t> out;
    auto rs = records::Db()->OpenRecordset("SELECT DocNum FROM Imports ORDER BY DocNum");
    while (!rs->EOF_()) {
        out.push_back(vb::CLng(rs->Value("DocNum")));
        rs->MoveNext();
    }
    return out;
}

void RecordsTest::GoTo(std::int32_t docNum) { records::Rst()->FindFirst("[DocNum] = ?", {vb::Variant(docNum)}); }

// For record 7 as the first child, the form is tagged "1" (its slot) and Text1 "7" (its record).
// The record's text is not loaded and its existence is not checked.
TestChild& RecordsTest::OpenChild(std::int32_t docNum) {
    slots.emplace_back();
    auto& s = slots.back();
    s.form = std::make_unique<TestChild>();
    int slot = static_cast<int>(slots.size()) - 1;
    s.form->Tag(vb::Variant(std::to_string(slot)));
    s.form->Text1.Tag(vb::Variant(std::to_string(docNum)));
    s.Icon = "rtb";
    s.form->Show();
    *records::Slots().giMDI = static_cast<std::int16_t>(slot);
    return *s.form;
}

void RecordsTest::SetPref(const std::string& name, const vb::Variant& v) {
    auto& p = records::RstPrefs();
    p->Edit();
    p->Fields(name) = v;
    p->Update();
}

}  // namespace rectest
