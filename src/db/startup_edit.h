// The user edited a header box or a text record's window in the program's
// first seconds: the start's own writes are passed over then, this edit is
// stored all the same.
#pragma once

namespace records {
extern bool gfUserEditAtStart;
}
