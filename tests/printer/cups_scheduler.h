// A CUPS scheduler of the test's own: its configuration, spool and a capture backend in a
// temporary folder, listening on a free port of the loopback interface. The queue's device
// writes every job to a file of its own, so a test reads back exactly what was printed.
#pragma once
#include <string>
#include <vector>

#include <sys/types.h>

class CupsScheduler {
 public:
  // Starts cupsd and waits until it answers; false with a reason when it cannot.
  bool start(std::string* why);
  // Stops the scheduler this object started and removes its folder.
  void stop();

  // "127.0.0.1:port"
  const std::string& server() const { return server_; }
  // Runs a CUPS client command (lpadmin, cupsreject, ...) against this scheduler.
  bool admin(const std::string& command_and_arguments) const;
  // Adds the queue "funhouse" with the capture device, accepting jobs, as the default.
  bool add_default_queue() const;
  // The jobs the device wrote, in job order.
  std::vector<std::string> printed() const;

 private:
  std::string folder_;
  std::string server_;
  pid_t pid_ = -1;
};
