// The program's start on the desktop view: real Qt windows on the offscreen
// platform, Qt WebEngine for the pages, both clocks run by Settle; what the
// user sees, read back from the windows.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <string>

#include "gui/view.h"
#include "program_fixture.h"

namespace web {
class WebBrowser;
}

namespace programtest {

class DesktopStart : public ProgramStart {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lets both clocks run: the program's timers and Qt's own events.
    void Settle(int ms);
    // Settles until `done` holds or `ms` have passed; whether it holds.
    bool SettleUntil(const std::function<bool()>& done, int ms);
    // The text the browser's page shows, as the page itself gives it.
    std::string PageText(web::WebBrowser& browser);
    // Saves a picture of what the user sees for a look by eye.
    static bool SaveShot(const QImage& shot, const QString& name);
};

// How many colours a region shows (every second pixel): a blank area shows
// one or two.
int Colours(const QImage& image, const QRect& region);

}  // namespace programtest
