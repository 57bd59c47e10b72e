/*
 * Finds out which Windows is running, names it and compares it with wanted versions. A record from
 * the system or from a test goes through OSInfo::Read, which sets the name index and decides
 * whether later checks are passed to the system's verification (NT 5 and later) or worked out
 * here. GetOsEx and GetOS both write the shared gOS, one from the registry and one from an OSInfo,
 * so the later call determines the name.
 */
#include "app/version.h"

#include "app/boxes.h"
#include "app/globals.h"
#include "app/registry.h"
#include "app/text.h"
#include "platform/os/version.h"

namespace app {
namespace {
// Not owned: a test must keep the record alive until it sets another or nullptr, because each
// default-constructed OSInfo reads through this pointer.
const OsVersionRecord* gTestRecord = nullptr;
}
void SetVersionRecordForTesting(const OsVersionRecord* record) { gTestRecord = record; }

OsVersionRecord SystemVersionRecord() {
    OsVersionRecord r;
    os::OsVersionInfo basic;
    // The system call reads the size to learn which structure it was handed, so it must be set
    // beforehand, here and for the extended structure below. If the call fails, the record goes
    // back with its defaults.
    basic.size = 148;
    if (!os::GetVersionExA(&basic)) return r;
    r.platformId = static_cast<std::int32_t>(basic.platformId);
    r.major = static_cast<std::int32_t>(basic.majorVersion);
    r.minor = static_cast<std::int32_t>(basic.minorVersion);
    r.build = static_cast<std::int32_t>(basic.buildNumber);
    // The whole buffer is copied, including what follows the NUL; Read cuts it there.
    r.servicePack.assign(basic.csdVersion, sizeof basic.csdVersion);
    if (r.platformId == 2 && r.major >= 5) {
        os::OsVersionInfoEx ex;
        ex.size = 156;
        // If the extended query fails, the basic fields still stand and the service pack numbers,
        // suites and product type remain 0.
        if (os::GetVersionExA(&ex)) {
            r.spMajor = ex.servicePackMajor;
            r.spMinor = ex.servicePackMinor;
            r.suiteMask = ex.suiteMask;
            r.productType = ex.productType;
        }
    }
    return r;
}
}  // namespace app

