// Which peer a control gets, and the helpers the peer families share.
#include "gui/peers_internal.h"

#include <QLineEdit>

#include "gui/convert.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"

namespace gui {

bool Is(std::string_view p, std::initializer_list<std::string_view> names) {
    if (p.empty()) return true;
    for (auto n : names)
        if (p == n) return true;
    return false;
}

// Only the horizontal part varies: text stays vertically centred, and a value that is neither
// right nor centre reads as left.
Qt::Alignment ToAlignment(int a) {
    switch (a) {
        case ui::vbRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
        case ui::vbCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QPixmap PixmapOf(ui::ImageList* list, const vb::Variant& which) {
    if (!list || which.IsEmpty() || which.IsNull()) return {};
    if (which.IsString() && vb::CStr(which).empty()) return {};
    // A vb::Error raised by the lookup ends here as a null pixmap, so callers test isNull and need
    // no handler of their own.
    try {
        return ToPixmap(list->ListImages(which).Picture);
    } catch (const vb::Error&) {
    }
    return {};
}

QIcon ImageOf(ui::ImageList* list, const vb::Variant& which) {
    QPixmap pm = PixmapOf(list, which);
    return pm.isNull() ? QIcon() : QIcon(pm);
}

void LineEditSelection(const QLineEdit& w, int& start, int& length) {
    int from = w.cursorPosition(), to = from;
    // The caret may sit at either end of a selection, so the start is read from the selection
    // itself; with none, both ends stay at the caret and the length comes out 0.
    if (w.hasSelectedText()) {
        from = w.selectionStart();
        to = from + static_cast<int>(w.selectedText().size());
    }
    const QString text = w.text();
    start = FromQtPos(text, from, false);
    length = FromQtPos(text, to, false) - start;
}

std::unique_ptr<ControlPeer> MakeControlPeer(ui::Control& c, FormPeer& f) {
    // Families are asked in this order and the first peer made wins; MakePlainPeer takes what they
    // all refuse, so it must come last.
    static const PeerMaker families[] = {MakeBasicPeer, MakeTextPeer, MakeListPeer,
                                         MakeTreePeer,  MakeBarPeer,  MakeBrowserPeer};
    if (auto p = FirstPeer(families, c, f)) return p;
    return MakePlainPeer(c, f);
}

}  // namespace gui
