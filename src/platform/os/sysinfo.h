// Figures about the machine: disk space, physical memory, processor times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace os {

// The volume that holds `path`, in bytes.
struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;       // free on the volume, including the part reserved for the system
    std::uint64_t available = 0;  // what this user may still write
};
std::optional<DiskSpace> GetDiskSpace(const std::string& path);

// Total physical memory in bytes (MemTotal of /proc/meminfo); 0 when unknown.
std::uint64_t TotalPhysicalMemory();
std::uint64_t ParseMemTotal(const std::string& meminfo);

// Processor time since boot summed over all processors, in milliseconds.
// As the program's processor-use figure expects, the kernel time includes
// the idle time: busy = kernel + user - idle.
struct SystemTimes {
    std::uint64_t idle = 0;
    std::uint64_t kernel = 0;
    std::uint64_t user = 0;
};
std::optional<SystemTimes> GetSystemTimes();
// From the text of /proc/stat; `ticksPerSecond` is the kernel's clock rate.
std::optional<SystemTimes> ParseSystemTimes(const std::string& procStat, long ticksPerSecond);

}  // namespace os
