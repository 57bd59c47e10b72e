// The program's environment, set once by the start routine and read
// everywhere: where the program and its data live, the debug level, the
// Windows name the program branches on, and the start-up and shut-down flags.
#pragma once

#include <cstdint>
#include <string>

// The program folder, without a trailing separator.
extern std::string gsAppPath;
// The program folder's last component, in its own letter case; also the
// application name of every entry in the per-user settings store.
extern std::string gsAppDir;
// The data folder (database, logs, Web, Images, Backup, Reports, temp),
// without a trailing separator.
extern std::string gsDataPath;
// The user's documents folder, filled while the data folder is being set up.
extern std::string gsMyDocsPath;
// True when the data live apart from the program folder (the usual layout);
// False when the program folder holds "Web/1" and keeps its own data.
extern bool gfDataApart;

// Debug level: 0 off; only the main window's hidden diagnostics raise it.
extern std::int16_t giDebug;

// The Windows name the program's routines test with substring searches
// ("XP", "Vista", "7", "2000", ...), and whether Service Pack 1 of Windows 7
// was reported.
extern std::string gOS;
extern bool gfWin7SP1;

// Start-up is under way: set by the main window's load and the database
// open, cleared only by the first-page check timer two seconds after start.
extern bool gfStartup;
// The program is closing; never cleared.
extern bool gfUnloading;
// The database was new at this start (first-start set-up ran).
extern bool gfFirstStartup;
// The screen is small enough that the main window is never remembered
// lower than 7200 twips.
extern bool gfLowRes;
