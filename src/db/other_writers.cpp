// The records list follows what another program (any SQLite client) writes
// to the records while the program runs: a change to the database file that
// none of the program's own writes made has the list read again, so that a
// record added elsewhere is listed as soon as it is there, as the moves and
// Go to find it.
#include <sys/inotify.h>
#include <unistd.h>

#include "app/globals.h"
#include "app/uistate.h"
#include "db/recstore.h"
#include "platform/dao/dao.h"
#include "platform/ui/loop.h"
#include "platform/vb/error.h"

namespace records {

namespace {

struct Watch {
    int fd = -1;
    int id = 0;
    std::string mark;  // the file's changes the list has seen
    bool retry = false;
    int retries = 0;
};
Watch gWatch;

// A look put off while the program is busy is made again a little later,
// for a while: the program's own writes at the end of what kept it busy
// (a capture's record, the record switched to) bring the next look anyway.
constexpr std::uint32_t kRetryMs = 250;
constexpr int kRetries = 40;

std::string Mark() {
    try {
        auto& d = Db();
        return d && d->IsOpen() ? d->OwnChangesMark() : std::string();
    } catch (const vb::Error&) {
        return {};
    }
}

void Follow() {
    gWatch.retry = false;
    if (gWatch.fd < 0) return;
    // Not in the middle of a routine of the program's, nor while a record
    // is being switched or captured: the list is read again afterwards.
    if (ui::InsideAWait() || IsImportBusy() || gfRecSwitching || gfUnloading || gfStartup) {
        if (++gWatch.retries > kRetries) return;
        gWatch.retry = true;
        ui::PostAfter(kRetryMs, [] {
            if (gWatch.retry) Follow();
        });
        return;
    }
    gWatch.retries = 0;
    const std::string now = Mark();
    if (now.empty() || now == gWatch.mark) return;
    gWatch.mark = now;
    SyncNavBox(true);
}

void Ready() {
    char events[4096];
    while (::read(gWatch.fd, events, sizeof events) > 0) {
    }
    if (gWatch.retry) return;
    gWatch.retries = 0;
    Follow();
}

}  // namespace

void WatchOtherWriters(const std::string& dbPath) {
    StopWatchingOtherWriters();
    gWatch.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (gWatch.fd < 0) return;
    if (::inotify_add_watch(gWatch.fd, dbPath.c_str(), IN_MODIFY | IN_CLOSE_WRITE) < 0) {
        ::close(gWatch.fd);
        gWatch.fd = -1;
        return;
    }
    gWatch.mark = Mark();
    gWatch.id = ui::CurrentLoop().WatchReadable(gWatch.fd, Ready);
}

void StopWatchingOtherWriters() {
    if (gWatch.fd < 0) return;
    ui::CurrentLoop().StopWatching(gWatch.id);
    ::close(gWatch.fd);
    gWatch = {};
}

}  // namespace records
