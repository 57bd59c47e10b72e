// Control arrays: controls that share a name and are told apart by Index.
// Element 0 (or the designed ones) are made with the form; Load(i) adds an
// element at run time like the lowest one (hidden), Unload(i) removes it.
// A form wires the array's events once with OnEach: every element, also one
// loaded later, gets its handlers with its own index.
//
//   ui::ControlArray<ui::Menu> mnuWindowArrange{this, "mnuWindowArrange", [this](int i) {
//       return std::make_unique<ui::Menu>(this, "mnuWindowArrange", &mnuWindow);
//   }};
//   mnuWindowArrange.OnEach([this](ui::Menu& m, int Index) {
//       m.Click = [this, Index] { mnuWindowArrange_Click(Index); };
//   });
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/vb/error.h"

namespace ui {

template <class T>
class ControlArray {
public:
    using Factory = std::function<std::unique_ptr<T>(int index)>;
    using Wiring = std::function<void(T&, int)>;

    ControlArray(Form* form, std::string name, Factory make, std::vector<int> designed = {0})
        : form_(form), name_(std::move(name)), make_(std::move(make)) {
        for (int i : designed) Create(i, false);
    }

    // Element i; raises 340 when there is none.
    T& operator()(int i) const {
        auto it = items_.find(i);
        if (it == items_.end())
            vb::Raise(vb::err::ControlArrayElementMissing,
                      "Control array element '" + std::to_string(i) + "' doesn't exist");
        return *it->second;
    }
    bool Exists(int i) const { return items_.count(i) != 0; }
    int Count() const { return static_cast<int>(items_.size()); }
    int LBound() const { return items_.empty() ? 0 : items_.begin()->first; }
    int UBound() const { return items_.empty() ? -1 : items_.rbegin()->first; }
    const std::string& Name() const { return name_; }

    // Adds element i (360 when it exists already): a copy of the lowest
    // element's geometry, text and font, not visible.
    T& Load(int i) {
        if (items_.count(i)) vb::Raise(360, "Object already loaded");
        return Create(i, true);
    }
    // Removes element i; designed elements cannot be removed (362).
    void Unload(int i) {
        auto it = items_.find(i);
        if (it == items_.end()) vb::Raise(vb::err::ControlArrayElementMissing);
        if (designed_.count(i)) vb::Raise(362, "Can't unload controls created at design time");
        items_.erase(it);
    }

    void OnEach(Wiring w) {
        wiring_ = std::move(w);
        for (auto& [i, c] : items_) wiring_(*c, i);
    }

    // Elements in index order.
    std::vector<T*> Elements() const {
        std::vector<T*> out;
        for (auto& [i, c] : items_) out.push_back(c.get());
        return out;
    }

private:
    T& Create(int i, bool runtime) {
        std::unique_ptr<T> c = make_(i);
        c->SetIndex(i);
        if (runtime && !items_.empty()) {
            const T& model = *items_.begin()->second;
            c->Move(model.Left(), model.Top(), model.Width(), model.Height());
            c->Font(model.Font());
            c->Visible(false);
        }
        T& ref = *c;
        items_[i] = std::move(c);
        if (!runtime) designed_[i] = true;
        if (wiring_) wiring_(ref, i);
        return ref;
    }
    Form* form_;
    std::string name_;
    Factory make_;
    Wiring wiring_;
    std::map<int, std::unique_ptr<T>> items_;
    std::map<int, bool> designed_;
};

}  // namespace ui
