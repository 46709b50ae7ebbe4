// The connection operations in the shape of the file layer's hook table.
#include "net/net_file_hooks.h"

#include "files/net_hooks.h"
#include "net/tcp.h"
#include "strings/string_ops.h"

namespace {

void write(int32_t handle, const uint8_t* data, int64_t count) {
  net_write(handle, data, count);
}

void read_fixed(int32_t handle, uint8_t* target, int64_t count) {
  net_read_fixed(handle, target, count);
}

// A fixed-length target takes exactly its length; any other string everything waiting. A failed
// read raises its error first, and the assignment then does nothing.
void read_string(int32_t handle, StringDesc* target) {
  if (target->fixed) return net_read_fixed(handle, target->text, target->length);
  string_assign(target, net_read_all(handle));
}

int64_t length(int32_t handle) {
  return net_length(handle);
}

}  // namespace

void net_file_hooks_install() {
  NetFileHooks hooks;
  hooks.write = write;
  hooks.read_fixed = read_fixed;
  hooks.read_string = read_string;
  hooks.length = length;
  hooks.eof = net_eof;
  hooks.close = net_close;
  hooks.close_all = net_close_all;
  net_file_hooks_set(hooks);
}
