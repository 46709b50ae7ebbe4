// Shared set-up of the file tests: a fresh runtime with the start-up text screen, run inside a
// temporary directory that is removed afterwards, and small helpers for files and strings.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "errors/errors.h"
#include "files/file_statements.h"
#include "files/streams.h"
#include "input/input_init.h"
#include "platform/key_state.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"
#include "support/eventually.h"
#include "support/stores_init.h"

inline StringDesc* lit(const std::string& text) {
  return string_literal(text.data(), uint32_t(text.size()));
}

inline std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

inline void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    error_pending.store(0);
    stores_init_for_test();
    static const PlatformKeyState all_off;
    platform_key_state_set_for_test(&all_off);
    input_init();
    screen_init();
    home_ = std::filesystem::current_path();
    char pattern[] = "/tmp/files-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    error_pending.store(0);
    file_close_all();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }

  // The code of the pending error, cleared for the next step of the test.
  static uint32_t take_error() { return error_pending.exchange(0); }

  static void open(const std::string& name, int32_t mode, int32_t n, int64_t length = 0,
                   bool length_given = false) {
    file_open(lit(name), mode, 0, 0, n, length, length_given);
  }

  static StreamRecord& stream_of(int32_t n) { return stream_at(file_stream(n)); }

  std::filesystem::path home_;
  std::string dir_;
};
