/*
 * Reads each value from the Options section of the settings store at the moment it is asked for,
 * with a built-in fallback, so nothing is kept here between calls.
 */
#include "mainwin/options.h"

#include "app/settings.h"

namespace mainwin {

std::string DiagnosticsCode() { return GetSetting("Options", "Diagnostics Code", "vault81"); }

std::string AnalysisToolPath() { return GetSetting("Options", "Analysis Tool", ""); }

std::string OnlineSupportAddress() { return GetSetting("Options", "Support Page", ""); }

std::string OnlineTutorialsAddress() { return GetSetting("Options", "Tutorials Page", ""); }

std::string OnlinePageMissing(const std::string& item) {
    const bool flash = item == "mnuHelpFlash";
    if (!flash && item != "mnuHelpSupport") return {};
    // Only emptiness is tested: with Support Page empty, mnuHelpSupport goes on to the message.
    if (!(flash ? OnlineTutorialsAddress() : OnlineSupportAddress()).empty()) return {};
    return std::string("No online ") + (flash ? "tutorials" : "support") +
           " page is set up for eNotra on this computer (the setting \"" + (flash ? "Tutorials Page" : "Support Page") +
           "\" of the Options section).";
}

}  // namespace mainwin
