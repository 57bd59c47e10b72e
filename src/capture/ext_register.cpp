/*
 * Plugs three capture functions into the hooks held by records::Others().
 */
#include "capture/ext_register.h"

#include "capture/other_windows.h"
#include "db/recstore.h"

namespace capture {

void RegisterExternal() {
    // Kept as a reference, since hooks set on a copy would be lost.
    records::OtherHooks& o = records::Others();
    o.GetUrl = [] { GetUrl(); };
    o.FindUrlInWindows = [] { FindUrlInWindows(); };
    o.GetFF2 = [] { GetFF2(); };
}

}  // namespace capture
