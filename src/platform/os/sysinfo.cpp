/*
 * Reads machine figures from statvfs and from the kernel's text files under /proc. Each /proc
 * figure has one function that fetches the text and another that parses it, so the parsing depends
 * on nothing but its arguments. A failed read or parse gives an empty optional, or 0 for memory.
 */
#include "platform/os/sysinfo.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <sstream>

#include "platform/os/files.h"

namespace os {

std::optional<DiskSpace> GetDiskSpace(const std::string& path) {
    struct statvfs st {};
    if (path.empty() || ::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // The block counts are in units of f_frsize; f_bsize stands in when that is reported as 0.
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return DiskSpace{unit * st.f_blocks, unit * st.f_bfree, unit * st.f_bavail};
}

std::uint64_t ParseMemTotal(const std::string& meminfo) {
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        std::istringstream fields(line.substr(9));
        std::uint64_t amount = 0;
        std::string unit;
        if (!(fields >> amount)) return 0;
        fields >> unit;
        // "MemTotal: 2048 kB" gives 2048 * 1024 = 2097152 bytes. A number without a known unit is
        // taken as bytes.
        if (unit == "kB") return amount * 1024;
        if (unit == "mB" || unit == "MB") return amount * 1024 * 1024;
        return amount;
    }
    return 0;
}

std::uint64_t TotalPhysicalMemory() {
    auto text = ReadWholeFile("/proc/meminfo");
    return text ? ParseMemTotal(*text) : 0;
}

std::optional<SystemTimes> ParseSystemTimes(const std::string& procStat, long ticksPerSecond) {
    if (ticksPerSecond <= 0) return std::nullopt;
    std::istringstream in(procStat);
    std::string line;
    while (std::getline(in, line)) {
        // The trailing space selects the line summed over all processors and passes over "cpu0",
        // "cpu1" and so on.
        if (line.rfind("cpu ", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        // user nice system idle iowait irq softirq steal ...
        std::uint64_t v[8] = {};
        int n = 0;
        while (n < 8 && fields >> v[n]) ++n;
        if (n < 4) return std::nullopt;
        auto ms = [&](std::uint64_t ticks) { return ticks * 1000 / static_cast<std::uint64_t>(ticksPerSecond); };
        // Waiting for I/O counts as idle. At 100 ticks per second, "cpu 100 20 30 400 50 1 2" has
        // 450 idle and 33 system ticks: idle 4500 ms, kernel 4830 ms, user 1200 ms, hence 1530 ms
        // busy.
        std::uint64_t idle = v[3] + v[4];
        std::uint64_t system = v[2] + v[5] + v[6];
        return SystemTimes{ms(idle), ms(system + idle), ms(v[0] + v[1])};
    }
    return std::nullopt;
}

std::optional<SystemTimes> GetSystemTimes() {
    auto text = ReadWholeFile("/proc/stat");
    if (!text) return std::nullopt;
    return ParseSystemTimes(*text, ::sysconf(_SC_CLK_TCK));
}

}  // namespace os
