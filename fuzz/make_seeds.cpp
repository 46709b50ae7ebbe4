// Writes the seeds only the runtime can make: a chain file of the start-up screen with a line of
// text on it, and the screen block alone. make_seeds <corpus folder>.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/chain.h"
#include "fuzz_support.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path corpus = std::filesystem::absolute(argv[1]);
  fuzz_runtime_start();
  print_string(string_literal_z("Seed screen for the chain file"), 1);
  chain_file_write("seed.tmp", "/home/player/games");
  if (fuzz_statement_end() != 0) return 1;
  std::ifstream in("seed.tmp", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::create_directories(corpus / "chain_file");
  std::filesystem::create_directories(corpus / "screen_state");
  std::ofstream(corpus / "chain_file" / "start_screen", std::ios::binary) << bytes;
  // The screen block sits between the directory and the closing value.
  const size_t skip = 8 + std::string("/home/player/games").size();
  std::ofstream(corpus / "screen_state" / "start_screen", std::ios::binary)
      << bytes.substr(skip, bytes.size() - skip - 4);
  return 0;
}
