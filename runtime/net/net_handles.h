// The three handle lists of the network layer: special handles, connection streams, endpoints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

constexpr uint8_t kProtocolTcpIp = 1;

// Roles of an Endpoint.
constexpr uint8_t kRoleClient = 1;
constexpr uint8_t kRoleHost = 2;
constexpr uint8_t kRoleAccepted = 3;

// Kinds of a SpecialHandleList entry; 0 marks a free entry.
constexpr int32_t kHandleConnection = 1;
constexpr int32_t kHandleHost = 2;

struct Endpoint {
  uint8_t protocol;
  uint8_t role;
  int32_t* socket;  // holder of the system socket
  int32_t port;
};

struct ConnectionStream {
  uint8_t* received;
  int32_t length;
  int32_t capacity;    // 0 until the first receive
  uint8_t incomplete;  // the last fixed-length read found too few bytes
  uint8_t stream_kind;
  Endpoint* endpoint;
};

struct SpecialHandleEntry {
  int32_t kind;
  void* record;  // ConnectionStream for a connection, Endpoint for a host
};

// Records that never move once made; released records are handed out again first.
template <class Record>
class RecordList {
 public:
  Record* take() {
    Record* r;
    if (!free_.empty()) {
      r = free_.back();
      free_.pop_back();
    } else {
      r = &records_.emplace_back();
    }
    *r = Record{};
    return r;
  }
  void give(Record* r) { free_.push_back(r); }
  void clear() {
    records_.clear();
    free_.clear();
  }
  size_t live() const { return records_.size() - free_.size(); }

 private:
  std::deque<Record> records_;
  std::vector<Record*> free_;
};

// Entry n (from 1) is handle -(n + 1): handles are -2, -3, ...
extern std::vector<SpecialHandleEntry> SpecialHandleList;
extern RecordList<ConnectionStream> ConnectionStreamList;
extern RecordList<Endpoint> EndpointList;

// Creates the three lists empty and hands the file layer its entry points for negative file
// numbers (start-up). Calling it again closes and forgets every entry first.
void net_init();

// Takes the first free entry (or a new one) with the kind and record; returns its handle.
int32_t special_handle_take(int32_t kind, void* record);
// The entry of a handle, or null when the handle names no entry in use.
SpecialHandleEntry* special_handle_entry(int32_t handle);
// Frees the entry of a handle.
void special_handle_release(int32_t handle);
