// What the readers use of the program around them, standing in for the
// program's own, which stand on its whole state (the error log, the system
// and the windows): the fuzz targets link these in their place.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "app/errlog.h"
#include "app/files.h"
#include "platform/vb/encoding.h"

// Nothing here looks at the error log.
void LogErr(const std::string&, std::int32_t, const std::string&, std::int32_t, const std::string&) {}

std::string GetFileExt(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// The program's reading of a file: its bytes as UTF-8 when they are valid
// UTF-8, as code page 1252 otherwise; "" for a file that cannot be read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return vb::AnsiToUtf8(bytes);
}
