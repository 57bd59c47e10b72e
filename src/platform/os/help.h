// The help viewer hand-off: the program shows its help pages in a viewer of
// its own (its browser) and registers it here; the layers below only ask
// for a topic to be shown. With no viewer registered nothing is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace os {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Shows `topic` ("" for the contents) of the help in `helpFile`; false
    // when it cannot be shown.
    virtual bool Show(const std::string& helpFile, const std::string& topic) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // A number naming the open help window, 0 when none is open.
    virtual long Handle() const { return IsOpen() ? 1 : 0; }
};

// Records what was asked for; what tests register.
class RecordingHelpViewer : public HelpViewer {
public:
    struct Shown {
        std::string helpFile, topic;
    };
    bool Show(const std::string& helpFile, const std::string& topic) override {
        shown.push_back(Shown{helpFile, topic});
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    std::vector<Shown> shown;
    bool open = false;
};

void SetHelpViewer(std::shared_ptr<HelpViewer> viewer);
std::shared_ptr<HelpViewer> GetHelpViewer();  // null when none is registered

bool ShowHelp(const std::string& helpFile, const std::string& topic = {});
void CloseHelp();
bool HelpIsOpen();
long HelpWindowHandle();

}  // namespace os
