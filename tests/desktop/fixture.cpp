/*
 * Builds one Qt application for the process and, around each test, ties the scripted program to
 * it. SetUp points the current loop, the view, the main-window hooks and the startup callbacks at
 * members of the fixture, so what the program reads or reports lands in `prefs`, `notes`,
 * `address` and `store`. MakeChild then registers a child in the global child arrays and shows it,
 * and Settle lets Qt catch up. TearDown undoes this in an order that matters: the forms go first,
 * then the view, then the loop.
 */
#include "fixture.h"

#include <QTest>

#include "app/capture_state.h"
#include "support/qt_wait.h"

namespace desktoptest {
namespace {

QApplication& App() {
    // One per process, kept: the widgets of every test live under it.
    static QApplication* app = [] {
        // The platform is chosen while QApplication is constructed, so the variables must be set
        // before it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // CI runs as root, where the sandbox cannot start
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser widget needs it
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "test_desktop";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace

gui::QtLoop& DesktopTest::Loop() {
    static gui::QtLoop* loop = new gui::QtLoop;  // kept to the end, as the program's is
    return *loop;
}

void DesktopTest::SetUp() {
    ProgramTest::SetUp();
    App();
    ui::SetCurrentLoop(&Loop());
    gui::View::Instance().Install();
    gsDataPath = S().DocumentsDir().string() + "/eNotra Scrivlet/eNotra";
    nav::ResetState();
    child::ResetChildState();
    auto& m = child::Main();
    // Fresh hooks drop the lambdas of an earlier test, which captured a fixture that is gone.
    // Attach fills them next.
    m = child::MainWindowHooks{};
    store.Attach(m);
    m.GetAddress = [this] { return address; };
    m.SetAddress = [this](const std::string& s) { address = s; };
    // The count test keeps a mere read from adding an entry; an unknown name answers an empty
    // Variant.
    app::Startup().Pref = [this](const std::string& n) { return prefs.count(n) ? prefs[n] : vb::Variant(); };
    app::Startup().SetPref = [this](const std::string& n, const vb::Variant& v) { prefs[n] = v; };
    app::Startup().ShowMessage = [this](const std::string& text, bool) { notes.push_back(text); };
    app::Startup().ShowNewChild = nullptr;
    prefs["Pref02"] = vb::Variant(true);  // pop-ups blocked
    prefs["Pref29"] = vb::Variant(true);
    prefs["Pref31"] = vb::Variant(false);
    prefs["Pref35"] = vb::Variant(true);
    frame->Show();
    Settle();
}

void DesktopTest::TearDown() {
    gfUnloading = true;
    for (int i = child::UBoundMDI(); i >= 1; --i)
        if (child::MDI(i) && child::MDI(i)->Loaded()) child::MDI(i)->Unload();
    child::ReleaseChildArrays();
    keep.clear();
    if (frame.IsLoaded()) frame->Unload();
    gfUnloading = false;
    // Each form still listed lets go of its peer before the view is uninstalled.
    for (ui::Form* f : ui::Forms()) f->AttachPeer(nullptr);
    gui::View::Instance().Uninstall();
    // processEvents alone does not promise to run deferred deletions, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ui::SetCurrentLoop(nullptr);
    ProgramTest::TearDown();
}

child::frmChildForm& DesktopTest::MakeChild(const std::string& kind, const std::string& textTag,
                                            std::vector<float> place) {
    std::shared_ptr<child::frmChildForm> c = child::NewChild();
    std::int16_t slot = child::AddChildSlot();
    child::SetMDI(slot, c);
    c->Tag(vb::Variant(std::to_string(slot)));
    c->Text1.Tag(vb::Variant(textTag));
    child::fState(slot).Icon = kind;
    // Any tag but "online" must start with a number, or stoi throws; an unknown record gives an
    // empty caption.
    if (textTag != "online") {
        // The factory opens a record's child on the current record, its
        // caption the record's title.
        store.title = store.Find(std::stoi(textTag)) ? store.Cur().Title : std::string();
        c->Caption(store.title);
        child::fState(slot).Caption = store.title;
    }
    if (place.size() == 4) c->Move(place[0], place[1], place[2], place[3]);
    c->Show();
    c->Visible(true);
    child::giMDI = slot;
    // The activation starts a record switch; these tests begin after it.
    gfDBNav = false;
    child::gfLocalAddressNav = false;
    keep.push_back(c);
    Settle();
    return *c;
}

bool DesktopTest::WaitFor(const std::function<bool()>& done, int ms) {
    return testwait::Until(done, ms);
}

void DesktopTest::Settle(int ms) {
    QCoreApplication::processEvents();
    if (ms) QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace desktoptest
