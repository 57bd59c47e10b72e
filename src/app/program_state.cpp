/*
 * Gives the shared window and database state its storage; everything starts empty, zero or false
 * except the download time-out.
 */
#include "app/program_state.h"

std::string gsTxtAddress;
std::string gsPageHtml;
std::string gsFocusedField;
bool gfRecChanged = false;
bool gfReadOnlyDB = false;
bool gfDBNav = false;
bool gfChildNav = false;
bool gfNavAtEnd = false;
bool gfDontRunActivate = false;
bool gfFocusPending = false;
bool gbIndexDocComplete = false;
long glTVNodeCount = 0;
int giIndex = 0;
std::string gsKey;
std::string gsLastFocus;
std::int16_t giDownloadTimeout = 5;
