// Starting other programs: always by an argument vector, never through a
// shell, with the program looked up on PATH first.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace os {

// The full path of an executable found on PATH (or `name` itself when it
// holds a "/" and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

// True when no desktop session is there to show what we would start: no X11
// or Wayland display, or Qt told to draw off screen. The default services
// then record instead of starting programs.
bool IsHeadless();

// Starts `argv` (argv[0] a full path) detached from us: its own session, its
// input and output on /dev/null, and no zombie left behind. True when it was
// started.
bool StartDetached(const std::vector<std::string>& argv);

// Runs `argv` (argv[0] a full path) to its end, within `timeoutMs`, and
// gives what it wrote to its standard output; nothing when it could not be
// started, failed, or took longer (it is then stopped).
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, int timeoutMs);

// Starts `argv` as a child we keep (to stop it later with StopChild); -1 on
// failure. Its output goes to /dev/null.
pid_t StartChild(const std::vector<std::string>& argv);
// Ends a child started with StartChild and collects it.
void StopChild(pid_t pid);
// Collects children that ended on their own; true when `pid` has ended.
bool ChildEnded(pid_t pid);

}  // namespace os
