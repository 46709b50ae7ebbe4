// The console examples, built out of tree against the staged install both ways (CMake and
// pkg-config), run without a display: the hello program's whole dialogue, and the echo pair
// talking over the loopback.
#include <gtest/gtest.h>

#include <string>

#include "piped_run.h"
#include "support/free_port.h"

namespace {

// Each example is built twice, once through CMake and once through pkg-config, and every check
// runs once for each way.
const char* const kWays[] = {"cmake", "pkgconfig"};

// For example, ("cmake", "hello", "hello") gives EXAMPLES_OUT/cmake/hello/hello.
std::string example(const char* way, const std::string& folder, const std::string& program) {
  return std::string(EXAMPLES_OUT) + "/" + way + "/" + folder + "/" + program;
}

TEST(ConsoleExamples, HelloTalksOnPipesWithoutADisplay) {
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    // Three input lines: a name, then "2,x", which is rejected with "Redo from start", then "2,3",
    // whose sum is 5.
    const PipedRun r = run_piped(example(way, "hello", "hello"), {}, "Ada\n2,x\n2,3\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Hello from pcconsole.\n"
              "Yellow on blue\n"
              "Your name? \n"
              "Hello, Ada\n"
              "Two numbers? \n"
              "Redo from start\n"
              "Two numbers? \n"
              "Their sum is 5\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(ConsoleExamples, EchoClientGetsBackWhatItSentOverTheLoopback) {
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    // A fresh free port for each way, so the second server does not meet the first one's port.
    const std::string port = std::to_string(free_port());
    PipedProcess server(example(way, "echo", "echo_server"), {port});
    // The client starts only after the server has printed its listening line, so it cannot connect
    // before the server listens.
    ASSERT_TRUE(server.read_until("Listening on port " + port + ".\n")) << server.out();
    const PipedRun client = run_piped(example(way, "echo", "echo_client"), {port}, "");
    EXPECT_EQ(client.status, 0) << client.err;
    EXPECT_EQ(client.out, "Sent hello, got back hello\nSent bye, got back bye\n");
    // finish reads the server's remaining output and waits for it to exit; the server ends by
    // itself after its one client.
    EXPECT_EQ(server.finish(), 0);
    EXPECT_EQ(server.out(),
              "Listening on port " + port + ".\n"
              "A client connected.\n"
              "Echoed: hello\n"
              "Echoed: bye\n");
  }
}

TEST(ConsoleExamples, EchoClientWithoutAServerSaysSo) {
  // No server is started, so nothing listens on the free port and the client must report this and
  // still exit with 0.
  const std::string port = std::to_string(free_port());
  const PipedRun r = run_piped(example("cmake", "echo", "echo_client"), {port}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "No echo server at 127.0.0.1 port " + port + ".\n");
}

}  // namespace
