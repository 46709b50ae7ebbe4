// Where the file statements send negative file numbers: the network layer's connections.
#pragma once
#include <cstdint>

struct StringDesc;

// Filled by the network layer. Each entry raises its own errors (52 for a number that names no
// connection); an entry left null makes every negative number name nothing (error 52).
struct NetFileHooks {
  void (*write)(int32_t handle, const uint8_t* data, int64_t count) = nullptr;
  // Fills count bytes of target, or leaves it unchanged when fewer are waiting.
  void (*read_fixed)(int32_t handle, uint8_t* target, int64_t count) = nullptr;
  // Assigns everything waiting to target.
  void (*read_string)(int32_t handle, StringDesc* target) = nullptr;
  int64_t (*length)(int32_t handle) = nullptr;  // bytes waiting
  int32_t (*eof)(int32_t handle) = nullptr;     // -1 or 0
  void (*close)(int32_t handle) = nullptr;
  void (*close_all)() = nullptr;
};

void net_file_hooks_set(const NetFileHooks& hooks);
const NetFileHooks& net_file_hooks();
