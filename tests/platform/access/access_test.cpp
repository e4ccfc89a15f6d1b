// The per-thread access policy: which files a thread may read and write and which hosts
// it may reach. Paths are judged after links are resolved, so neither ".." nor a link
// leads out of an allowed folder.
#include "platform/access/access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../registry/temp_dir.h"

namespace quillet::access {
namespace {

namespace fs = std::filesystem;

// The fixture builds a small tree in a temporary directory. It has a "pics" folder with a
// subfolder, a sibling "pics-private" whose name starts with "pics", and an "outside" folder.
// Links cross the border of "pics" in both directions.
class IsInsideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "pics" / "sub");
    fs::create_directories(dir_ / "pics-private");
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "pics" / "a.png") << "a";
    std::ofstream(dir_ / "outside" / "secret.txt") << "s";
    fs::create_symlink(dir_ / "outside" / "secret.txt", dir_ / "pics" / "to-secret.txt");
    fs::create_directory_symlink(dir_ / "outside", dir_ / "pics" / "to-outside");
    // This link points at a file that is never created. Its answer depends on where the link
    // leads, not on whether the target exists.
    fs::create_symlink(dir_ / "outside" / "new.txt", dir_ / "pics" / "dangling.txt");
    fs::create_symlink(dir_ / "pics" / "a.png", dir_ / "outside" / "to-inside.png");
  }

  quillet::testing::TempDir dir_;
};

