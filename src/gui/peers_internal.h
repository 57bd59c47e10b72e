// What the peer files of this folder share: the factory of each control
// family, which MakeControlPeer asks in turn, and the small readings of the
// model that more than one family needs. Not for use outside src/gui.
#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "gui/view.h"
#include "platform/vb/variant.h"

namespace ui {
class ImageList;
}

namespace gui {

// Whether a change of `p` touches one of `names`; "" (all properties) does.
bool Is(std::string_view p, std::initializer_list<std::string_view> names);
Qt::Alignment ToAlignment(int alignment);
// A picture of a control's image list by index or key; a null pixmap when none.
QPixmap PixmapOf(ui::ImageList* list, const vb::Variant& which);
QIcon ImageOf(ui::ImageList* list, const vb::Variant& which);
// The caret or selection a one-line edit shows, in the model's positions.
void LineEditSelection(const QLineEdit& w, int& start, int& length);

using PeerMaker = std::unique_ptr<ControlPeer> (*)(ui::Control&, FormPeer&);

// The peer of a `Model` control, or null when the control is of another type.
template <class Model, class P>
std::unique_ptr<ControlPeer> Try(ui::Control& c, FormPeer& f) {
    if (auto* m = dynamic_cast<Model*>(&c)) return std::make_unique<P>(*m, f);
    return nullptr;
}

// The first peer one of `makers` makes, or null.
template <std::size_t N>
std::unique_ptr<ControlPeer> FirstPeer(const PeerMaker (&makers)[N], ui::Control& c, FormPeer& f) {
    for (PeerMaker m : makers)
        if (auto p = m(c, f)) return p;
    return nullptr;
}

// Each family's peers; null for a control of none of its types.
std::unique_ptr<ControlPeer> MakeBasicPeer(ui::Control& c, FormPeer& f);
std::unique_ptr<ControlPeer> MakeTextPeer(ui::Control& c, FormPeer& f);
std::unique_ptr<ControlPeer> MakeListPeer(ui::Control& c, FormPeer& f);
std::unique_ptr<ControlPeer> MakeTreePeer(ui::Control& c, FormPeer& f);
std::unique_ptr<ControlPeer> MakeBarPeer(ui::Control& c, FormPeer& f);
std::unique_ptr<ControlPeer> MakeBrowserPeer(ui::Control& c, FormPeer& f);
// A control of a type without a widget of its own: its place shows.
std::unique_ptr<ControlPeer> MakePlainPeer(ui::Control& c, FormPeer& f);

}  // namespace gui
