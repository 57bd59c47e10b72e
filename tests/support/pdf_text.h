// What a PDF reader shows of a printed file: its text as pdftotext gives
// it (poppler-utils), pages ended by a form feed. Empty when the file or the
// tool is missing.
#pragma once

#include <cstdio>
#include <string>

namespace testpdf {

inline std::string PdfText(const std::string& file, bool layout = false) {
    std::string out;
    std::string quoted = "'";
    for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = std::string("pdftotext ") + (layout ? "-layout " : "") + quoted + " - 2>/dev/null";
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace testpdf
