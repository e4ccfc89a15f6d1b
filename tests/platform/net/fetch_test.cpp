#include "platform/net/fetch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillet::net {
namespace {

TEST(Fetch, ReadsAFileUrl) {
  const auto path = std::filesystem::temp_directory_path() / "quillet_fetch_test.xml";
  std::ofstream(path, std::ios::binary) << "<o a='1'/>";
  const FetchResult result = Fetch("file://" + path.string());
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, "<o a='1'/>");
  std::filesystem::remove(path);
}

TEST(Fetch, FailuresAreReportedNotThrown) {
  const FetchResult missing = Fetch("file:///no/such/quillet/file.xml");
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.error.empty());
  // Port 1 on this machine's loopback: nothing listens, the connection is refused at once.
  const FetchResult refused = Fetch("http://127.0.0.1:1/options.xml", 5);
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.error.empty());
}

}  // namespace
}  // namespace quillet::net
