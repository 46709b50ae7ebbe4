// A TCP echo server with the console alone: it listens on the port given, takes one client,
// sends back every byte that arrives and ends when a line "bye" has come and gone back.
// Usage: echo_server PORT   (then: echo_client PORT)
#include <pcconsole.h>

#include <string>

namespace {

std::string port = "7007";

// The received bytes as text, for the log lines.
std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

void program() {
  Routine routine;
  const int32_t host = open_host(text("TCP/IP:" + port));
  routine.end(10);
  if (host == 0) {
    print_line(text("Cannot listen on port " + port + "."));
    routine.end(20);
    end_program();
  }
  print_line(text("Listening on port " + port + "."));
  routine.end(30);

  // A host never blocks: it is asked again until a client has arrived.
  int32_t client = 0;
  while (client == 0) {
    client = accept_connection(host);
    routine.end(40);
    if (client == 0) delay_for(0.01);
    routine.end(50);
  }
  print_line(text("A client connected."));
  routine.end(60);

  std::string line;
  bool done = false;
  while (!done) {
    StringDesc* got = net_read_all(client);
    routine.end(70);
    if (got->length == 0) {
      delay_for(0.01);
      routine.end(80);
      continue;
    }
    net_write(client, got->text, got->length);
    routine.end(90);
    for (char c : text_of(got)) {
      if (c != '\n') {
        line += c;
        continue;
      }
      print_line(text("Echoed: " + line));
      routine.end(100);
      done = done || line == "bye";
      line.clear();
    }
  }
  net_close(client);
  routine.end(110);
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) port = argv[1];
  return runtime_main_console(argc, argv, program);
}
