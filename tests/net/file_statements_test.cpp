// Connections through the file statements, which route negative file numbers to the network.
#include <cstring>

#include "files/file_records.h"
#include "files/file_statements.h"
#include "files/file_text.h"
#include "net_fixture.h"

namespace {

TEST_F(NetTest, FileStatementsCarryDataBothWays) {
  int32_t host = 0, client = 0, server = 0;
  connect_pair(&host, &client, &server);

  file_print(client, lit("hello"), false, false, true);
  ASSERT_TRUE(eventually([&] { return file_length(server) == 7; }));
  StringDesc* line = string_new(0, false);
  file_get_string(server, 0, false, line);
  EXPECT_EQ(text_of(line), "hello\r\n");
  EXPECT_EQ(file_length(server), 0);

  // A fixed-size value waits until all its bytes are there.
  const int32_t first = 0x01020304;
  file_put_value(server, 0, false, &first, 4);
  ASSERT_TRUE(eventually([&] { return file_length(client) == 4; }));
  int64_t value = -1;
  file_get_value(client, 0, false, &value, 8);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(file_eof(client), -1);
  file_put_string(server, 0, false, lit(std::string("\0\0\0\0ABCDEF", 10)));
  ASSERT_TRUE(eventually([&] { return file_length(client) == 14; }));
  file_get_value(client, 0, false, &value, 8);
  EXPECT_EQ(value, 0x01020304);
  EXPECT_EQ(file_eof(client), 0);

  // A fixed-length string takes exactly its length, the rest stays waiting.
  char field[4];
  file_get_string(client, 0, false, string_fixed(field, 4, true));
  EXPECT_EQ(std::string(field, 4), "ABCD");
  EXPECT_EQ(file_length(client), 2);

  file_close(client, 1);
  EXPECT_FALSE(net_is_connection(client));
  file_close(0, 0);
  EXPECT_FALSE(net_is_connection(server));
  EXPECT_EQ(SpecialHandleList[0].kind, kHandleHost);
  EXPECT_EQ(error_pending.load(), 0u);

  file_length(host);
  EXPECT_EQ(error_pending.load(), 52u);
  error_pending.store(0);
  file_get_string(client, 0, false, line);
  EXPECT_EQ(error_pending.load(), 52u);
  string_free(line);
}

}  // namespace
