// The desktop view under test: a Qt application on the offscreen platform,
// the Qt loop and services installed, and the view attached, as the program
// runs them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <set>

#include "gui/qt_loop.h"
#include "gui/qt_services.h"
#include "gui/view.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"

namespace guitest {

QApplication& App();

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets Qt run what is waiting (layouts, paints, posted work).
    static void Settle(int ms = 0);
    static QWidget* W(const ui::Control& c) { return gui::View::Instance().WidgetOf(c); }
    static QWidget* Win(const ui::Form& f) { return gui::View::Instance().WindowOf(f); }

    gui::QtLoop loop;
    gui::QtServices services;
};

// Distinct colours in a region of an image: a blank area has one.
int ColourCount(const QImage& image, const QRect& region);

}  // namespace guitest
