/*
 * Defines the parsers' globals and the single bookkeeping object behind Capture();
 * ResetParserState puts both back to their starting values between captures.
 */
#include "capture/parse/parse_state.h"

std::optional<std::vector<std::string>> gcolCssFiles;
std::string gsCssParsed;
std::string gsCssImports;
bool gbInScriptTag = false;
bool gbInIframeTag = false;
float gsngProgressPct = 0;
std::int16_t giProgressTicks = 0;
float gsngProgressStep = 0;

namespace capture {

ParseCapture& Capture() {
    static ParseCapture capture;
    return capture;
}

void ResetParserState() {
    gcolCssFiles.reset();
    gsCssParsed.clear();
    gsCssImports.clear();
    gbInScriptTag = gbInIframeTag = false;
    gsngProgressPct = 0;
    giProgressTicks = 0;
    gsngProgressStep = 0;
    // Assigned over, not replaced, so references handed out by Capture() stay valid.
    Capture() = ParseCapture();
}

}  // namespace capture
