// A folder of the fuzz run's own for the files a target writes, under
// $TMPDIR (the script points it where a sync costs nothing).
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::string ScratchFolder(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(t.data())) {
        std::perror("no scratch folder");
        std::abort();
    }
    return t;
}
