// The archive a browser writes of the page it shows: one MIME message
// (multipart/related), each part one file of the page as the browser holds
// it, named by its address. Reading it gives the program the pictures and
// other files the browser has already loaded, without asking their servers
// for them again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace web {

struct ArchivePart {
    std::string location;     // Content-Location: the address the file came from
    std::string contentType;  // its media type, in lower case, without parameters
    std::string body;         // its bytes, decoded
};

// Each part of `archive`, in order, with its body decoded from base64 or
// quoted-printable (any other transfer encoding as it stands). A text that
// is no multipart archive, or a part cut short, yields nothing more.
void ForEachArchivePart(std::string_view archive, const std::function<void(ArchivePart&&)>& each);

}  // namespace web
