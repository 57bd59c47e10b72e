// A change to the records the database engine could not make is said to the
// user, whatever the routine that met it does with the error: many routines
// pass over a failed step and go on (their error handlers only log it), and
// a change the user made must never be lost without a word.
#include "app/boxes.h"
#include "app/program_state.h"
#include "db/recstore_internal.h"
#include "platform/dao/dao.h"
#include "platform/dao/types.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"

namespace records::detail {

std::string WhyRefused(const vb::Error& e) {
    switch (e.Number()) {
        case dao::err::DiskFull: return "the disk is full.";
        case dao::err::ReadOnly: return "the database is read-only.";
        case dao::err::DiskError: return "the disk could not be written.";
        case dao::err::ObjectInvalid: return "the database is closed.";
        case vb::err::DbCannotOpen: return "the database's folder cannot be written.";
        case vb::err::DbCorrupt: return "the database file is damaged.";
        case vb::err::RecordLocked:
        case vb::err::LockedByAnother: return "another program is writing to the database.";
        case vb::err::ChangedByAnother: return "another program changed the same record meanwhile.";
        default: return e.Description();
    }
}

namespace {

struct Pending {
    bool posted = false;
    std::string why;
    unsigned boxesBefore = 0;
};
Pending gPending;
// The last notice: the same refusal met again the moment it was answered
// (the rest of the routine that met the first one, its next write failing
// in the same way) is the same trouble, said already.
std::string gLastWhy;
std::uint32_t gAnsweredAt = 0;
constexpr std::uint32_t kSameTroubleMs = 1500;
// How soon the notice looks whether the routine that met the refusal is
// over: not while it waits inside (it may let events run between its
// failed step and its own box).
constexpr std::uint32_t kRoutineOverMs = 100;

// Once the routine that met the refusal is over: it may have said so itself
// (a box of its own since), and what it met after the first refusal is part
// of the same trouble.
void SayIt() {
    // A routine on its way may still say it itself (one that logs the
    // failure first waits in the log's measure of the processor).
    if (ui::InsideAWait()) {
        ui::PostAfter(kRoutineOverMs, SayIt);
        return;
    }
    const Pending p = gPending;
    gPending = {};
    if (ui::MessageBoxesAsked() != p.boxesBefore) return;
    app::Box(app::Lines({"Your last change to the records could not", "be saved: " + p.why, "",
                         "Mend the cause (make room on the disk, or", "close the other program) and make the",
                         "change again."}),
             app::vbOKOnly | app::vbExclamation, "Change Not Saved");
    gLastWhy = p.why;
    gAnsweredAt = ui::GetTickCount();
}

}  // namespace

void ListenForRefusedWrites() {
    dao::SetWriteRefusedListener([](const vb::Error& e) {
        // The start has said so of a database that can only be read.
        if (e.Number() == dao::err::ReadOnly && gfReadOnlyDB) return;
        if (gPending.posted) return;
        const std::string why = WhyRefused(e);
        if (why == gLastWhy && ui::GetTickCount() - gAnsweredAt < kSameTroubleMs) return;
        gPending.posted = true;
        gPending.why = why;
        gPending.boxesBefore = ui::MessageBoxesAsked();
        ui::PostAfter(kRoutineOverMs, SayIt);
    });
}

}  // namespace records::detail
