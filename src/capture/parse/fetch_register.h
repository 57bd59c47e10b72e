// The fetchers joined to the parsers: what they fetch is parsed in turn.
// It lives with the parsers, which stand above the fetchers and reach them
// only through the fetchers' hook table.
#pragma once

namespace capture {

// Fills the fetchers' hook table with the parsers and the import engine's
// downloader.
void RegisterFetching();

}  // namespace capture
