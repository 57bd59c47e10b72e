#include "app/keydelivery.h"

#include <memory>

#include "platform/os/keys.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

namespace app {

namespace {

class FocusedControlSink : public os::KeySink {
public:
    void Deliver(const std::vector<os::KeyStroke>& strokes) override {
        for (const auto& s : strokes) {
            // The focus may move while a key is handled: each key goes to
            // the control that has it at that moment.
            if (ui::Control* target = ui::FocusedControl()) target->UserKey(s.keyCode, s.shift, s.ascii);
        }
    }
};

}  // namespace

void InstallFocusedControlKeySink() { os::SetKeySink(std::make_shared<FocusedControlSink>()); }

void DeliverKeyEvents(const std::vector<KeyEvent>& events) {
    if (!os::GetKeySink()) InstallFocusedControlKeySink();
    os::SendInput(events);
}

}  // namespace app

void SendKeysInput(const std::string& keys, bool) {
    std::vector<app::KeyEvent> events = app::ParseKeyString(keys);
    if (!events.empty()) app::DeliverKeyEvents(events);
}
