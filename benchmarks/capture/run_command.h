// Running a command of its own from a benchmark: its standard output kept,
// its standard error in a file, its time taken.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace benchcapture {

// `s` as one word for the shell.
inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Ran {
    int status = -1;
    std::string out, err;
    double ms = 0;
};

// Runs a shell command; standard output kept, standard error to `errFile`.
inline Ran Run(const std::string& command, const std::filesystem::path& errFile) {
    Ran r;
    const auto start = std::chrono::steady_clock::now();
    FILE* p = popen((command + " 2>" + Quote(errFile.string())).c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    r.status = pclose(p);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::ifstream e(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// The capture's own time, as save_page reports it; -1 when it did not.
inline double CaptureMs(const std::string& err) {
    const std::size_t at = err.rfind("capture ms: ");
    return at == std::string::npos ? -1 : std::stod(err.substr(at + 12));
}

}  // namespace benchcapture
