// Starting and driving the test's own CUPS scheduler.
#include "cups_scheduler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/eventually.h"
#include "support/free_port.h"

// Passed to posix_spawn so that cupsd inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The ofstream is a temporary that is flushed and closed at the end of its statement, so the file
// is complete before its permissions change. An existing file is truncated.
void write_file(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

// A TCP connect to the loopback port, used only to probe whether cupsd listens yet; the socket is
// closed at once either way.
bool answers(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

}  // namespace

// On each failure, why gets a reason and false is returned, but folder_ and, after a spawn, pid_
// stay set, so stop() still kills the scheduler and removes the folder.
bool CupsScheduler::start(std::string* why) {
  // mkdtemp replaces the XXXXXX in place, so the name must be a writable array.
  char name[] = "/tmp/funhouse-cups-XXXXXX";
  if (!mkdtemp(name)) {
    *why = "no temporary folder";
    return false;
  }
  folder_ = name;
  const fs::path root(folder_);
  // ServerBin is root/bin, so bin holds the system's helper folders, linked below, beside a real
  // backend folder with only the capture script.
  for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin/backend"})
    fs::create_directories(root / sub);
  fs::permissions(root, fs::perms(0755));
  // The backend may run as the scheduler's unprivileged user.
  fs::permissions(root / "out", fs::perms(0777));
  for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
    fs::create_symlink(fs::path("/usr/lib/cups") / sub, root / "bin" / sub);

  // A port of 0 or less is taken as no port found.
  const int port = free_port();
  if (port <= 0) {
    *why = "no free port";
    return false;
  }
  // The same address goes into Listen and into every client command's -h in admin().
  server_ = "127.0.0.1:" + std::to_string(port);
  write_file(root / "cupsd.conf",
             "Listen " + server_ +
                 "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
             fs::perms(0644));
  // Spool, temporary, cache, state, logs and printcap all point under the temporary folder.
  const std::string r = folder_;
  write_file(root / "cups-files.conf",
             "FileDevice Yes\nServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r +
                 "/tmp\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r +
                 "/log/error_log\nAccessLog " + r + "/log/access_log\nPageLog " + r +
                 "/log/page_log\nServerBin " + r + "/bin\nDataDir /usr/share/cups\nPrintcap " + r +
                 "/printcap\n",
             fs::perms(0644));
  // Writes each job whole under its zero-padded number: a file that exists is complete.
  write_file(root / "bin/backend/capture",
             "#!/bin/sh\n"
             "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
             "dir=${DEVICE_URI#capture:}\n"
             "job=$(printf %06d \"$1\")\n"
             "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/.job\"; else cat > \"$dir/.job\"; fi\n"
             "mv \"$dir/.job\" \"$dir/job-$job\"\n",
             fs::perms(0700));

  // Named strings, because argv holds their c_str() pointers until posix_spawn returns.
  const std::string conf = r + "/cupsd.conf", files = r + "/cups-files.conf";
  // -f keeps cupsd in the foreground, so pid_ is the scheduler itself, which stop() signals and
  // reaps.
  const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    pid_ = -1;
    *why = "cannot start /usr/sbin/cupsd";
    return false;
  }
  // When cupsd never answers, its own error log gives the reason; the reason is empty if no log
  // was written.
  if (!eventually([&] { return answers(port); })) {
    std::ifstream log(root / "log/error_log");
    std::stringstream text;
    text << log.rdbuf();
    *why = "cupsd does not answer: " + text.str();
    return false;
  }
  return true;
}

// pid_ and folder_ are cleared, so a second call, or a call after a failed start, does only what
// is left.
void CupsScheduler::stop() {
  if (pid_ > 0) {
    // waitpid blocks until cupsd has exited, so the folder is not removed under a running
    // scheduler.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (!folder_.empty()) {
    // The error_code overload keeps a failed removal from throwing during teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    folder_.clear();
  }
}

bool CupsScheduler::admin(const std::string& command_and_arguments) const {
  const size_t space = command_and_arguments.find(' ');
  const std::string command =
      command_and_arguments.substr(0, space) + " -h " + server_ +
      (space == std::string::npos ? "" : command_and_arguments.substr(space));
  return std::system(command.c_str()) == 0;
}

// && stops at the first failing command. The backend strips "capture:" from the device URI, so
// jobs land in out. The accept and enable steps undo an earlier cupsreject.
bool CupsScheduler::add_default_queue() const {
  return admin("lpadmin -p funhouse -E -v capture:" + folder_ + "/out") &&
         admin("lpadmin -d funhouse") && admin("cupsaccept funhouse") &&
         admin("cupsenable funhouse");
}

// Only names starting with "job-" are read, so the backend's half-written .job file never is. Zero
// padding makes name order job order: job-000009 sorts before job-000010.
std::vector<std::string> CupsScheduler::printed() const {
  std::vector<fs::path> jobs;
  for (const auto& entry : fs::directory_iterator(fs::path(folder_) / "out"))
    if (entry.path().filename().string().rfind("job-", 0) == 0) jobs.push_back(entry.path());
  std::sort(jobs.begin(), jobs.end());
  std::vector<std::string> out;
  for (const fs::path& job : jobs) {
    std::ifstream in(job, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    out.push_back(text.str());
  }
  return out;
}
