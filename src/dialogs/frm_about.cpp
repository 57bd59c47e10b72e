/*
 * Builds and runs the About box, and turns the maker's address into a mailto link. The constructor
 * lays out the controls and connects their handlers; Form_Load then fills in the pictures, the
 * build number and the address before it starts the timer. From then on the timer alone drives the
 * icon animation and the sound, through a tick counter and a mute flag that the sound button
 * flips. The address is read from the settings both for display and for the link, and MailLink
 * decides whether a click may open it.
 */
#include "dialogs/frm_about.h"

#include <cctype>
#include <cstdio>
#include <functional>

#include "app/boxes.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/errlog.h"
#include "app/waits.h"
#include "dialogs/registry_value.h"
#include "dialogs/steps.h"
#include "platform/os/shell.h"
#include "platform/os/sysinfo.h"
#include "platform/os/version.h"
#include "platform/vb/format.h"
#include "platform/os/sound.h"
#include "platform/ui/picture.h"
#include "platform/ui/screen.h"
#include "platform/vb/error.h"

ui::FormRef<frmAbout1Form> frmAbout1;

namespace dialogs {

std::string InformationAddress() { return GetSetting("Options", "Information Address", "info@enotra.invalid"); }

std::string MailLink(const std::string& address) {
    // One local part, one "@", a domain with a dot: nothing that could add
    // a subject, a body or an attachment to the message.
    const auto at = address.find('@');
    // The second search starts behind the first "@", so exactly one is let through; an empty part
    // before it is refused as well. Every refusal here returns an empty link, which the caller
    // takes as nothing to open.
    if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos) return {};
    const std::string domain = address.substr(at + 1);
    // The test for a dot comes first for a reason: an empty domain has none, so front() and back()
    // are not reached on an empty string.
    if (domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.') return {};
    for (unsigned char c : domain)
        if (!std::isalnum(c) && c != '.' && c != '-') return {};
    std::string link = "mailto:";
    for (std::size_t i = 0; i < address.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (c <= ' ' || c >= 0x7F || c == '?' || c == '&' || c == '#' || c == '/' || c == ':') return {};
        // Letters, digits and these marks pass as they are; whatever else got through the test
        // above is percent-encoded, so a local part "a+b" becomes "a%2Bb" and a literal percent
        // sign becomes "%25".
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~' || c == '@') {
            link += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing zero; c is below 0x7F
            // here, so two digits are enough.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            link += hex;
        }
    }
    return link;
}

}  // namespace dialogs

using dialogs::Step;