namespace {

// Indexed by index_, so the order is fixed: IsWin98, IsNT and IsWin2K test these positions. The
// last entry stands for every NT version from 5 on, which is why GetOS names some of them itself.
const char* const kNames[] = {"Win32s",         "Windows 95",     "Windows 95 OSR 2",
                              "Windows 98",     "Windows 98 Second Edition",
                              "Windows Me",     "Windows NT 3.0", "Windows NT 3.1",
                              "Windows NT 3.5", "Windows NT 4.0", "Windows 2000"};

std::string UpToNul(const std::string& s) {
    auto z = s.find('\0');
    return z == std::string::npos ? s : s.substr(0, z);
}

int Compare3(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// `cmp` is the sign of the running version against the wanted one, so 2 asks whether the running
// one is newer. An unknown check type is never fulfilled.
bool Apply(std::int32_t checkType, int cmp) {
    switch (checkType) {
        case 1: return cmp == 0;
        case 2: return cmp > 0;
        case 3: return cmp >= 0;
        case 4: return cmp < 0;
        case 5: return cmp <= 0;
        default: return false;
    }
}

}  // namespace

OSInfo::OSInfo() {
    Read(app::gTestRecord ? *app::gTestRecord : app::SystemVersionRecord());
}

OSInfo::OSInfo(const app::OsVersionRecord& record) { Read(record); }

void OSInfo::Read(const app::OsVersionRecord& r) {
    if (r.platformId == 2 && r.major >= 5) {
        major_ = r.major;
        minor_ = r.minor;
        build_ = r.build;
        spMajor_ = r.spMajor;
        spMinor_ = r.spMinor;
        spText_ = UpToNul(r.servicePack);
        suite_ = r.suiteMask;
        productType_ = r.productType & 0xFF;
        verify_ = true;
        index_ = 10;
        return;
    }
    major_ = r.major;
    minor_ = r.minor;
    build_ = r.build;
    spText_ = UpToNul(r.servicePack);
    verify_ = false;
    productType_ = 0;
    suite_ = 0;
    if (r.platformId == 1) {
        // The Windows 95 family keeps the version in the upper half of the build number, so only
        // the lower 16 bits are compared: 67109814 is 0x040003B6, which gives 950 and index 1.
        build_ = r.build & 0xFFFF;
        if (major_ == 4 && minor_ == 0) index_ = build_ == 950 ? 1 : 2;
        else if (major_ == 4 && minor_ == 10) index_ = build_ == 1998 ? 3 : 4;
        else if (major_ >= 4 && minor_ > 10) index_ = 5;
    } else if (r.platformId == 2) {
        if (major_ == 4) index_ = 9;
        else if (major_ == 3) index_ = minor_ == 0 ? 6 : minor_ == 1 ? 7 : 0;
        build_ = r.build & 0xFFFF;
        spMajor_ = 0;
        // These systems report the service pack only as text, so its number is the lowest digit
        // from 1 to 6 found there: "Service Pack 3" gives 3. "6a" is handled afterwards and
        // becomes 6 with minor 1.
        for (int d = 1; d <= 6; ++d) {
            if (spText_.find(static_cast<char>('0' + d)) != std::string::npos) {
                spMajor_ = d;
                break;
            }
        }
        if (spText_.find("6a") != std::string::npos) {
            spMajor_ = 6;
            spMinor_ = 1;
        }
    } else {
        index_ = 0;
    }
}

std::string OSInfo::OSName() const {
    return index_ >= 0 && index_ <= 10 ? kNames[index_] : std::string();
}

bool OSInfo::CheckVersion(std::int32_t checkType, std::int32_t majorVersion,
                          std::int32_t minorVersion, std::int32_t buildNumber,
                          std::int32_t spMajor, std::int32_t spMinor) const {
    if (verify_) {
        // One request to the system's verification: each given component
        // with the condition.
        os::OsVersionInfoEx wanted;
        wanted.size = 156;
        std::uint32_t mask = 0;
        std::uint64_t cond = 0;
        // A component counts only when its bit is in the mask and its condition is in `cond`, so
        // both are set together. A negative value sets neither, which leaves it out of the
        // comparison.
        auto add = [&](std::int32_t value, std::uint32_t bit) {
            if (value < 0) return;
            mask |= bit;
            cond = os::VerSetConditionMask(cond, bit, static_cast<std::uint8_t>(checkType));
        };
        if (majorVersion >= 0) wanted.majorVersion = static_cast<std::uint32_t>(majorVersion);
        if (minorVersion >= 0) wanted.minorVersion = static_cast<std::uint32_t>(minorVersion);
        if (buildNumber >= 0) wanted.buildNumber = static_cast<std::uint32_t>(buildNumber);
        if (spMajor >= 0) wanted.servicePackMajor = static_cast<std::uint16_t>(spMajor);
        if (spMinor >= 0) wanted.servicePackMinor = static_cast<std::uint16_t>(spMinor);
        add(minorVersion, os::ver::MinorVersion);
        add(majorVersion, os::ver::MajorVersion);
        add(buildNumber, os::ver::BuildNumber);
        add(spMinor, os::ver::ServicePackMinor);
        add(spMajor, os::ver::ServicePackMajor);
        return os::VerifyVersionInfoA(&wanted, mask, cond);
    }
    if (checkType < 1 || checkType > 5) return false;
    // Major first, then minor, then build, stopping before the first one
    // that is not given.
    int cmp = 0;
    const std::int32_t mine[] = {major_, minor_, build_};
    const std::int32_t want[] = {majorVersion, minorVersion, buildNumber};
    for (int i = 0; i < 3; ++i) {
        // Components that are not given leave `cmp` as it was. For a running 4.10, a wanted 4 with
        // minor -1 stops at 0 and counts as equal; a wanted 4.0 goes on to 10 against 0 and counts
        // as greater.
        if (want[i] < 0) break;
        cmp = Compare3(mine[i], want[i]);
        if (cmp != 0) break;
    }
    return Apply(checkType, cmp);
}

bool OSInfo::CheckSuites(std::int32_t chkSuitesInstalled, bool allSuitesInstalled) const {
    if (!verify_) return false;
    os::OsVersionInfoEx wanted;
    wanted.size = 156;
    std::uint32_t mask = 0;
    std::uint64_t cond = 0;
    if (chkSuitesInstalled > 0) {
        wanted.suiteMask = static_cast<std::uint16_t>(chkSuitesInstalled & 0xFFFF);
        mask = os::ver::SuiteName;
        // And requires all the requested suites, Or at least one of them.
        cond = os::VerSetConditionMask(0, os::ver::SuiteName, allSuitesInstalled ? os::ver::And : os::ver::Or);
    }
    return os::VerifyVersionInfoA(&wanted, mask, cond);
}

std::string GetOsEx() {
    gOS = QueryValue_HKLM("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "ProductName");
    std::string csd = QueryValue_HKLM("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CSDVersion");
    // The flag is only set here, not cleared, so it keeps its earlier value on other systems.
    if (gOS.find('7') != std::string::npos && csd == "Service Pack 1") gfWin7SP1 = true;
    return gOS;
}

void GetOS() {
    try {
        OSInfo os;
        if (os.OSMajorVersion() == 6 && os.OSMinorVersion() == 0) {
            gOS = "Windows Vista";
        } else if (os.OSMajorVersion() == 6 && os.OSMinorVersion() == 1) {
            gOS = "Windows 7";
        } else {
            gOS = os.OSName();
            // This must follow OSName, which gives "Windows 2000" for 5.1 as well.
            if (os.OSMajorVersion() == 5 && os.OSMinorVersion() == 1) gOS = "Windows XP";
        }
        if (giDebug != 0 && gOS.find_first_not_of(' ') == std::string::npos)
            app::Box("Couldn't determine OS ", app::vbCritical, "GetOS");
    } catch (...) {
        app::PassOver();
        // The name keeps what it held; the caller goes on.
    }
}
