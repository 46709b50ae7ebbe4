// A program with the console alone, run as a process without an X display: under a
// pseudo-terminal (echo, colours, the end prompt) and with pipes (plain text), its output
// compared byte for byte; standard output closed under it, standard input at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(30);

// In the child: no display, no controlling terminal unless the pty gives one, then the example.
[[noreturn]] void exec_example(const char* scene) {
  unsetenv("DISPLAY");
  execl(CONSOLE_EXAMPLE_EXE, CONSOLE_EXAMPLE_EXE, scene, static_cast<char*>(nullptr));
  _exit(127);
}

// Reads what is there within ms; false at the end of the output.
bool read_some(int fd, std::string* into, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  into->append(buffer, size_t(n));
  return true;
}

// Waits until the output holds text after position from; false at the end or after the limit.
bool read_until(int fd, std::string* out, const std::string& text, size_t* from) {
  const auto end = Clock::now() + kLimit;
  for (;;) {
    const size_t at = out->find(text, *from);
    if (at != std::string::npos) {
      *from = at + text.size();
      return true;
    }
    if (Clock::now() > end || !read_some(fd, out, 50)) return false;
  }
}

void read_to_end(int fd, std::string* out) {
  const auto end = Clock::now() + kLimit;
  while (Clock::now() < end && read_some(fd, out, 50)) {
  }
}

// The exit status, or -1 when the process did not end normally within the limit.
int wait_exit(pid_t pid) {
  const auto end = Clock::now() + kLimit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status)
                           : -1000 - (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

struct PipedRun {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs a scene with standard input from input (or closed when close_input), standard output
// and error into pipes.
PipedRun run_piped(const char* scene, const std::string& input, bool close_input = false) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (close_input) {
      close(0);
    } else {
      dup2(in[0], 0);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    exec_example(scene);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (write(in[1], input.data(), input.size()) != ssize_t(input.size())) ADD_FAILURE();
  close(in[1]);
  PipedRun r;
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  read_to_end(out[0], &r.out);
  read_to_end(err[0], &r.err);
  close(out[0]);
  close(err[0]);
  r.status = wait_exit(pid);
  return r;
}

const std::string kGlyphLine =
    "\xc3\x87\xe2\x96\x91\xe2\x98\xba caf\xc3\xa9        end";  // Ç░☺ café, a tab, end

TEST(ConsoleProcess, PipesGetPlainTextAndInputFromStandardInput) {
  const PipedRun r = run_piped("talk", "Bob\n1,x\n3,4\r\nsome, \"line\"\nabc\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Hello, console\n" + kGlyphLine +
                       "\n"
                       "yellow on blue\n"
                       "Name? \n"
                       "Hello Bob\n"
                       "Two numbers: \n"
                       "Redo from start\n"
                       "Two numbers: \n"
                       "Sum 7\n"
                       "Line: \n"
                       "Got 12 [some, \"line\"]\n"
                       "More:  <\n");
  EXPECT_EQ(r.err, "");
}

TEST(ConsoleProcess, UnderATerminalEchoColoursAndTheEndPrompt) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) exec_example("talk");
  std::string out;
  size_t at = 0;
  const std::vector<std::pair<std::string, std::string>> dialogue = {
      {"Name? ", "Bob\n"},        {"Two numbers: ", "1,x\n"},
      {"Two numbers: ", "3,4\n"}, {"Line: ", "some, \"line\"\n"},
      {"More: ", "abc\n"},        {"Press any key to continue", "k"},
  };
  for (const auto& [prompt, answer] : dialogue) {
    ASSERT_TRUE(read_until(master, &out, prompt, &at)) << "no \"" << prompt << "\" in:\n" << out;
    ASSERT_EQ(write(master, answer.data(), answer.size()), ssize_t(answer.size()));
  }
  read_to_end(master, &out);
  close(master);
  EXPECT_EQ(wait_exit(pid), 0);
  EXPECT_EQ(out, "Hello, console\r\n" + kGlyphLine +
                     "\r\n"
                     "\x1b[0;93;44myellow on blue\x1b[0m\r\n"
                     "Name? Bob\r\n"
                     "Hello Bob\r\n"
                     "Two numbers: 1,x\r\n"
                     "Redo from start\r\n"
                     "Two numbers: 3,4\r\n"
                     "Sum 7\r\n"
                     "Line: some, \"line\"\r\n"
                     "Got 12 [some, \"line\"]\r\n"
                     "More: abc\r\n\x1b[A\x1b[10G <\r\n"
                     "Press any key to continue\r\n");
}

TEST(ConsoleProcess, ErrorsAreReportedOnStandardError) {
  const PipedRun r = run_piped("error", "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "before\nafter\n") << "without a terminal to ask, the run goes on";
  EXPECT_EQ(r.err, "Unhandled Error #9\nLine:60\nSubscript out of range\nContinue?\n");
}

TEST(ConsoleProcess, InputAtItsEndOrClosedIsError62) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "at its end");
    const PipedRun r = run_piped("eof", "", closed);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "? after 5\n") << "the variable keeps its value";
    EXPECT_EQ(r.err, "Unhandled Error #62\nLine:10\nInput past end of file\nContinue?\n");
  }
}

TEST(ConsoleProcess, OutputClosedUnderTheProgramEndsItQuietly) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    exec_example("flood");
  }
  close(out[1]);
  std::string first;
  size_t at = 0;
  ASSERT_TRUE(read_until(out[0], &first, "line 1\n", &at));
  close(out[0]);
  EXPECT_EQ(wait_exit(pid), 0) << "no death by SIGPIPE";
}

}  // namespace
