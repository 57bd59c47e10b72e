/*
 * Gives each environment value its storage and an empty, zero or false starting state.
 */
#include "app/globals.h"

std::string gsAppPath;
std::string gsAppDir;
std::string gsDataPath;
std::string gsMyDocsPath;
bool gfDataApart = false;
std::int16_t giDebug = 0;
std::string gOS;
bool gfWin7SP1 = false;
bool gfStartup = false;
bool gfUnloading = false;
bool gfFirstStartup = false;
bool gfLowRes = false;
