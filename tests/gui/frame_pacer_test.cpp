// A window changed and repainted far more often than a screen shows it, as
// a capture's progress window is: it paints at most once a frame, and what
// it last was told is what it shows once the frame is over.
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTest>

#include "gui_fixture.h"
#include "platform/ui/basic_controls.h"

namespace {

using guitest::GuiTest;

struct Progress : ui::Form {
    ui::Label lblFile{this, "lblFile", nullptr, ""};
    Progress() : Form("frmProgress") {
        Caption("Progress");
        Width(4800);
        Height(1800);
        lblFile.Move(120, 120, 4000, 300);
    }
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(GuiTest, AWindowUpdatedThousandsOfTimesPaintsOncePerFrameAndShowsTheLast) {
    Progress f;
    f.Show();
    ASSERT_NE(Win(f), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Win(f)));
    Settle();
    auto* label = qobject_cast<QLabel*>(W(f.lblFile));
    ASSERT_NE(label, nullptr);
    PaintCounter counter;
    label->installEventFilter(&counter);

    QElapsedTimer took;
    took.start();
    constexpr int kChanges = 3000;
    for (int i = 1; i <= kChanges; ++i) {
        f.lblFile.Caption("file " + std::to_string(i));
        f.Refresh();
        loop.DoEvents();
    }
    const qint64 ms = took.elapsed();
    // One paint a frame of the time taken, and a few to spare.
    EXPECT_LE(counter.paints, ms / 16 + 3) << counter.paints << " paints in " << ms << " ms";

    // The frame over, the window shows the last name.
    const int before = counter.paints;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 1000)) << "the last change never painted";
    EXPECT_EQ(label->text(), QString("file %1").arg(kChanges));
    label->removeEventFilter(&counter);
}

}  // namespace
