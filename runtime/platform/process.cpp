// Processes through posix_spawn, which reports a failed start as an error of the call itself.
#include "platform/process.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Children started without waiting; reaped whenever another process is started.
std::vector<pid_t> unwaited;
// Children reaped since the last platform_unwaited_reap, which returns this count and clears it.
int32_t ended_unreported = 0;

void reap_finished() {
  for (size_t i = 0; i < unwaited.size();) {
    int status;
    // WNOHANG gives 0 while the child runs; a pid (ended) or -1 (error) both remove the child and
    // count it as ended.
    if (waitpid(unwaited[i], &status, WNOHANG) != 0) {
      unwaited.erase(unwaited.begin() + long(i));
      ++ended_unreported;
    } else {
      ++i;
    }
  }
}

int32_t spawn(const std::string& path, const std::vector<std::string>& argv_text, bool wait) {
  reap_finished();
  std::vector<char*> argv;
  // argv points into argv_text's strings, which stay alive through posix_spawn; the list ends with
  // the null it requires.
  for (const std::string& a : argv_text) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  // A program that cannot be found or executed fails here, so -1 is returned with no child to wait
  // for.
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  if (!wait) {
    unwaited.push_back(pid);
    return 0;
  }
  int status = 0;
  // Waiting restarts after a signal interrupts it; any other error gives -1.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Example: a child killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int32_t platform_shell_run(const std::string& command, bool wait) {
  // argv[0] is "sh"; with -c the whole command is one argument, so the shell does all splitting
  // and quoting.
  if (command.empty()) return spawn("/bin/sh", {"sh", "-i"}, wait);
  return spawn("/bin/sh", {"sh", "-c", command}, wait);
}

int32_t platform_program_start(const std::string& path, const std::vector<std::string>& args,
                               bool wait) {
  std::vector<std::string> argv;
  argv.push_back(path);
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(path, argv, wait);
}

int32_t platform_unwaited_reap() {
  reap_finished();
  const int32_t ended = ended_unreported;
  ended_unreported = 0;
  return ended;
}

bool platform_unwaited_running() {
  return !unwaited.empty();
}

std::string platform_executable_path() {
  char buffer[PATH_MAX];
  // readlink writes no terminating null; n gives the length.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, size_t(n));
}

std::string platform_folder_of(const std::string& path) {
  // Backslashes and colons are ordinary characters of a file name here.
  const size_t at = path.rfind('/');
  if (at == std::string::npos) return path;
  // Examples: "/usr/bin" gives "/usr", "/bin" gives "/", "prog" stays "prog".
  return at == 0 ? "/" : path.substr(0, at);
}

bool platform_is_executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string platform_path_search(const std::string& name) {
  const char* path = getenv("PATH");
  if (!path || name.empty()) return "";
  std::string list = path;
  size_t start = 0;
  // The <= lets a trailing colon yield one last empty entry; empty entries search the current
  // directory.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (platform_is_executable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}
