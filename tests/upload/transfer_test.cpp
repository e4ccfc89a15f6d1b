/*
 * Unit tests for the upload helpers that need no server: the time-of-day pause, the failure
 * message layout, network error texts and codes, the transfer context, the posting address, and
 * the reading of a post's reply. TransferTest puts a virtual clock at noon and a scripted user in
 * place of the real ones. Every message box must therefore be answered in advance, and any
 * interaction that was not scripted fails the test in TearDown.
 */
#include "upload/transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "upload/http_post.h"
#include "upload/net_error_text.h"

namespace quillet::upload {
namespace {

class TransferTest : public ::testing::Test {
 protected:
  // Drops events posted by an earlier test, so they cannot fire during this one.
  void SetUp() override { ui::ThreadLoop().DiscardPosted(); }
  void TearDown() override { EXPECT_TRUE(user.Unexpected().empty()); }

  // Noon is far from midnight, so the fixture's tests never wrap the day.
  ui::VirtualClock clock{12 * 3600.0};
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

// The wait counts by the time of day; across midnight it still ends after the requested
// time, and timers keep firing meanwhile.
TEST(Pause, EndsAfterTheRequestedTimeAlsoAcrossMidnight) {
  // least and most bound the virtual clock's reading after Pause, in milliseconds counted from the
  // clock's start.
  struct Case {
    double startOfDay;
    double seconds;
    ui::Millis least, most;
  };
  // The second case starts half a second before midnight, so the wait crosses it 500 ms in and
  // must still last 2 s. The third crosses midnight 10 ms in. Zero and negative waits return at
  // once.
  const Case cases[] = {{12 * 3600.0, 2, 2000, 2050},
                        {ui::kSecondsPerDay - 0.5, 2, 2000, 2050},
                        {ui::kSecondsPerDay - 0.01, 0.25, 250, 300},
                        {100, 0, 0, 0},
                        {100, -3, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startOfDay);
    ui::VirtualClock clock(c.startOfDay);
    ui::ScopedClock scoped(clock);
    int ticks = 0;
    ui::Timer timer;
    timer.Tick = [&] { ++ticks; };
    // A 500 ms timer shows that the event loop keeps dispatching during Pause.
    timer.SetInterval(500);
    timer.SetEnabled(true);
    Pause(c.seconds);
    EXPECT_GE(clock.Now(), c.least);
    EXPECT_LE(clock.Now(), c.most);
    // One tick per full 500 ms elapsed: a 2000 ms wait gives 4 ticks, and the 250 ms wait gives 0.
    EXPECT_EQ(ticks, static_cast<int>(clock.Now() / 500));
  }
}

// The failure message: operation, error text, "(Error n)"; for a server's refusal its own
// reply and "(Extended error n)".
TEST_F(TransferTest, FailureMessagesHaveTheirLayout) {
  struct Case {
    std::int32_t code;
    std::u16string operation, reply;
    long serverCode;
    std::u16string message;
  };
  // With an empty reply, the code's own text and "(Error n)" are shown. With a server reply, that
  // reply replaces the text and serverCode goes into "(Extended error n)". Code 12034 has no text
  // of its own, so the fallback sentence appears.
  const Case cases[] = {
      {12029, u"Internet Connect", u"", 0,
       u"Internet Connect\r\nThe attempt to connect to the server failed.\r\n(Error 12029)"},
      {12003, u"FTP File", u"553 Can't open that file", 553,
       u"FTP File\r\n553 Can't open that file\r\n(Extended error 553)"},
      {12034, u"FTP File", u"", 0, u"FTP File\r\nError details not available.\r\n(Error 12034)"},
  };
  for (const auto& c : cases) {
    // Queued before each report, because the scripted user answers only the message boxes it was
    // told to expect.
    user.AnswerMessageBox(ui::msgbox::kOk);
    ReportFailure(c.code, c.operation, c.reply, c.serverCode);
    ASSERT_FALSE(user.Messages().empty());
    EXPECT_EQ(user.Messages().back().prompt, c.message);
    EXPECT_EQ(user.Messages().back().title, u"Error");
    EXPECT_EQ(user.Messages().back().style, ui::msgbox::kExclamation);
  }
}

TEST(NetErrorText, EveryListedCodeHasItsOwnText) {
  const std::u16string none = u"Error details not available.";
  // These are the codes with texts of their own. The codes just outside each range, plus 0, 2 and
  // 13000, are checked below to get the fallback.
  std::vector<std::int32_t> listed;
  for (std::int32_t code = 12001; code <= 12033; ++code)
    listed.push_back(code);
  for (std::int32_t code = 12036; code <= 12043; ++code)
    listed.push_back(code);
  listed.insert(listed.end(), {12110, 12111});
  for (std::int32_t code = 12130; code <= 12138; ++code)
    listed.push_back(code);
  for (std::int32_t code = 12150; code <= 12156; ++code)
    listed.push_back(code);
  for (const std::int32_t code : listed) {
    EXPECT_NE(NetErrorText(code), none) << code;
  }
  for (const std::int32_t code : {0, 2, 12000, 12034, 12035, 12044, 12157, 13000}) {
    EXPECT_EQ(NetErrorText(code), none) << code;
  }
  EXPECT_EQ(NetErrorText(12007),
            u"Could not connect to the Internet.\r\nThe server name could not be resolved.");
  // The USER and PASS refusals show the same text, even though ErrorCode gives them different
  // codes.
  EXPECT_EQ(NetErrorText(12013), NetErrorText(12014));
  EXPECT_EQ(NetErrorText(12015), u"The request to connect to and login to an FTP server failed.");
}

TEST(ErrorCode, TransferFailuresMapToNetworkErrorCodes) {
  struct Case {
    net::Failure failure;
    std::string lastCommand;
    std::int32_t code;
  };
  // A refused login maps by the last command sent: USER gives 12013 and PASS gives 12014. The
  // other failures ignore the command.
  const Case cases[] = {
      {net::Failure::ResolveHost, "", 12007},     {net::Failure::Connect, "", 12029},
      {net::Failure::TimedOut, "STOR", 12002},    {net::Failure::LoginDenied, "USER", 12013},
      {net::Failure::LoginDenied, "PASS", 12014}, {net::Failure::Refused, "CWD", 12003},
      {net::Failure::Dropped, "", 12030},         {net::Failure::BadReply, "", 12152},
      {net::Failure::Secure, "", 12157},          {net::Failure::Other, "", 12004},
  };
  for (const auto& c : cases) {
    net::TransferResult result;
    result.failure = c.failure;
    result.lastCommand = c.lastCommand;
    // The failure number and command are streamed, so a mismatch names its case.
    EXPECT_EQ(ErrorCode(result), c.code) << static_cast<int>(c.failure) << c.lastCommand;
  }
}

// A window that records what the transfer tells it.
class FakeWindow : public TransferWindow {
 public:
  // Fixed answers for the settings the transfer asks for: no proxy, passive mode, and an anonymous
  // FTP login.
  std::u16string ProxyServer() const override { return {}; }
  bool PassiveMode() const override { return true; }
  std::u16string FTPUsername() const override { return u"anonymous"; }
  std::u16string FTPPasswordDecrypted() const override { return u"x"; }
  std::u16string PostUsernameDecrypted() const override { return {}; }
  std::u16string PostPasswordDecrypted() const override { return {}; }
  // The pause argument is dropped, so recording a status never waits.
  void StatusMsg(std::u16string_view text, double) override { statuses.emplace_back(text); }
  void SetBusy(bool busy) override { busyChanges.push_back(busy); }
  std::vector<std::u16string> statuses;
  std::vector<bool> busyChanges;
};

// Progress reaches the dialog between Begin and End only; Transfer shows the hourglass for
// its run and needs a local file and a host.
TEST_F(TransferTest, TheContextLastsFromBeginToEnd) {
  FakeWindow window;
  std::u16string response = u"old";
  // Before Begin there is no context, so Transfer fails without touching the window.
  EXPECT_FALSE(Transfer(u"/tmp/x.gif", response));
  // Begin gets an empty second argument, so the next Transfer still fails, but it clears response
  // and switches busy on and then off once.
  Begin(window, u"", u"/", u"x.gif");
  Progress(u"Step");
  EXPECT_FALSE(Transfer(u"/tmp/x.gif", response));
  EXPECT_EQ(response, u"");
  EXPECT_EQ(window.busyChanges, (std::vector<bool>{true, false}));
  End();
  // After End, Progress reaches no window, so statuses holds only "Step".
  Progress(u"After");
  EXPECT_EQ(window.statuses, std::vector<std::u16string>{u"Step"});
  EXPECT_TRUE(user.Messages().empty());
}

TEST(PostObject, QueryJoinsWithQuestionMarkOrAmpersandAndValuesAreFormEncoded) {
  struct Case {
    std::u16string path, address, title, object;
  };
  // Values are form-encoded: a space becomes +, & becomes %26, + becomes %2B, : becomes %3A, and /
  // becomes %2F. The letter é becomes the single byte %E9. A path that already holds a ? gets &
  // before name=.
  const Case cases[] = {
      {u"/up.asp", u"http://h/i/a b.gif", u"Red & Blue",
       u"/up.asp?name=http%3A%2F%2Fh%2Fi%2Fa+b.gif&title=Red+%26+Blue"},
      {u"/up.asp?x=1", u"p.gif", u"T", u"/up.asp?x=1&name=p.gif&title=T"},
      {u"/up.asp", u"p.gif", u"caf\u00E9", u"/up.asp?name=p.gif&title=caf%E9"},
      {u"/up.asp", u"http://h/c++/a+b.gif", u"C++ & C",
       u"/up.asp?name=http%3A%2F%2Fh%2Fc%2B%2B%2Fa%2Bb.gif&title=C%2B%2B+%26+C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PostObject(c.path, c.address, c.title), c.object);
  }
}

TEST(ReadPostReply, MarkupIsFoundWithoutRegardToCase) {
  struct Case {
    std::u16string reply;
    bool hasResult, accepted;
    std::u16string code;
    std::optional<std::u16string> fileName;
    bool wddx;
  };
  // Tag and attribute names match in any case, and values may be double-quoted, single-quoted or
  // bare. A result code of 0 means accepted. A file name is read even when no result is present.
  const Case cases[] = {
      {u"<RESULT CODE=10103></RESULT>", true, false, u"10103", std::nullopt, false},
      {u"<result code=\"0\"/><file name=\"sub/pic.gif\"/>", true, true, u"0", u"sub/pic.gif",
       false},
      {u"<File Name='x.gif'>", false, false, u"", u"x.gif", false},
      {u"<result code='0'/><WDDXPACKET version='1.0'>", true, true, u"0", std::nullopt, true},
      {u"nothing here", false, false, u"", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reply.begin(), c.reply.end()));
    const PostReply reply = ReadPostReply(c.reply);
    EXPECT_EQ(reply.hasResult, c.hasResult);
    EXPECT_EQ(reply.accepted, c.accepted);
    EXPECT_EQ(reply.code, c.code);
    EXPECT_EQ(reply.fileName, c.fileName);
    EXPECT_EQ(reply.wddx.has_value(), c.wddx);
  }
  // The packet runs from its opening tag to the end of the reply; the text before it is dropped.
  EXPECT_EQ(ReadPostReply(u"a<wddxPacket x>b").wddx, u"<wddxPacket x>b");
}

TEST(PostErrorMessage, EachServerCodeHasItsText) {
  struct Case {
    std::u16string code, reason;
  };
  // Codes 10100 to 10104 each have their own reason; any other code, numeric or not, gets the
  // generic one.
  const Case cases[] = {{u"10100", u"File does not contain data."},
                        {u"10101", u"Missing Picture name."},
                        {u"10102", u"Missing File Name."},
                        {u"10103", u"File is not a picture file."},
                        {u"10104", u"No access to server file system."},
                        {u"1", u"File not accepted."},
                        {u"abc", u"File not accepted."}};
  for (const auto& c : cases) {
    EXPECT_EQ(PostErrorMessage(c.code),
              u"Failed to copy file. Error: " + c.code + u"\r\n" + c.reason);
  }
}

}  // namespace
}  // namespace quillet::upload
