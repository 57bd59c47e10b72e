/*
 * Sorts exceptions that a catch block is about to swallow into expected runtime errors and faults
 * in the code. NoteIfFault asks IsRuntimeError first, then reads the message and hands it to the
 * installed listener, or to standard error when none is installed. Both work by rethrowing the
 * current exception, so they must be called while one is being handled. The listener is shared by
 * the whole process and guarded by one mutex.
 */
#include "platform/vb/fault.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>

#include "platform/vb/error.h"

namespace vb {

namespace {

std::mutex& ListenerLock() {
    static std::mutex m;
    return m;
}

FaultListener& Listener() {
    static FaultListener l;
    return l;
}

// The source file's name from src/ on (the build's own folders say nothing).
std::string_view ShortName(std::string_view file) {
    const auto at = file.rfind("/src/");
    return at == std::string_view::npos ? file : file.substr(at + 1);
}

void WriteToStandardError(const std::string& what, const SourcePlace& where) {
    std::fprintf(stderr, "eNotra: a fault was passed over at %.*s:%u: %s\n",
                 static_cast<int>(ShortName(where.file_name()).size()), ShortName(where.file_name()).data(),
                 static_cast<unsigned>(where.line()), what.c_str());
}

}  // namespace

FaultListener SetFaultListener(FaultListener listener) {
    std::lock_guard lock(ListenerLock());
    FaultListener old = std::move(Listener());
    Listener() = std::move(listener);
    return old;
}

bool IsRuntimeError() {
    // A bare throw with no exception in flight ends the program through std::terminate.
    try {
        throw;
    } catch (const Error&) {
        return true;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::system_error&) {
        return true;
    } catch (...) {
        return false;
    }
}

void NoteIfFault(const SourcePlace& where) {
    if (IsRuntimeError()) return;
    std::string what;
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception of no standard type";
    }
    // The listener is copied under the lock and called after its release, so it may itself call
    // SetFaultListener without deadlock.
    FaultListener l;
    {
        std::lock_guard lock(ListenerLock());
        l = Listener();
    }
    if (l) l(what, where);
    else WriteToStandardError(what, where);
}

}  // namespace vb
