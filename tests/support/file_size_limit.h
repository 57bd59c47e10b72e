// A disk that takes no file past a size, for as long as the object lives:
// the process's file-size limit, which holds for every user (folder rights
// do not stop the superuser). A write past it fails as on a full disk,
// without the signal that would end the process.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &was_) == 0;
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = was_;
        small.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The limit holds.
    bool Set() const { return ok_; }

private:
    struct rlimit was_ {};
    void (*signal_)(int) = SIG_DFL;
    bool ok_ = false;
};

}  // namespace testsupport
