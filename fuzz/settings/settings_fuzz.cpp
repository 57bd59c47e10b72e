// libFuzzer target for the settings file reader, which every start of the
// program runs over a file the user may have edited by hand: any bytes as a
// settings file must read without a crash, a hang or a sanitizer report, and
// a save must lose nothing that was read. What the writer makes of what was
// read reads back the same, and a key saved through the store leaves every
// other key reading as it did.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/common/scratch.h"
#include "platform/os/settings.h"
#include "platform/os/settings_file.h"

namespace sf = os::settings_file;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The writer leaves out sections that hold no key.
sf::Ini WithKeys(sf::Ini ini) {
    std::erase_if(ini, [](const sf::Section& s) { return s.entries.empty(); });
    return ini;
}

bool Same(const sf::Ini& a, const sf::Ini& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].entries.size() != b[i].entries.size()) return false;
        for (std::size_t k = 0; k < a[i].entries.size(); ++k)
            if (a[i].entries[k].key != b[i].entries[k].key || a[i].entries[k].value != b[i].entries[k].value)
                return false;
    }
    return true;
}

const char kAbsent[] = "\x01(absent)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        const std::string f = ScratchFolder("settings-fuzz");
        os::SetSettingsFolder(f);
        return f;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    const sf::Ini read = sf::Parse(text);
    const std::string written = sf::Format(read);
    if (!Same(sf::Parse(written), WithKeys(read)))
        Fail("the settings written back read otherwise:\n--- read\n" + text + "\n--- written\n" + written);

    // The same bytes as a file of the store, read and saved as the program
    // does. Each input gets a file of its own name: the store keeps a file it
    // has read while the file stays the same, and two inputs written within
    // the file system's clock tick could look the same to it.
    static unsigned long n = 0;
    const std::string app = "fuzz" + std::to_string(n++);
    const std::string file = os::SettingsFile(app);
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        Fail("cannot write " + file);
    }
    for (const auto& sec : read)
        for (const auto& e : sec.entries)
            if (os::GetSetting(app, sec.name, e.key, kAbsent) != e.value)
                Fail("the store reads another value for [" + sec.name + "] " + e.key);
    if (!os::SaveSetting(app, "Fuzz Saved", "Key", "value")) Fail("a save failed");
    for (const auto& sec : read)
        for (const auto& e : sec.entries) {
            if (sec.name == "Fuzz Saved" && e.key == "Key") continue;
            if (os::GetSetting(app, sec.name, e.key, kAbsent) != e.value)
                Fail("a save lost [" + sec.name + "] " + e.key);
        }
    if (os::GetSetting(app, "Fuzz Saved", "Key") != "value") Fail("the saved key does not read back");
    std::remove(file.c_str());
    return 0;
}
