// What this process has read from files so far: a measure of how much of a
// database a step reads, whatever the machine's speed.
#pragma once

#include <fstream>
#include <string>

namespace testsupport {

inline long long BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace testsupport