// Each case compares IsInside(path, folder) with the expected answer. The folder itself counts as
// inside it, and a trailing or doubled slash on the folder does not change the result.
TEST_F(IsInsideTest, DotsLinksAndTrailingSlashes) {
  const fs::path pics = dir_ / "pics";
  struct Case {
    fs::path path;
    fs::path folder;
    bool inside;
  };
  // ".." is applied to the spelled path, so pics/sub/../a.png becomes pics/a.png and is inside. In
  // pics/missing/../../outside/secret.txt the ".." still cancels "missing", which does not exist,
  // and the path lands in "outside", so it is refused. An empty path or an empty folder is never
  // inside.
  const Case cases[] = {
      {pics / "a.png", pics, true},
      {pics / "sub" / "new.png", pics, true},
      {pics / "sub" / ".." / "a.png", pics, true},
      {pics, pics, true},
      {pics / "a.png", pics.string() + "/", true},
      {pics.string() + "/a.png", pics.string() + "//", true},
      // Out through "..", also through a part that does not exist.
      {pics / ".." / "outside" / "secret.txt", pics, false},
      {pics / "sub" / ".." / ".." / "outside" / "secret.txt", pics, false},
      {pics / "missing" / ".." / ".." / "outside" / "secret.txt", pics, false},
      {pics / "..", pics, false},
      // A sibling whose name starts with the folder's.
      {dir_ / "pics-private" / "x.png", pics, false},
      {dir_ / "pics-private" / "x.png", pics.string() + "/", false},
      // Links that lead out, to a file, a folder, or a file not made yet.
      {pics / "to-secret.txt", pics, false},
      {pics / "to-outside" / "secret.txt", pics, false},
      {pics / "to-outside" / "new.txt", pics, false},
      {pics / "dangling.txt", pics, false},
      // A link from outside that leads in is inside.
      {dir_ / "outside" / "to-inside.png", pics, true},
      {{}, pics, false},
      {pics / "a.png", {}, false},
  };
  // The path and folder are streamed into the failure message, so a failing case can be told apart
  // from the others.
  for (const Case& c : cases)
    EXPECT_EQ(IsInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

// With no policy installed, every path may be read and written. Once a ScopedAccess installs the
// policy, reading is allowed only under readFolders and writing only under writeFolders. A path
// inside one of them gains nothing from the other.
TEST_F(IsInsideTest, ReadAndWriteFollowThePolicyAndOnlyWithOne) {
  const fs::path pics = dir_ / "pics";
  const fs::path out = dir_ / "outside";
  struct Case {
    fs::path path;
    bool read;
    bool write;
  };
  // to-secret.txt lies in "pics" but resolves into "outside". It is therefore writable and not
  // readable, judged by its target. /etc/passwd is under neither folder, so both answers are
  // false.
  const Case cases[] = {
      {pics / "a.png", true, false},         {out / "secret.txt", false, true},
      {pics / "to-secret.txt", false, true}, {dir_ / "pics-private" / "x", false, false},
      {"/etc/passwd", false, false},
  };
  AccessPolicy policy;
  policy.readFolders = {pics};
  policy.writeFolders = {out};
  for (const Case& c : cases) {
    // These checks run before this iteration's ScopedAccess is built. They therefore also show
    // that the previous iteration's policy was removed when its scope ended.
    EXPECT_TRUE(MayRead(c.path)) << "no policy: " << c.path;
    EXPECT_TRUE(MayWrite(c.path)) << "no policy: " << c.path;
    const ScopedAccess scoped(policy);
    EXPECT_EQ(MayRead(c.path), c.read) << c.path;
    EXPECT_EQ(MayWrite(c.path), c.write) << c.path;
  }
}

TEST(MayReachHost, OnlyListedHostsAndPorts) {
  struct Case {
    std::string_view scheme;
    std::string_view host;
    int port;
    bool reached;
  };
  const Case cases[] = {
      {"http", "images.example.com", 0, true},
      {"HTTPS", "IMAGES.Example.COM", 443, true},
      {"ftp", "images.example.com", 21, true},
      {"http", "127.0.0.1", 8080, true},
      {"http", "127.0.0.1", 8081, false},
      {"http", "127.0.0.1", 0, false},
      {"http", "evil.example", 0, false},
      {"http", "sub.images.example.com", 0, false},
      {"http", "images.example.com.evil.example", 0, false},
      {"http", "images.example.co", 0, false},
      {"http", "", 0, false},
      {"file", "images.example.com", 0, false},
      {"gopher", "images.example.com", 70, false},
  };
  AccessPolicy policy;
  policy.hosts = {"images.example.com", "127.0.0.1:8080"};
  for (const Case& c : cases) {
    // Without a policy every host is reachable, even an empty one.
    EXPECT_TRUE(MayReachHost(c.scheme, c.host, c.port)) << "no policy: " << c.host;
    const ScopedAccess scoped(policy);
    EXPECT_EQ(MayReachHost(c.scheme, c.host, c.port), c.reached)
        << c.scheme << "://" << c.host << ":" << c.port;
  }
}

// A nested ScopedAccess replaces the outer policy rather than adding to it, so outer.example is
// refused inside. The outer policy returns when the inner scope ends. ThreadAccess is empty before
// and after all scopes.
TEST(ScopedAccess, HoldsForItsThreadAndScopeOnly) {
  AccessPolicy outer;
  outer.hosts = {"outer.example"};
  AccessPolicy inner;
  inner.hosts = {"inner.example"};
  EXPECT_FALSE(ThreadAccess().has_value());
  {
    const ScopedAccess first(outer);
    {
      const ScopedAccess second(inner);
      EXPECT_TRUE(MayReachHost("http", "inner.example", 0));
      EXPECT_FALSE(MayReachHost("http", "outer.example", 0));
    }
    EXPECT_TRUE(MayReachHost("http", "outer.example", 0));
    bool otherThreadFree = false;
    // The lambda writes through a reference. The join happens before the value is read, so the
    // write is seen.
    std::thread([&] { otherThreadFree = MayReachHost("http", "anywhere.example", 0); }).join();
    EXPECT_TRUE(otherThreadFree) << "a policy belongs to the thread that installed it";
  }
  EXPECT_FALSE(ThreadAccess().has_value());
}

}  // namespace
}  // namespace quillet::access
