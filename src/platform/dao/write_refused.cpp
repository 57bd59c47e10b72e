// The listener told of the changes the engine could not make.
#include "platform/dao/core.h"

namespace dao {

namespace {
std::function<void(const vb::Error&)>& Listener() {
    static std::function<void(const vb::Error&)> listener;
    return listener;
}
thread_local int tDepth = 0;
}  // namespace

void SetWriteRefusedListener(std::function<void(const vb::Error&)> listener) { Listener() = std::move(listener); }

detail::WriteDepth::WriteDepth() { ++tDepth; }
detail::WriteDepth::~WriteDepth() { --tDepth; }
bool detail::WriteDepth::Outermost() const { return tDepth == 1; }

void detail::TellWriteRefused(const vb::Error& e) {
    switch (e.Number()) {
        case err::DiskFull:
        case err::DiskError:
        case err::ReadOnly:
        case err::ObjectInvalid:
        case vb::err::DbCannotOpen:
        case vb::err::DbCorrupt:
        case vb::err::RecordLocked:
        case vb::err::LockedByAnother:
        case vb::err::ChangedByAnother:
        case vb::err::OutOfMemory:
            break;
        default: return;
    }
    // The listener's own trouble never changes the caller's error.
    try {
        if (Listener()) Listener()(e);
    } catch (...) {
    }
}

}  // namespace dao
