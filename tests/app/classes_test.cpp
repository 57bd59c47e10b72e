#include <gtest/gtest.h>

#include "app/classes.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"

namespace {
class Window : public ui::Form {
public:
    Window() : ui::Form("frmAny") {}
};

int Find(const CFormBorder& b, int id) {
    const auto& m = b.SystemMenu();
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i].id == id) return static_cast<int>(i);
    return -1;
}
}  // namespace

TEST(CFormBorderTest, SystemMenuAndCaptionButtons) {
    CFormBorder none;
    none.Client(nullptr);
    EXPECT_EQ(none.hWnd(), 0);
    none.Moveable(false);  // no client: no effect
    EXPECT_TRUE(none.Moveable());

    Window w;
    w.Load();
    CFormBorder b;
    b.Client(&w);
    EXPECT_EQ(b.hWnd(), w.hWnd());
    b.Moveable(false);
    int move = Find(b, 28688);
    ASSERT_GE(move, 0);
    EXPECT_EQ(b.SystemMenu()[static_cast<size_t>(move)].state, 1);
    EXPECT_FALSE(b.Moveable());
    b.Moveable(true);
    ASSERT_GE(Find(b, CFormBorder::SC_MOVE), 0);
    EXPECT_EQ(b.SystemMenu()[static_cast<size_t>(Find(b, CFormBorder::SC_MOVE))].state, 0);

    size_t items = b.SystemMenu().size();
    b.RemoveMenuItem(CFormBorder::SC_CLOSE);
    EXPECT_EQ(b.SystemMenu().size(), items - 2);  // Close and the separator above it
    EXPECT_LT(Find(b, CFormBorder::SC_CLOSE), 0);
    EXPECT_LT(Find(b, CFormBorder::kSeparator), 0);
    b.RemoveMenuItem(CFormBorder::SC_MAXIMIZE);
    EXPECT_FALSE(w.MaxButton());
    b.TopMost(true);
    EXPECT_TRUE(w.TopMost());

    // The menu opens at a point given as two signed 16-bit numbers.
    try {
        b.ShowSysMenu(32768, 0);
        ADD_FAILURE() << "no overflow";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::err::Overflow);
    }
    b.ShowSysMenu(-32768, 32767);
    ASSERT_EQ(ui::DefaultHeadlessServices().WindowMenus().size(), 1u);
    EXPECT_EQ(ui::DefaultHeadlessServices().WindowMenus()[0].menu.x, -32768);
    ui::DefaultHeadlessServices().Reset();
}

TEST(CStopWatchTest, CountsTheLoopsMilliseconds) {
    CStopWatch sw;
    EXPECT_EQ(sw.Elapsed(), 0u);
    ui::DefaultHeadlessLoop().Advance(1000);
    EXPECT_EQ(sw.Elapsed(), 1000u);
    sw.Reset();
    EXPECT_EQ(sw.Elapsed(), 0u);
}
