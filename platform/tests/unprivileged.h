// Runs part of a test where permission bits apply: in a forked child that
// gives up root (becoming nobody) when the test runs as root; a test run by
// another user keeps that user, who has no such powers anyway.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// The child's exit code when it could not give up root.
inline constexpr int kCannotDropRoot = 255;

// Runs `body` (which returns 0 to 254 and must not use test assertions) in the
// child; returns its result, kCannotDropRoot, or -1 when the child did not
// run or did not end normally. Call it while the process has no other thread.
template <typename Body>
int RunUnprivileged(Body body) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
      const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(kCannotDropRoot);
    }
    _exit(body() & 0xFF);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
