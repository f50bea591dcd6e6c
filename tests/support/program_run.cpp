/*
 * Spawns a program with its output sent to two files in a temporary folder, waits for it to end,
 * and returns its exit code with the contents of both files.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace lark::test {

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  TempDir capture;
  const std::string outFile = (capture / "out").string(), errFile = (capture / "err").string();
  std::vector<std::string> argv = {"wrenpost-cli"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // The pointers lead into argv's strings, so they are taken only once argv is complete; adding
  // more could move them.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (started != 0) throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(started));
  int status = 0;
  // A signal can interrupt the wait; it is then simply repeated.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  ProgramRun r;
  // A program killed by a signal has no exit code and gives -1.
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFileBytes(outFile);
  r.err = ReadFileBytes(errFile);
  return r;
}

}  // namespace lark::test
