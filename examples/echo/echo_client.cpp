// A TCP echo client with the console alone: it connects to the echo server, sends two lines
// and prints what comes back.
// Usage: echo_client PORT [HOST]   (HOST: a name or dotted address, 127.0.0.1 by default)
#include <pcconsole.h>

#include <string>

namespace {

std::string port = "7007";
std::string host = "127.0.0.1";

// Sends one line and waits up to five seconds for all of it to come back.
std::string exchange(Routine& routine, int32_t server, const std::string& line) {
  const std::string sent = line + "\n";
  net_write(server, sent.data(), int64_t(sent.size()));
  routine.end(100);
  std::string back;
  for (int32_t tries = 0; tries < 500 && back.size() < sent.size(); ++tries) {
    StringDesc* got = net_read_all(server);
    back.append(reinterpret_cast<const char*>(got->text), size_t(got->length));
    routine.end(110);
    if (back.size() < sent.size()) delay_for(0.01);
    routine.end(120);
  }
  if (!back.empty() && back.back() == '\n') back.pop_back();
  return back;
}

void program() {
  Routine routine;
  const int32_t server = open_client(text("TCP/IP:" + port + ":" + host));
  routine.end(10);
  if (server == 0) {
    print_line(text("No echo server at " + host + " port " + port + "."));
    routine.end(20);
    end_program();
  }
  for (const char* line : {"hello", "bye"}) {
    print_line(text("Sent " + std::string(line) + ", got back " + exchange(routine, server, line)));
    routine.end(30);
  }
  net_close(server);
  routine.end(40);
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) port = argv[1];
  if (argc > 2) host = argv[2];
  return runtime_main_console(argc, argv, program);
}
