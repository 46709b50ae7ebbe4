// The network layer's entry points for negative file numbers.
#include "files/net_hooks.h"

namespace {
NetFileHooks hooks;
}

void net_file_hooks_set(const NetFileHooks& h) {
  hooks = h;
}
const NetFileHooks& net_file_hooks() {
  return hooks;
}
