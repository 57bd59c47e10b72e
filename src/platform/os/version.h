// The system version the program is told: the records of the version query
// describe Windows 7 Service Pack 1 (6.1.7601, NT platform, workstation), so
// that the program takes its newest code paths everywhere. The real system,
// from uname, is there for the error log's header.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// The basic version record (148 bytes): the caller sets `size` to 148.
struct OsVersionInfo {
    std::uint32_t size = 0;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::uint32_t buildNumber = 0;
    std::uint32_t platformId = 0;
    char csdVersion[128] = {};  // service-pack text, NUL-terminated
};
static_assert(sizeof(OsVersionInfo) == 148);

// The extended record (156 bytes): the caller sets `size` to 156.
struct OsVersionInfoEx : OsVersionInfo {
    std::uint16_t servicePackMajor = 0;
    std::uint16_t servicePackMinor = 0;
    std::uint16_t suiteMask = 0;
    std::uint8_t productType = 0;
    std::uint8_t reserved = 0;
};
static_assert(sizeof(OsVersionInfoEx) == 156);

// What the records report.
namespace reported {
inline constexpr std::uint32_t Major = 6;
inline constexpr std::uint32_t Minor = 1;
inline constexpr std::uint32_t Build = 7601;
inline constexpr std::uint32_t Platform = 2;  // the NT family
inline constexpr const char* ServicePack = "Service Pack 1";
inline constexpr std::uint16_t ServicePackMajor = 1;
inline constexpr std::uint16_t ServicePackMinor = 0;
inline constexpr std::uint16_t SuiteMask = 0x0100;  // single-user terminal services, as a desktop reports
inline constexpr std::uint8_t ProductType = 1;      // workstation
}  // namespace reported

// Fills the record whose `size` is 148 (basic) or 156 (extended); any other
// size, or a null record, fails and leaves it unchanged.
bool GetVersionExA(OsVersionInfo* info);

// Components of a version check, combinable as a mask.
namespace ver {
inline constexpr std::uint32_t MinorVersion = 1;
inline constexpr std::uint32_t MajorVersion = 2;
inline constexpr std::uint32_t BuildNumber = 4;
inline constexpr std::uint32_t PlatformId = 8;
inline constexpr std::uint32_t ServicePackMinor = 16;
inline constexpr std::uint32_t ServicePackMajor = 32;
inline constexpr std::uint32_t SuiteName = 64;
inline constexpr std::uint32_t ProductType = 128;
// Conditions.
inline constexpr std::uint8_t Equal = 1;
inline constexpr std::uint8_t Greater = 2;
inline constexpr std::uint8_t GreaterEqual = 3;
inline constexpr std::uint8_t Less = 4;
inline constexpr std::uint8_t LessEqual = 5;
inline constexpr std::uint8_t And = 6;  // suites: all of them
inline constexpr std::uint8_t Or = 7;   // suites: any of them
}  // namespace ver

// Records `condition` for each component named in `typeMask`: every
// component owns three bits of the condition mask. A condition of 0 leaves
// the mask as it was.
std::uint64_t VerSetConditionMask(std::uint64_t conditionMask, std::uint32_t typeMask, std::uint8_t condition);

// True when the reported version satisfies every component named in
// `typeMask`, compared against the wanted values of `wanted` with the
// conditions of `conditionMask`.
// - Major, minor, service-pack major and minor form one ordered comparison:
//   the first given component decides unless its values are equal, in which
//   case the next given one does (so "6.1 or later" is true on 6.1 and 7.0).
//   A component without a condition of its own takes the one before it.
// - Build, platform and product type are compared on their own.
// - Suites: And needs every wanted suite bit, Or any of them.
// An empty type mask, a component without any condition, or a condition
// outside its range makes the call fail.
bool VerifyVersionInfoA(const OsVersionInfoEx* wanted, std::uint32_t typeMask, std::uint64_t conditionMask);

// The machine really running the program, from uname.
struct RealSystem {
    std::string sysname;   // "Linux"
    std::string release;   // "6.1.0-18-amd64"
    std::string version;   // the kernel build text
    std::string machine;   // "x86_64"
    int major = 0, minor = 0, patch = 0;  // leading numbers of `release`
};
RealSystem GetRealSystem();

}  // namespace os
