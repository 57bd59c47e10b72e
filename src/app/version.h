// Which Windows the program believes it runs on. Routines all over the
// program branch on substrings of `gOS` ("XP", "Vista", "7", "2000", "Me", "95",
// "98", "nt"), so the exact names produced here are part of the contract.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// What the system's version query reports: the basic record and, on Windows
// NT 5 and later, the extended one.
struct OsVersionRecord {
    std::int32_t platformId = 2;  // 1 Windows 95 family, 2 Windows NT
    std::int32_t major = 0, minor = 0, build = 0;
    std::string servicePack;  // may hold a NUL; the text ends there
    std::int32_t spMajor = 0, spMinor = 0;
    std::int32_t suiteMask = 0;
    std::int32_t productType = 0;
};

// The record the running system reports (the platform's stand-in).
OsVersionRecord SystemVersionRecord();
// Tests replace the record the next OSInfo objects read; nullptr restores
// the system's.
void SetVersionRecordForTesting(const OsVersionRecord* record);

}  // namespace app

// A snapshot of the system's version information, taken on construction.
class OSInfo {
public:
    OSInfo();
    explicit OSInfo(const app::OsVersionRecord& record);

    std::int32_t OSEnum() const { return index_; }
    std::string OSName() const;
    std::int32_t OSMajorVersion() const { return major_; }
    std::int32_t OSMinorVersion() const { return minor_; }
    std::int32_t OSSPMajorVersion() const { return spMajor_; }
    std::int32_t OSSPMinorVersion() const { return spMinor_; }
    std::int32_t OSBuildNumber() const { return build_; }
    const std::string& PSSInfo() const { return spText_; }
    bool IsNT() const { return index_ >= 6; }
    bool IsWin98() const { return index_ == 3 || index_ == 4; }
    bool IsWin2K() const { return index_ == 10; }
    bool SupportsVerify() const { return verify_; }
    std::int32_t OSProductType() const { return productType_; }
    std::int32_t OSSuiteType() const { return suite_; }

    // CheckType: 1 equal, 2 greater, 3 greater or equal, 4 less, 5 less or
    // equal. A negative component is not compared.
    bool CheckVersion(std::int32_t checkType, std::int32_t majorVersion, std::int32_t minorVersion,
                      std::int32_t buildNumber, std::int32_t spMajor, std::int32_t spMinor) const;
    bool CheckSuites(std::int32_t chkSuitesInstalled, bool allSuitesInstalled) const;

private:
    void Read(const app::OsVersionRecord& r);
    std::int32_t index_ = 0;
    std::int32_t major_ = 0, minor_ = 0, build_ = 0;
    std::int32_t spMajor_ = 0, spMinor_ = 0;
    std::string spText_;
    bool verify_ = false;
    std::int32_t suite_ = 0, productType_ = 0;
};

// Sets `gOS` from the registry's product name and `gfWin7SP1` when that
// names Windows 7 with exactly "Service Pack 1"; returns `gOS`.
std::string GetOsEx();
// Names the version from an OSInfo object (may overwrite `gOS`).
void GetOS();
