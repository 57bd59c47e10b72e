#include "mainwin/options.h"

#include "app/settings.h"

namespace mainwin {

std::string DiagnosticsCode() { return GetSetting("Options", "Diagnostics Code", "vault81"); }

std::string AnalysisToolPath() { return GetSetting("Options", "Analysis Tool", ""); }

std::string OnlineSupportAddress() {
    return GetSetting("Options", "Support Page", "https://enotra.invalid/support.htm");
}

}  // namespace mainwin
