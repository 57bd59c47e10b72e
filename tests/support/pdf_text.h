// What a PDF reader shows of a printed file: its text as pdftotext gives
// it (poppler-utils), pages ended by a form feed. Empty when the file or the
// tool is missing.
#pragma once

#include <cstdio>
#include <string>
#include <utility>

namespace testpdf {

// What a poppler tool prints of `file` (its arguments after the file: `after`).
inline std::string PopplerOutput(const std::string& tool, const std::string& file, const std::string& after = "") {
    std::string out;
    std::string quoted = "'";
    for (char c : file) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    if (FILE* p = ::popen((tool + " " + quoted + " " + after + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::string PdfText(const std::string& file, bool layout = false) {
    return PopplerOutput(layout ? "pdftotext -layout" : "pdftotext", file, "-");
}

// Width and height in points of the first page, as pdfinfo gives them; zero
// when the tool or the file is missing.
inline std::pair<double, double> PdfPageSize(const std::string& file) {
    const std::string out = PopplerOutput("pdfinfo", file);
    double w = 0, h = 0;
    const std::size_t at = out.find("Page size:");
    if (at != std::string::npos) std::sscanf(out.c_str() + at, "Page size: %lf x %lf", &w, &h);
    return {w, h};
}

}  // namespace testpdf
