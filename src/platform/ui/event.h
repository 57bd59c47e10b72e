// Events of forms and controls. A form wires its handlers in its constructor,
// in the runtime's naming: `txtTitle.Change = [this] { txtTitle_Change(); };`
// Assigning replaces the handlers; Connect adds one more (the desktop view and
// tests use that without disturbing the program's own handler).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler h) {
        handlers_ = std::make_shared<std::vector<Handler>>();
        if (h) handlers_->push_back(std::move(h));
        return *this;
    }
    void Connect(Handler h) {
        if (!h) return;
        auto next = std::make_shared<std::vector<Handler>>(handlers_ ? *handlers_ : std::vector<Handler>{});
        next->push_back(std::move(h));
        handlers_ = std::move(next);
    }
    void Clear() { handlers_.reset(); }
    explicit operator bool() const { return handlers_ && !handlers_->empty(); }

    // Raises the event. A handler may rewire the event while it runs: the
    // handlers that were wired when the event was raised all run.
    void operator()(Args... args) const {
        if (!handlers_) return;
        auto keep = handlers_;
        for (const auto& h : *keep) h(args...);
    }

private:
    std::shared_ptr<std::vector<Handler>> handlers_;
};

}  // namespace ui
