/*
 * Answers version queries from one fixed record, built on first use from the reported constants,
 * and separately reads the real kernel's identity from uname. A caller either copies the record
 * out, or builds a condition mask component by component and has wanted values checked against the
 * record. The mask packs three bits per component, and the code that sets conditions and the code
 * that reads them must agree on that layout.
 */
#include "platform/os/version.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>

namespace os {

namespace {

struct Reported {
    OsVersionInfoEx info;
    Reported() {
        info.size = sizeof(OsVersionInfoEx);
        info.majorVersion = reported::Major;
        info.minorVersion = reported::Minor;
        info.buildNumber = reported::Build;
        info.platformId = reported::Platform;
        // Copying at most one byte less than the array holds leaves its zeroed last byte as the
        // terminator.
        std::strncpy(info.csdVersion, reported::ServicePack, sizeof info.csdVersion - 1);
        info.servicePackMajor = reported::ServicePackMajor;
        info.servicePackMinor = reported::ServicePackMinor;
        info.suiteMask = reported::SuiteMask;
        info.productType = reported::ProductType;
    }
};

const OsVersionInfoEx& Current() {
    static const Reported r;
    return r.info;
}

int BitIndex(std::uint32_t bit) {
    int i = 0;
    while (bit > 1) {
        bit >>= 1;
        ++i;
    }
    return i;
}

// The component's bit position picks its three-bit slot: MajorVersion is 2, so its index is 1 and
// its condition lies in bits 3 to 5 of the mask.
std::uint8_t ConditionOf(std::uint64_t mask, std::uint32_t bit) {
    return static_cast<std::uint8_t>((mask >> (3 * BitIndex(bit))) & 7);
}

// -1: condition out of range; 0 false; 1 true.
int Compare(std::uint32_t have, std::uint32_t want, std::uint8_t condition) {
    switch (condition) {
    case ver::Equal: return have == want;
    case ver::Greater: return have > want;
    case ver::GreaterEqual: return have >= want;
    case ver::Less: return have < want;
    case ver::LessEqual: return have <= want;
    default: return -1;
    }
}

}  // namespace

bool GetVersionExA(OsVersionInfo* info) {
    if (!info) return false;
    const OsVersionInfoEx& cur = Current();
    // The size written by the caller is the only sign of which record the pointer leads to, so the
    // downcast happens for the extended size alone. A basic record would be written past its end.
    if (info->size == sizeof(OsVersionInfoEx)) {
        *static_cast<OsVersionInfoEx*>(info) = cur;
        return true;
    }
    if (info->size == sizeof(OsVersionInfo)) {
        *info = static_cast<const OsVersionInfo&>(cur);
        // The assignment has just copied the extended record's size of 156, so the basic size is
        // put back.
        info->size = sizeof(OsVersionInfo);
        return true;
    }
    return false;
}

std::uint64_t VerSetConditionMask(std::uint64_t conditionMask, std::uint32_t typeMask, std::uint8_t condition) {
    condition &= 7;
    if (condition == 0) return conditionMask;
    for (std::uint32_t bit = 1; bit <= ver::ProductType; bit <<= 1) {
        if (!(typeMask & bit)) continue;
        int shift = 3 * BitIndex(bit);
        // The slot is emptied first, so setting a component again replaces its condition instead
        // of mixing the bits of both.
        conditionMask &= ~(std::uint64_t{7} << shift);
        conditionMask |= std::uint64_t{condition} << shift;
    }
    return conditionMask;
}

bool VerifyVersionInfoA(const OsVersionInfoEx* wanted, std::uint32_t typeMask, std::uint64_t conditionMask) {
    if (!wanted || typeMask == 0 || conditionMask == 0) return false;
    const OsVersionInfoEx& cur = Current();

    // The ordered comparison of major, minor, service-pack major and minor.
    struct Part {
        std::uint32_t bit, have, want;
    };
    const Part ordered[] = {
        {ver::MajorVersion, cur.majorVersion, wanted->majorVersion},
        {ver::MinorVersion, cur.minorVersion, wanted->minorVersion},
        {ver::ServicePackMajor, cur.servicePackMajor, wanted->servicePackMajor},
        {ver::ServicePackMinor, cur.servicePackMinor, wanted->servicePackMinor},
    };
    std::uint8_t last = 0;
    // Starts as true so that a type mask naming none of the ordered components goes on to the
    // separate checks.
    int result = 1;
    for (const Part& p : ordered) {
        if (!(typeMask & p.bit)) continue;
        std::uint8_t c = ConditionOf(conditionMask, p.bit);
        if (c == 0) c = last;
        // Each equal component hands the decision to the next, whose result replaces this one.
        // Against a wanted 6.0 with Greater, major gives 6 > 6, false, but the values are equal,
        // so minor decides with 1 > 0, true. Against 5.2 major decides alone and minor is not
        // looked at.
        result = Compare(p.have, p.want, c);
        if (result < 0) return false;
        last = c;
        if (p.have != p.want) break;  // decided by this component
    }
    if (result != 1) return false;

    const Part single[] = {
        {ver::BuildNumber, cur.buildNumber, wanted->buildNumber},
        {ver::PlatformId, cur.platformId, wanted->platformId},
        {ver::ProductType, cur.productType, wanted->productType},
    };
    for (const Part& p : single) {
        if (!(typeMask & p.bit)) continue;
        if (Compare(p.have, p.want, ConditionOf(conditionMask, p.bit)) != 1) return false;
    }

    if (typeMask & ver::SuiteName) {
        // A wanted mask of 0 passes under And, since no bit is lacking, and fails under Or, since
        // no bit can match.
        std::uint16_t want = wanted->suiteMask;
        switch (ConditionOf(conditionMask, ver::SuiteName)) {
        case ver::And:
            if ((cur.suiteMask & want) != want) return false;
            break;
        case ver::Or:
            if ((cur.suiteMask & want) == 0) return false;
            break;
        default: return false;
        }
    }
    return true;
}

RealSystem GetRealSystem() {
    RealSystem r;
    utsname u {};
    if (::uname(&u) != 0) return r;
    r.sysname = u.sysname;
    r.release = u.release;
    r.version = u.version;
    r.machine = u.machine;
    const char* p = u.release;
    int* parts[] = {&r.major, &r.minor, &r.patch};
    for (int* part : parts) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        // Parsing ends at the first piece without digits or not followed by a dot, and the
        // remaining numbers stay 0. "6.1.0-18-amd64" gives 6, 1, 0, while "6.10-rc1" gives 6, 10,
        // 0.
        if (end == p) break;
        *part = static_cast<int>(v);
        if (*end != '.') break;
        p = end + 1;
    }
    return r;
}

}  // namespace os