frmAbout1Form::frmAbout1Form()
    : ui::Form("frmAbout1"),
      Image1(this, "Image1"),
      lblProductShadow(this, "lblProductShadow"),
      lblProduct(this, "lblProduct"),
      lblRegistered(this, "lblRegistered"),
      Label11(this, "Label11"),
      Label6(this, "Label6"),
      Image2(this, "Image2"),
      shpBoxGrey(this, "shpBoxGrey"),
      shpBoxWhite(this, "shpBoxWhite"),
      lblQuestions(this, "lblQuestions"),
      lblInfoEmail(this, "lblInfoEmail"),
      cmdOK(this, "cmdOK", nullptr, "&Close"),
      cmdSysInfo(this, "cmdSysInfo", nullptr, "&System Info..."),
      cmdSound(this, "cmdSound", nullptr, "&No Sound"),
      Timer1(this, "Timer1", 0, true) {
    BorderStyle(ui::vbFixedToolWindow);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move((ui::Screen().Width() - 7455) / 2, (ui::Screen().Height() - 5985) / 2, 7455, 5985);
    Image1.Move(0, 0, 7455, 5985);
    Image1.Stretch(true);
    const ui::FontInfo name{"Verdana", 21.75f, true, true};
    lblProductShadow.Font(name);
    lblProductShadow.BackStyle(0);
    lblProductShadow.ForeColor(ui::RGB(0, 0, 0));
    lblProductShadow.Caption("eNotra Scrivlet");
    lblProductShadow.Move(1226, 622, 5000, 600);
    lblProduct.Font(name);
    lblProduct.BackStyle(0);
    lblProduct.ForeColor(ui::RGB(255, 255, 255));
    lblProduct.Caption("eNotra Scrivlet");
    lblProduct.Move(1200, 600, 5000, 600);
    lblRegistered.BackStyle(0);
    lblRegistered.ForeColor(ui::RGB(255, 255, 255));
    lblRegistered.Caption("\xC2\xAE");
    lblRegistered.Move(5500, 600, 300, 300);
    const ui::FontInfo version{"Verdana", 12.0f};
    for (ui::Label* l : {&Label11, &Label6}) {
        l->Font(version);
        l->BackStyle(0);
        l->ForeColor(ui::RGB(64, 64, 64));
    }
    Label11.Caption("          " + app::ShownVersion());
    Label11.Move(600, 1500, 3300, 360);
    Label6.Move(3960, 1500, 2400, 360);
    Image2.Move(360, 600, 480, 480);
    shpBoxGrey.Move(1440, 2760, 4575, 1095);
    shpBoxGrey.BorderColor(ui::RGB(128, 128, 128));
    shpBoxWhite.Move(1455, 2775, 4575, 1095);
    shpBoxWhite.BorderColor(ui::RGB(255, 255, 255));
    lblQuestions.BackStyle(0);
    lblQuestions.Alignment(ui::vbCenter);
    lblQuestions.Caption("For questions or comments, e-mail us at");
    lblQuestions.Move(1560, 2940, 4335, 255);
    lblInfoEmail.BackStyle(0);
    lblInfoEmail.Alignment(ui::vbCenter);
    lblInfoEmail.Font({"Tahoma", 9.0f});
    lblInfoEmail.ForeColor(ui::RGB(0, 0, 128));
    lblInfoEmail.Move(1560, 3300, 4335, 300);
    cmdOK.Move(600, 4680, 1695, 420);
    cmdOK.Default(true);
    cmdOK.Cancel(true);
    cmdSysInfo.Move(2880, 4680, 1695, 420);
    cmdSound.Move(5160, 4680, 1695, 420);

    cmdOK.Click = [this] { Unload(); };
    cmdSysInfo.Click = [this] { StartSysInfo(); };
    cmdSound.Click = [this] { cmdSound_Click(); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    lblInfoEmail.MouseMove = [this](int, int, float, float) {
        Step([this] {
            lblInfoEmail.MouseIcon(ui::LoadPicture(gsAppPath + "/hand.cur"));
            lblInfoEmail.MousePointer(ui::vbCustom);
        });
        lblInfoEmail.ForeColor(ui::RGB(255, 0, 0));
        lblInfoEmail.FontBold(true);
        lblInfoEmail.FontSize(10);
        app::DoEventsOnce();
    };
    // The label has no handler for the pointer leaving it, so the background picture, which fills
    // the form, takes the link's hover look away once the pointer moves over it.
    Image1.MouseMove = [this](int, int, float, float) {
        lblInfoEmail.ForeColor(ui::RGB(0, 0, 255));
        lblInfoEmail.FontBold(false);
        lblInfoEmail.FontSize(9);
        app::DoEventsOnce();
    };
    lblInfoEmail.MouseUp = [this](int, int, float, float) { lblInfoEmail_MouseUp(); };
}

void frmAbout1Form::Form_Load() {
    auto step = [](const std::function<void()>& f) { dialogs::LoadStep("frmAbout1", 0, app::vbOKOnly, f); };
    step([this] {
        KeyPreview(true);
        lblInfoEmail.FontUnderline(true);
    });
    step([this] { Caption("  About eNotra Scrivlet"); });
    step([this] { Label6.Caption("Build " + std::to_string(app::ProgramBuild())); });
    step([this] { lblInfoEmail.Caption(dialogs::InformationAddress()); });
    step([this] { Image1.Picture(ui::LoadPicture(gsAppPath + "/about.jpg")); });
    step([this] { Image2.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico")); });
    // The timer was built enabled but with an interval of 0; setting 250 milliseconds last starts
    // the ticks after the pictures have been dealt with.
    step([this] { Timer1.Interval(250); });
}

// Ticks come every 250 ms. The 20th, after 5 seconds, shows the second icon, plays the sound
// unless muted and sets the counter to 0; the next tick makes it 1 and brings the first icon back.
// The second icon is thus seen for one tick in twenty, and the counter never passes 20.
void frmAbout1Form::Timer1_Timer() {
    ++miAnimTick;
    if (miAnimTick % 20 == 0) {
        Step([this] { Image2.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2b.ico")); });
        if (!mfNoSound) {
            const std::string sound = gsAppPath + "/squawk1.wav";
            if (FileExist(sound)) Step([&] { os::PlaySound(sound); });
        }
        miAnimTick = 0;
    }
    if (miAnimTick == 1) Step([this] { Image2.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico")); });
}

// The caption names what the next click will do, not the present state, so flag and caption must
// change together.
void frmAbout1Form::cmdSound_Click() {
    if (mfNoSound) {
        mfNoSound = false;
        cmdSound.Caption("No Sound");
    } else {
        mfNoSound = true;
        cmdSound.Caption("Play Sound");
    }
}

void frmAbout1Form::lblInfoEmail_MouseUp() {
    // The desktop's mail program opens a message to the plain address; the
    // box closes whether or not one opened.
    Step([] {
        // The address is read anew rather than taken from the label, which shows the setting even
        // where MailLink refuses it.
        const std::string link = dialogs::MailLink(dialogs::InformationAddress());
        if (!link.empty()) os::ShellOpen(link);
    });
    Unload();
}

void frmAbout1Form::StartSysInfo() {
    // The system information tool a configuration names is never started:
    // a command from outside would run as it stands. What the program knows
    // of the system it runs on is shown instead.
    Step([] {
        const os::RealSystem real = os::GetRealSystem();
        std::string system = real.sysname.empty() ? std::string("unknown") : real.sysname;
        if (!real.release.empty()) system += " " + real.release;
        if (!real.machine.empty()) system += " (" + real.machine + ")";
        // Integer division drops the part of a megabyte: 8,589,934,592 bytes give 8192, shown as
        // 8,192.
        const std::uint64_t mb = os::TotalPhysicalMemory() / (1024 * 1024);
        std::string free = "unknown";
        // Without a result from GetDiskSpace the text stays "unknown", so the box can still be
        // shown.
        if (auto space = os::GetDiskSpace(gsDataPath))
            free = vb::FormatAsNumber(static_cast<double>(space->free / (1024 * 1024)), "###,###,##0") + " MB";
        app::Box(app::Lines({"System Information", "", "System:  " + system,
                             "Memory:  " + vb::FormatAsNumber(static_cast<double>(mb), "###,###,##0") + " MB",
                             "Free space for the data folder:  " + free, "Data folder:  " + gsDataPath}),
                 app::vbOKOnly | app::vbInformation, "  System Information");
    });
}

bool frmAbout1Form::GetKeyValue(std::uint32_t KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                                std::string& KeyVal) {
    // Cleared first, so that a failed lookup cannot leave the caller's old text looking like a
    // value found.
    KeyVal.clear();
    return dialogs::RegistryText(KeyRoot, KeyName, SubKeyRef, KeyVal);
}

// Code 27 is Esc. The form gets the key ahead of the focused button because Form_Load turned
// KeyPreview on.
void frmAbout1Form::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 27) Unload();
}
