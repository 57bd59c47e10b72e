/*
 * Lists the desktop's top-level windows by asking the X server for the window manager's client
 * list, then for each window's title and process id. Xlib is opened at run time, and a missing
 * library, display or property leads to a shorter or empty result, not an error. A replaceable
 * process-wide provider stands in front, and the free functions go through it. Each X11 listing
 * opens and closes its own display connection, so no X state is kept between calls beyond the
 * loaded library.
 */
#include "platform/os/windows.h"

#include <dlfcn.h>

#include <type_traits>

#include "platform/os/files.h"

namespace os {

namespace {

// The few Xlib entry points we need, with their C types spelled out so that
// no X11 headers are needed to build.
using Display = void;
using XWindow = unsigned long;
using Atom = unsigned long;
// Left incomplete on purpose: the handler only receives a pointer to it and never looks inside.
struct XErrorEventOpaque;
using ErrorHandler = int (*)(Display*, XErrorEventOpaque*);

struct Xlib {
    void* lib = nullptr;
    Display* (*OpenDisplay)(const char*) = nullptr;
    int (*CloseDisplay)(Display*) = nullptr;
    Atom (*InternAtom)(Display*, const char*, int) = nullptr;
    XWindow (*DefaultRootWindow)(Display*) = nullptr;
    int (*GetWindowProperty)(Display*, XWindow, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*Free)(void*) = nullptr;
    ErrorHandler (*SetErrorHandler)(ErrorHandler) = nullptr;

    bool Load() {
        lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib) return false;
        // The target type comes from the member passed in, so each pointer gets the signature
        // declared above. Those signatures must match Xlib's own, as the compiler cannot check
        // them against dlsym's result.
        auto sym = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            return fn != nullptr;
        };
        return sym(OpenDisplay, "XOpenDisplay") && sym(CloseDisplay, "XCloseDisplay") &&
               sym(InternAtom, "XInternAtom") && sym(DefaultRootWindow, "XDefaultRootWindow") &&
               sym(GetWindowProperty, "XGetWindowProperty") && sym(Free, "XFree") &&
               sym(SetErrorHandler, "XSetErrorHandler");
    }
};

const Xlib* LoadedXlib() {
    static Xlib x;
    // Loading is tried once per process and a failure is remembered. One missing symbol makes the
    // whole table unusable, so callers that get a pointer may call every entry without a null
    // check.
    static const bool ok = x.Load();
    return ok ? &x : nullptr;
}

// A window that vanishes while we read it raises an X error; the default
// handler would end the program.
int IgnoreXError(Display*, XErrorEventOpaque*) { return 0; }

// X predefines these atoms with fixed numbers, so they need no InternAtom call.
constexpr Atom kXaCardinal = 6;
constexpr Atom kXaString = 31;
constexpr Atom kXaWindow = 33;
constexpr Atom kXaWmName = 39;

struct Property {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
};

// On true the caller owns p.data and must release it with Free. A property of a type other than
// the one asked for can still come back with data but a count of 0, so callers check format and
// count before reading. The length limit is in 32-bit units: 1 << 16 of them allow 262144 bytes.
bool ReadProperty(const Xlib& x, Display* d, XWindow w, Atom name, Atom type, Property& p) {
    unsigned long after = 0;
    p = Property{};
    if (x.GetWindowProperty(d, w, name, 0, 1 << 16, 0, type, &p.type, &p.format, &p.count, &after, &p.data) != 0)
        return false;
    if (!p.data) return false;
    return true;
}

std::string TextProperty(const Xlib& x, Display* d, XWindow w, Atom name, Atom type) {
    Property p;
    if (!ReadProperty(x, d, w, name, type, p)) return {};
    std::string s;
    if (p.format == 8) s.assign(reinterpret_cast<const char*>(p.data), p.count);
    x.Free(p.data);
    return s;
}

// Latin-1 (the old WM_NAME) to UTF-8.
std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two bytes cover the upper half of Latin-1: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9
            // (0x80 | 0x29).
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::shared_ptr<WindowProvider>& CurrentProvider() {
    static std::shared_ptr<WindowProvider> p;
    return p;
}

}  // namespace

std::vector<TopWindow> X11WindowProvider::List() {
    std::vector<TopWindow> out;
    if (Environ("DISPLAY").empty()) return out;
    const Xlib* x = LoadedXlib();
    if (!x) return out;
    Display* d = x->OpenDisplay(nullptr);
    if (!d) return out;
    // The error handler belongs to the whole process, not to this connection, so the earlier one
    // is kept and put back before returning.
    ErrorHandler old = x->SetErrorHandler(IgnoreXError);

    // The last argument asks for existing atoms only. A name nobody has registered gives 0, which
    // is why each atom is tested before use.
    Atom clientList = x->InternAtom(d, "_NET_CLIENT_LIST", 1);
    Atom netName = x->InternAtom(d, "_NET_WM_NAME", 1);
    Atom utf8 = x->InternAtom(d, "UTF8_STRING", 1);
    Atom netPid = x->InternAtom(d, "_NET_WM_PID", 1);
    Property list;
    if (clientList != 0 && ReadProperty(*x, d, x->DefaultRootWindow(d), clientList, kXaWindow, list)) {
        if (list.format == 32) {
            // Format 32 data arrive as an array of C longs.
            const unsigned long* ids = reinterpret_cast<const unsigned long*>(list.data);
            for (unsigned long i = 0; i < list.count; ++i) {
                TopWindow w;
                w.id = ids[i];
                if (w.id == 0) continue;
                if (netName && utf8) w.title = TextProperty(*x, d, ids[i], netName, utf8);
                if (w.title.empty()) w.title = Latin1ToUtf8(TextProperty(*x, d, ids[i], kXaWmName, kXaString));
                Property pid;
                if (netPid && ReadProperty(*x, d, ids[i], netPid, kXaCardinal, pid)) {
                    // Format 32 again means C longs, so the value is read as unsigned long even
                    // where that is 8 bytes wide.
                    if (pid.format == 32 && pid.count >= 1)
                        w.pid = static_cast<std::int64_t>(*reinterpret_cast<const unsigned long*>(pid.data));
                    x->Free(pid.data);
                }
                out.push_back(std::move(w));
            }
        }
        x->Free(list.data);
    }
    x->SetErrorHandler(old);
    x->CloseDisplay(d);
    return out;
}

std::shared_ptr<WindowProvider> GetWindowProvider() {
    auto& p = CurrentProvider();
    // The display is looked at only while no provider is set. A later change of DISPLAY does not
    // switch the kind of provider until null is set.
    if (!p) {
        if (!Environ("DISPLAY").empty()) p = std::make_shared<X11WindowProvider>();
        else p = std::make_shared<FixedWindowProvider>();
    }
    return p;
}

void SetWindowProvider(std::shared_ptr<WindowProvider> provider) { CurrentProvider() = std::move(provider); }

std::vector<TopWindow> TopLevelWindows() { return GetWindowProvider()->List(); }

std::string WindowText(std::uint64_t id) {
    // Every call fetches a fresh list. An untitled window and an unknown id both give an empty
    // string.
    for (const auto& w : TopLevelWindows())
        if (w.id == id) return w.title;
    return {};
}

}  // namespace os
