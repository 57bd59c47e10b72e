// What the resource fetcher's two halves (the copy from the cache, the
// download of one reference) share: the tests of the record folder's files,
// and the download of one file into it.
#pragma once

#include <cstdint>
#include <string>

namespace capture::detail {

// The first `n` characters of `text`, or all of it.
std::string Head(const std::string& text, std::size_t n);
// The size of a plain file (a link followed), -1 for anything else; asked
// several times for every saved file, so straight from the system without
// making a path object of the text each time.
std::int64_t SizeOf(const std::string& path);
// A plain file with something in it.
bool Exists(const std::string& path);
// Downloads `url` to `path` of the record folder; `ref` is the reference as
// the page wrote it (the kind of file it names). The path written, or "".
std::string Fetch(const std::string& url, const std::string& path, const std::string& ref);

}  // namespace capture::detail
