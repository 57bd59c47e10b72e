// A small FTP server for tests: passive mode only, anonymous or any login,
// files read from a folder. It listens on 127.0.0.1 at a port the system
// picks, from its constructor to its destructor, and counts what it serves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace testhttp {

class FtpServer {
public:
    explicit FtpServer(std::filesystem::path root);
    ~FtpServer();
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int Port() const;
    // "ftp://127.0.0.1:<port><path>".
    std::string Url(const std::string& path = "/") const;
    // Files sent for a path ("/pub/a.zip"), and control connections seen.
    int Retrievals(const std::string& path) const;
    int Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testhttp
