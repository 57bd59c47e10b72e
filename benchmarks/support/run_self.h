// What the benchmarks that time the program one process per run share:
// running their own program again with other arguments, and the median of
// the figures the runs gave.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// Runs this program again with `args` (its name `self`); whether it ended
// well, and its standard output in `out`.
inline bool RunSelf(const char* self, const std::vector<std::string>& args, std::string& out) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv{const_cast<char*>(self)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The median of `v`; `none` when there is no figure.
inline double Median(std::vector<double> v, double none = 0) {
    if (v.empty()) return none;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
