// The special-handle list and the record lists behind it.
#include "net/net_handles.h"

#include "net/net_file_hooks.h"
#include "net/tcp.h"

std::vector<SpecialHandleEntry> SpecialHandleList;
RecordList<ConnectionStream> ConnectionStreamList;
RecordList<Endpoint> EndpointList;

void net_init() {
  // Closing everything comes before the clears, since net_release_all walks SpecialHandleList and
  // hands records back to the lists.
  net_release_all();
  SpecialHandleList.clear();
  SpecialHandleList.reserve(16);
  ConnectionStreamList.clear();
  EndpointList.clear();
  net_file_hooks_install();
}

int32_t special_handle_take(int32_t kind, void* record) {
  size_t i = 0;
  while (i < SpecialHandleList.size() && SpecialHandleList[i].kind != 0) ++i;
  if (i == SpecialHandleList.size()) SpecialHandleList.push_back({});
  SpecialHandleList[i] = {kind, record};
  return -int32_t(i) - 2;
}

SpecialHandleEntry* special_handle_entry(int32_t handle) {
  if (handle > -2) return nullptr;
  // Negating in 64 bits keeps the most negative 32-bit handle from overflowing.
  const int64_t i = -int64_t(handle) - 2;
  if (i >= int64_t(SpecialHandleList.size()) || SpecialHandleList[size_t(i)].kind == 0) {
    return nullptr;
  }
  return &SpecialHandleList[size_t(i)];
}

void special_handle_release(int32_t handle) {
  if (SpecialHandleEntry* e = special_handle_entry(handle)) *e = {};
}
