// Starting other programs: always by an argument vector, never through a
// shell, with the program looked up on PATH first.
#pragma once

#include <sys/types.h>

#include <functional>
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
// started. `environment` adds variables ("NAME=value") to ours or replaces
// them.
bool StartDetached(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

// Starts a program for a window the user has just asked for (a mail
// program's compose window, a document's viewer), detached as above, with
// the desktop told that it answers the user's own action: the program gets
// the id the desktop's launch announcer gave it (DESKTOP_STARTUP_ID), which
// a program already running passes on to the window it opens, so that the
// window manager lets that window come to the front instead of keeping it
// behind the window the user worked in.
bool StartForUser(const std::vector<std::string>& argv);
// The announcer: tells the desktop a launch by the user begins and gives
// its id, empty where the desktop takes no such word. Set by the view.
void SetLaunchAnnouncer(std::function<std::string(const std::string& program)> announcer);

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
