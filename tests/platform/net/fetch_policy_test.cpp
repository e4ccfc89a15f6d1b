// Fetching under a thread's access policy: a host the policy does not list is refused
// before any connection is made, at the first address and at every redirect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../registry/temp_dir.h"
#include "platform/access/access.h"
#include "platform/net/fetch.h"
#include "support/loopback_listener.h"

namespace quillet::net {
namespace {

// Builds a complete HTTP/1.1 response. Each header passed in must end with its own CRLF.
// Content-Length always matches the body, so an empty body announces 0.
std::string Answer(std::string_view status, std::string_view headers, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(body);
}

TEST(FetchPolicy, MayFetchOnlyListedHostsAndReadableFiles) {
  quillet::testing::TempDir dir;
  std::ofstream(dir / "inside.xml") << "<o/>";
  struct Case {
    std::string url;
    bool allowed;
  };
  // A host listed without a port allows any port and matches regardless of case, while a host
  // listed with a port allows only that port. The text before @ is user information, so the sixth
  // address goes to evil.example. File addresses pass only inside a readable folder, with plain or
  // percent-encoded .. segments refused. An unknown scheme is refused even for a listed host.
  const Case cases[] = {
      {"http://images.example.com/a.png", true},
      {"https://IMAGES.example.com:8443/a.png", true},
      {"http://127.0.0.1:8080/a.png", true},
      {"http://127.0.0.1:8081/a.png", false},
      {"http://evil.example/a.png", false},
      {"http://images.example.com@evil.example/a.png", false},
      {"file://" + (dir / "inside.xml").string(), true},
      {"file:///etc/passwd", false},
      {"file://" + dir.path().string() + "/../../etc/passwd", false},
      {"file://" + dir.path().string() + "/%2e%2e/%2e%2e/etc/passwd", false},
      {"gopher://images.example.com/", false},
      {"not an address", false},
  };
  access::AccessPolicy policy;
  policy.hosts = {"images.example.com", "127.0.0.1:8080"};
  policy.readFolders = {dir.path()};
  // The policy holds for this thread while scoped lives.
  const access::ScopedAccess scoped(policy);
  for (const Case& c : cases)
    EXPECT_EQ(MayFetch(c.url), c.allowed) << c.url;
}

TEST(FetchPolicy, AnUnlistedHostIsRefusedBeforeAnyConnection) {
  const quillet::testing::LoopbackListener server(Answer("200 OK", "", "reached"));
  const std::string url = "http://" + server.HostPort() + "/a.png";
  {
    // The braces end this policy before the next one is installed.
    access::AccessPolicy policy;
    policy.hosts = {"images.example.com", "127.0.0.1:1"};
    const access::ScopedAccess scoped(policy);
    const FetchResult refused = Fetch(url, 5);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("not allowed"), std::string::npos) << refused.error;
    EXPECT_EQ(server.Accepted(), 0) << "nobody may connect to a host the policy does not list";
  }
  // The same address with the host listed is fetched: the listener does answer.
  access::AccessPolicy listed;
  listed.hosts = {server.HostPort()};
  const access::ScopedAccess scoped(listed);
  const FetchResult fetched = Fetch(url, 5);
  EXPECT_TRUE(fetched.ok) << fetched.error;
  EXPECT_EQ(fetched.body, "reached");
  EXPECT_EQ(server.Accepted(), 1);
}

TEST(FetchPolicy, ARedirectToAnUnlistedHostIsNotFollowed) {
  const quillet::testing::LoopbackListener target(Answer("200 OK", "", "leaked"));
  struct Case {
    std::string location;
    bool followed;
  };
  // Each location leaves the listed host: the target's own address, the same port under the name
  // localhost, and a file address.
  const Case cases[] = {
      {"http://" + target.HostPort() + "/inside.png", false},
      {"http://localhost:" + std::to_string(target.Port()) + "/inside.png", false},
      {"file:///etc/passwd", false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh redirector, listed alone in the policy, which answers with a 302 to
    // the case's location.
    const quillet::testing::LoopbackListener redirector(
        Answer("302 Found", "Location: " + c.location + "\r\n", ""));
    access::AccessPolicy policy;
    policy.hosts = {redirector.HostPort()};
    const access::ScopedAccess scoped(policy);
    const FetchResult result = Fetch("http://" + redirector.HostPort() + "/a.png", 5);
    EXPECT_FALSE(result.ok) << c.location;
    EXPECT_EQ(result.body.find("leaked"), std::string::npos) << c.location;
    // One connection to the redirector shows Fetch made one request and did not retry after
    // refusing the redirect.
    EXPECT_EQ(redirector.Accepted(), 1) << c.location;
  }
  EXPECT_EQ(target.Accepted(), 0) << "a redirect leads nowhere the policy does not list";
  // A redirect to a listed host is followed.
  const quillet::testing::LoopbackListener redirector(
      Answer("302 Found", "Location: http://" + target.HostPort() + "/inside.png\r\n", ""));
  access::AccessPolicy policy;
  // With both hosts listed, the same redirect is followed and the target's body comes back.
  policy.hosts = {redirector.HostPort(), target.HostPort()};
  const access::ScopedAccess scoped(policy);
  const FetchResult result = Fetch("http://" + redirector.HostPort() + "/a.png", 5);
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.body, "leaked");
  EXPECT_EQ(target.Accepted(), 1);
}

}  // namespace
}  // namespace quillet::net
