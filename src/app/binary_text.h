// Whether a text read from a file or a server is binary data rather than
// text. The page imports, the downloader, the resource fetcher and the
// saved-page navigation check all ask the same question, so there is one
// answer for them. Both read bytes.
#pragma once

#include <string>

// The first 100 bytes look like binary data: three of one of the codes 0 to
// 3, a 0 together with a 1 or 2, or a GIF or JFIF mark with a 0 or 1 among
// its first ten bytes. Blank text is not binary.
bool IsBinary(const std::string& text);
// The text holds a control character of code 1-8, 11 or 14-31 anywhere.
bool IsBinaryStrict(const std::string& text);
