// The upload dialog against real servers: an FTP server and a posting acceptor started on
// 127.0.0.1 for each test (see test_servers.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "config/wddx.h"
#include "html/string_functions.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"
#include "test_servers.h"
#include "upload/encrypt_string.h"
#include "upload/frm_image_copy.h"
#include "upload/transfer.h"

namespace quillet::upload {
namespace {

using testing::FtpServer;
using testing::FtpUser;
using testing::PostingAcceptor;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Every FTP account uses this password; the tests check that it never shows up in message boxes,
// status texts or the server log.
constexpr char kPassword[] = "s3cret-Pw";
constexpr char16_t kPassword16[] = u"s3cret-Pw";

// Records every status text on its way to the status line.
class RecordingDialog : public frmImageCopy {
 public:
  // Records the text and then forwards it, so the dialog's own status line behaves as usual.
  void StatusMsg(std::u16string_view text, double pauseSeconds) override {
    statuses.emplace_back(text);
    frmImageCopy::StatusMsg(text, pauseSeconds);
  }
  std::vector<std::u16string> statuses;
};

// What the dialog showed after Copy was pressed.
struct CopyRun {
  // True when the dialog was still visible after Copy was clicked, that is, when the copy did not
  // close it.
  bool stayedOpen = false;
  bool cancelled = false;
  std::u16string status;  // the status line while the dialog stayed open
};

// Deterministic pseudo-random bytes: the same count and seed always give the same content, and
// each byte keeps the low 8 bits of one draw.
std::string Bytes(std::size_t count, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

// Each test gets its own temporary folder, virtual clock and scripted user. TearDown fails the
// test if any interaction was not scripted or if any message box showed the password.
class UploadServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    // Points QUILLET_REGISTRY at a file in this test's own fresh folder, so tests do not share
    // one.
    setenv("QUILLET_REGISTRY", (folder.Path() / "registry.db").c_str(), 1);
    // This sets the transfer limits for every test in the fixture; tests that expect a timeout
    // shorten them themselves.
    SetTransferLimits({10, 10});  // short enough for failing tests, long for a busy machine
    // Clears the thread's WDDX lists, so lists set by an earlier test cannot leak in.
    config::ThreadWddxLists() = {};
  }
  void TearDown() override {
    // {} restores the limits so later tests are not affected by this fixture's values.
    SetTransferLimits({});
    unsetenv("QUILLET_REGISTRY");
    EXPECT_TRUE(user.Unexpected().empty());
    for (const auto& message : user.Messages()) {
      EXPECT_EQ(message.prompt.find(kPassword16), std::u16string::npos);
    }
  }

  // A local picture file of the given bytes.
  std::u16string Local(const std::string& name, const std::string& bytes) {
    // The file lives in the test's temporary folder and is removed with it.
    const auto path = folder.Path() / name;
    WriteFile(path, bytes);
    return text::FromUtf8(path.string());
  }

  // Shows the dialog, fills it in like a person, presses Copy; while it stays open runs
  // whileOpen and then cancels.
  CopyRun Copy(RecordingDialog& dialog, std::u16string_view local, std::u16string_view remote,
               std::u16string_view title = u"A picture",
               const std::function<void(RecordingDialog&)>& whileOpen = {}) {
    CopyRun run;
    // The script runs once the modal dialog appears, because Show does not return until the dialog
    // closes.
    user.WhenShown(u"frmImageCopy", [&](ui::Form& form) {
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"PictureTitle"), title);
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"LocalFilename"), local);
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"RemoteFilename"), remote);
      ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
      // A dialog that is hidden right after Copy means the copy succeeded and closed it; Show then
      // returns.
      if (!form.Visible()) return;
      run.stayedOpen = true;
      const auto& status = form.Get<ui::Label>(u"lblStatus");
      // The label is read only while visible, so run.status stays empty when no status is shown.
      if (status.Visible()) run.status = status.Caption();
      if (whileOpen) whileOpen(dialog);
      // whileOpen may close the dialog itself, for example through a successful second try; Cancel
      // is clicked only if it is still open.
      if (form.Visible()) ui::user::Click(form.Get<ui::CommandButton>(u"cmdCancel"));
    });
    dialog.Show(ui::ShowMode::Modal);
    // Read after Show returns, so it reflects how the dialog was finally closed.
    run.cancelled = dialog.Cancelled();
    return run;
  }

  void UseFtp(RecordingDialog& dialog, const FtpServer& server, std::u16string_view folderPart,
              std::u16string_view name = u"alice", std::u16string_view password = kPassword16) {
    dialog.SetFTPServer(u"127.0.0.1:" + text::FromUtf8(std::to_string(server.Port())) +
                        std::u16string(folderPart));
    dialog.SetFTPUsername(name);
    // The dialog takes the password in scrambled form, as Scramble(true, ...) produces it.
    dialog.SetFTPPassword(Scramble(true, password));
  }

  TempFolder folder;
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

std::vector<FtpUser> Users() {
  return {{"alice", kPassword}, {"reader", kPassword, "elr"}, {"alice@ftp.invalid", kPassword}};
}

// ---- FTP

TEST_F(UploadServerTest, FtpPutsTheFileIntoRootWhenNoFolderIsGivenAndIntoAFolderOtherwise) {
  FtpServer server(Users());
  std::filesystem::create_directories(server.Root() / "images" / "2024");
  const std::string bytes = Bytes(3000);
  const std::u16string local = Local("pic.gif", bytes);
  struct Case {
    std::u16string folder;
    std::filesystem::path stored;
  };
  // No folder, a folder, and the same folder with a trailing slash; the last two must store the
  // file in the same place.
  const Case cases[] = {{u"", server.Root() / "up.gif"},
                        {u"/images/2024", server.Root() / "images" / "2024" / "up.gif"},
                        {u"/images/2024/", server.Root() / "images" / "2024" / "up.gif"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.folder));
    RecordingDialog dialog;
    UseFtp(dialog, server, c.folder);
    const CopyRun run = Copy(dialog, local, u"up.gif");
    EXPECT_FALSE(run.cancelled);
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(ReadFile(c.stored), bytes);
    // Removed so that the next case checks a copy of its own.
    std::filesystem::remove(c.stored);
    // The final empty status clears the status line after completion.
    EXPECT_EQ(dialog.statuses,
              (std::vector<std::u16string>{u"Initializing...", u"Connecting...",
                                           u"Copying file, please wait...", u"Complete.", u""}));
  }
  // A folder change was sent to the server, and the password never appears in any of its logs.
  EXPECT_NE(server.Log().find("CWD /"), std::string::npos);
  EXPECT_EQ(server.Log().find(kPassword), std::string::npos);
}

// Each failure is one message in the failure layout; the dialog stays open for another
// try and the local file is untouched.
TEST_F(UploadServerTest, FtpFailuresAreReportedOnceAndLeaveTheDialogOpen) {
  FtpServer server(Users());
  const std::string bytes = Bytes(2000);
  const std::u16string local = Local("pic.jpg", bytes);
  struct Case {
    const char* name;
    std::u16string folder, user, password;
    std::u16string message;
  };
  // Both a wrong password and an unknown user end on the PASS command, hence 12014.
  const std::u16string badLogin =
      u"Internet Connect\r\nThe request to connect and login to an FTP server could not be "
      u"completed because the supplied user name or password is incorrect.\r\n(Error 12014)";
  const Case cases[] = {
      {"wrong password", u"", u"alice", u"wrong", badLogin},
      {"unknown user", u"", u"mallory", kPassword16, badLogin},
      {"missing folder", u"/no/such/folder", u"alice", kPassword16,
       u"Change Directory\r\n550 No such file or directory.\r\n(Extended error 550)"},
      {"refused put", u"", u"reader", kPassword16,
       u"FTP File\r\n550 Not enough privileges.\r\n(Extended error 550)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDialog dialog;
    UseFtp(dialog, server, c.folder, c.user, c.password);
    // Counting from here checks that exactly one message was added for this case.
    const std::size_t before = user.Messages().size();
    user.AnswerMessageBox(ui::msgbox::kOk);
    const CopyRun run = Copy(dialog, local, u"up.jpeg");
    EXPECT_TRUE(run.stayedOpen);
    // The scripted Cancel click closes the dialog, so cancelled is true even though the failure
    // itself left the dialog open.
    EXPECT_TRUE(run.cancelled);
    ASSERT_EQ(user.Messages().size(), before + 1);
    const auto& message = user.Messages().back();
    EXPECT_EQ(message.prompt, c.message);
    EXPECT_EQ(message.title, u"Error");
    EXPECT_EQ(message.style, ui::msgbox::kExclamation);
    EXPECT_FALSE(std::filesystem::exists(server.Root() / "up.jpeg"));
    // The local file still holds its original bytes after a failure.
    EXPECT_EQ(ReadFile(text::ToUtf8(local)), bytes);
    for (const auto& status : dialog.statuses) {
      EXPECT_EQ(status.find(kPassword16), std::u16string::npos);
    }
  }
  // No put was tried after the failed folder change.
  EXPECT_EQ(server.Log().find("STOR"), server.Log().rfind("STOR"));
  EXPECT_EQ(server.Log().find(kPassword), std::string::npos);
}

// A server that refuses the file after it arrived, or refuses to serve at all, is
// reported with its own reply, not as a dropped connection or a time-out.
TEST_F(UploadServerTest, ServerRefusalsShowTheServersReply) {
  // Each case starts its own server with the fault JSON below, which makes the server misbehave in
  // one way.
  const std::u16string local = Local("pic.gif", Bytes(3000));
  struct Case {
    std::string fault;
    std::u16string message;
  };
  const Case cases[] = {
      {R"({"after_data": "451 Local error in processing."})",
       u"FTP File\r\n451 Local error in processing.\r\n(Extended error 451)"},
      {R"({"after_data": "452 Insufficient storage space."})",
       u"FTP File\r\n452 Insufficient storage space.\r\n(Extended error 452)"},
      {R"({"after_data": "552 Exceeded storage allocation."})",
       u"FTP File\r\n552 Exceeded storage allocation.\r\n(Extended error 552)"},
      {R"({"greeting": "421 Service not available, closing control connection."})",
       u"Internet Connect\r\n421 Service not available, closing control connection.\r\n"
       u"(Extended error 421)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A new server for each case, because the fault is fixed when the server starts.
    FtpServer server(Users(), c.fault);
    RecordingDialog dialog;
    UseFtp(dialog, server, u"");
    user.AnswerMessageBox(ui::msgbox::kOk);
    const CopyRun run = Copy(dialog, local, u"up.gif");
    EXPECT_TRUE(run.stayedOpen);
    // A refused greeting is reported under Internet Connect, and a refusal after the data under
    // FTP File.
    EXPECT_EQ(user.Messages().back().prompt, c.message);
  }
}

// A server that never opens the data connection fails within the idle limit, in either
// mode; nothing waits for the server's answer to the goodbye after that.
TEST_F(UploadServerTest, AServerThatNeverOpensTheDataConnectionFailsWithinTheIdleLimit) {
  FtpServer server(Users(), R"({"no_data_connection": 1})");
  const std::u16string local = Local("pic.gif", Bytes(3000));
  // Shorter limits than SetUp's, so the failure lands within the 5 s bound checked below.
  SetTransferLimits({5, 3});
  for (const bool passive : {false, true}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    RecordingDialog dialog;
    UseFtp(dialog, server, u"");
    // Load creates the controls, so the checkbox can be set before the dialog is shown.
    dialog.Load();
    dialog.Get<ui::CheckBox>(u"chkPassive")
        .SetValue(passive ? ui::CheckBox::kChecked : ui::CheckBox::kUnchecked);
    user.AnswerMessageBox(ui::msgbox::kOk);
    // Real time is measured, because the server is a separate process that the virtual clock does
    // not govern.
    const auto start = std::chrono::steady_clock::now();
    const CopyRun run = Copy(dialog, local, u"up.gif");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(run.stayedOpen);
    EXPECT_EQ(user.Messages().back().prompt,
              u"FTP File\r\nThe request has timed out.\r\n(Error 12002)");
    EXPECT_LT(took, std::chrono::seconds(5));
  }
}

TEST_F(UploadServerTest, NetworkFailuresMapToTheirErrorCodes) {
  const std::u16string local = Local("pic.png", "png bytes");
  struct Case {
    std::u16string server;
    std::u16string message;
  };
  const Case cases[] = {
      {u"no-such-host.invalid",
       u"Internet Connect\r\nCould not connect to the Internet.\r\nThe server name could not be "
       u"resolved.\r\n(Error 12007)"},
      {u"127.0.0.1:1",
       u"Internet Connect\r\nThe attempt to connect to the server failed.\r\n(Error 12029)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.server));
    RecordingDialog dialog;
    dialog.SetFTPServer(c.server);
    // Answered before Copy, so the single failure message box is closed by the scripted user.
    user.AnswerMessageBox(ui::msgbox::kOk);
    const CopyRun run = Copy(dialog, local, u"up.png");
    EXPECT_TRUE(run.stayedOpen);
    EXPECT_EQ(user.Messages().back().prompt, c.message);
  }
}

// Through a gateway the name goes as user@host to the proxy, which logs in at the server.
TEST_F(UploadServerTest, ThroughAProxyTheUserNameCarriesTheHost) {
  FtpServer server(Users());
  const std::u16string local = Local("pic.gif", "GIF89a");
  RecordingDialog dialog;
  dialog.SetFTPServer(u"ftp.invalid/");
  dialog.SetFTPUsername(u"alice");
  dialog.SetFTPPassword(Scramble(true, kPassword16));
  dialog.Load();
  dialog.Get<ui::TextBox>(u"txtProxy")
      .SetText(u"127.0.0.1:" + text::FromUtf8(std::to_string(server.Port())));
  dialog.Get<ui::CheckBox>(u"chkAppendFtpServer").SetValue(ui::CheckBox::kChecked);
  const CopyRun run = Copy(dialog, local, u"up.gif");
  EXPECT_FALSE(run.cancelled);
  EXPECT_EQ(ReadFile(server.Root() / "up.gif"), "GIF89a");
  EXPECT_NE(server.Log().find("alice@ftp.invalid"), std::string::npos);
}

TEST_F(UploadServerTest, FtpActiveModeWorksToo) {
  FtpServer server(Users());
  // The same 70000-byte file goes once in active and once in passive mode; it is removed after
  // each run so the second copy is checked on its own.
  const std::u16string local = Local("pic.gif", Bytes(70000));
  for (const int passive : {ui::CheckBox::kUnchecked, ui::CheckBox::kChecked}) {
    RecordingDialog dialog;
    UseFtp(dialog, server, u"");
    dialog.Load();
    dialog.Get<ui::CheckBox>(u"chkPassive").SetValue(passive);
    EXPECT_FALSE(Copy(dialog, local, u"up.gif").cancelled);
    EXPECT_EQ(ReadFile(server.Root() / "up.gif"), ReadFile(text::ToUtf8(local)));
    std::filesystem::remove(server.Root() / "up.gif");
  }
  // EPRT in the log shows the active run reached the server, and EPSV shows the passive one did.
  EXPECT_NE(server.Log().find("EPRT"), std::string::npos);
  EXPECT_NE(server.Log().find("EPSV"), std::string::npos);
}

// ---- HTTP post

TEST_F(UploadServerTest, PostSendsTheFileInPiecesOfAtMost1024Bytes) {
  PostingAcceptor acceptor;
  struct Case {
    std::size_t size;
    std::vector<std::u16string> pieces;
  };
  // 1024 bytes go as one piece, and one byte more needs a second piece. Each piece adds a "Copied
  // x of y" status.
  const Case cases[] = {{1024, {u"Copied 1024 of 1024"}},
                        {1025, {u"Copied 1024 of 1025", u"Copied 1025 of 1025"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    // The seed follows the size, so each case sends different content.
    const std::string bytes = Bytes(c.size, static_cast<unsigned>(c.size));
    const std::u16string local = Local("pic.gif", bytes);
    RecordingDialog dialog;
    dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + u"/accept/post.asp");
    dialog.SetImagesPath(u"http://www.example.com/images");
    const CopyRun run = Copy(dialog, local, u"up.gif");
    EXPECT_FALSE(run.cancelled);
    // Count() is the number of the latest request, which is this case's post.
    EXPECT_EQ(acceptor.Body(acceptor.Count()), bytes);
    std::vector<std::u16string> expected{u"Initializing...", u"Connecting...",
                                         u"Uploading, please wait..."};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    expected.insert(expected.end(), {u"Complete.", u""});
    EXPECT_EQ(dialog.statuses, expected);
    // The images path joined with the remote name gives the picture's address.
    EXPECT_EQ(dialog.FullPath(), u"http://www.example.com/images/up.gif");
  }
}

TEST_F(UploadServerTest, PostAddressCarriesThePictureAddressAndTitleFormEncoded) {
  PostingAcceptor acceptor;
  const std::u16string local = Local("pic.gif", "GIF89a");
  struct Case {
    std::u16string acceptorPath;
    std::string requestPath;
  };
  // The picture address and the title are form-encoded after the acceptor's path. A path that
  // already has a query gets & instead of ?. The trailing slash of the images path is not doubled.
  const Case cases[] = {
      {u"/accept/post.asp",
       "/accept/post.asp?name=http%3A%2F%2Fwww.example.com%2Fimg%2Fup.gif&title=Red+%26+Blue"},
      {u"/accept/post.asp?site=7",
       "/accept/post.asp?site=7&name=http%3A%2F%2Fwww.example.com%2Fimg%2Fup.gif"
       "&title=Red+%26+Blue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.acceptorPath));
    RecordingDialog dialog;
    dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + c.acceptorPath);
    dialog.SetImagesPath(u"http://www.example.com/img/");
    EXPECT_FALSE(Copy(dialog, local, u"up.gif", u"Red & Blue").cancelled);
    const auto request = acceptor.Request(acceptor.Count());
    ASSERT_FALSE(request.empty());
    EXPECT_EQ(request[0], c.requestPath);
  }
}

// The account values arrive scrambled and travel unscrambled, only to the server; the
// body is sent as it is, with no content type added.
TEST_F(UploadServerTest, PostGivesTheUnscrambledCredentialsToTheServer) {
  PostingAcceptor acceptor;
  const std::u16string local = Local("pic.gif", "GIF89a");
  RecordingDialog dialog;
  dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + u"/accept/post.asp");
  dialog.SetPostCredentials(Scramble(true, u"webuser"), Scramble(true, kPassword16));
  EXPECT_FALSE(Copy(dialog, local, u"up.gif").cancelled);
  const auto request = acceptor.Request(1);
  // Three lines: the request path, Authorization and Content-Type.
  ASSERT_EQ(request.size(), 3u);
  EXPECT_EQ(request[1], "Basic d2VidXNlcjpzM2NyZXQtUHc=");  // webuser:s3cret-Pw
  // The empty Content-Type line means the post added none.
  EXPECT_EQ(request[2], "");
  for (const auto& status : dialog.statuses) {
    EXPECT_EQ(status.find(kPassword16), std::u16string::npos);
  }
}

// An https acceptor is reached over TLS on the port its address gives (443 when none), not
// by plain HTTP: the plain test server sees no post and the failure is the TLS one.
TEST_F(UploadServerTest, AnHttpsAcceptorIsReachedOverTls) {
  PostingAcceptor acceptor;
  RecordingDialog dialog;
  // The plain HTTP acceptor's port is given with https, so the TLS handshake meets a server that
  // does not speak TLS and fails with 12157.
  dialog.SetPostingAcceptor(u"https://127.0.0.1:" +
                            text::FromUtf8(std::to_string(acceptor.Port())) + u"/accept/p.asp");
  user.AnswerMessageBox(ui::msgbox::kOk);
  const CopyRun run = Copy(dialog, Local("pic.gif", "GIF89a"), u"up.gif");
  EXPECT_TRUE(run.stayedOpen);
  EXPECT_EQ(user.Messages().back().prompt,
            u"HTTP Send Request\r\nError details not available.\r\n(Error 12157)");
  // No request file appears, so nothing was posted over plain HTTP.
  EXPECT_EQ(acceptor.Count(), 0);
}

// What the reply says decides: the status line shows a refusal, the server's name for the
// file replaces the remote name, a WDDX packet replaces the lists.
TEST_F(UploadServerTest, TheReplyDecidesTheOutcome) {
  PostingAcceptor acceptor;
  const std::u16string local = Local("pic.gif", "GIF89a");
  struct Case {
    std::u16string path;
    bool accepted;
    std::u16string status;
    std::u16string fullPath;
  };
  // The acceptor's path selects its reply: a result code, no result, or a new file name. In the
  // rename case only the last part of the server's name, renamed.gif, joins the images path.
  const Case cases[] = {
      {u"/code/10103/p.asp", false,
       u"Failed to copy file. Error: 10103\r\nFile is not a picture file.",
       u"http://site/img/up.gif"},
      {u"/code/10100/p.asp", false,
       u"Failed to copy file. Error: 10100\r\nFile does not contain data.",
       u"http://site/img/up.gif"},
      {u"/code/10104/p.asp", false,
       u"Failed to copy file. Error: 10104\r\nNo access to server file system.",
       u"http://site/img/up.gif"},
      {u"/code/777/p.asp", false, u"Failed to copy file. Error: 777\r\nFile not accepted.",
       u"http://site/img/up.gif"},
      {u"/noresult/p.asp", false, u"No response from server.", u"http://site/img/up.gif"},
      {u"/rename/sub/dir/renamed.gif/p.asp", true, u"", u"http://site/img/renamed.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    RecordingDialog dialog;
    dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + c.path);
    dialog.SetImagesPath(u"http://site/img");
    std::u16string fullPathWhileOpen;
    const CopyRun run = Copy(dialog, local, u"up.gif", u"Title",
                             [&](RecordingDialog& d) { fullPathWhileOpen = d.FullPath(); });
    EXPECT_EQ(run.cancelled, !c.accepted);
    EXPECT_EQ(run.stayedOpen, !c.accepted);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(c.accepted ? dialog.FullPath() : fullPathWhileOpen, c.fullPath);
  }
}

TEST_F(UploadServerTest, AWddxPacketInTheReplyReplacesThePictureList) {
  PostingAcceptor acceptor;
  // One old entry, so the test can tell that the list was replaced rather than added to.
  config::ThreadWddxLists().pictures = {{u"Old", u"/old.gif", 1, 1}};
  RecordingDialog dialog;
  dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + u"/wddx/p.asp");
  EXPECT_FALSE(Copy(dialog, Local("pic.gif", "GIF89a"), u"up.gif").cancelled);
  ASSERT_EQ(config::ThreadWddxLists().pictures.size(), 1u);
  EXPECT_EQ(config::ThreadWddxLists().pictures[0].title, u"Sunset");
  EXPECT_EQ(config::ThreadWddxLists().pictures[0].location, u"/img/sunset.jpg");
}

// With both configured both transfers run, and the post's answer is the outcome.
TEST_F(UploadServerTest, WithBothTransfersThePostDecides) {
  FtpServer server(Users());
  PostingAcceptor acceptor;
  const std::u16string local = Local("pic.gif", "GIF89a");
  struct Case {
    std::u16string path;
    bool cancelled;
  };
  // One accepted post and one refused post; the FTP copy is made in both cases, and only the post
  // decides cancelled.
  for (const Case& c : {Case{u"/accept/p.asp", false}, Case{u"/code/10101/p.asp", true}}) {
    RecordingDialog dialog;
    UseFtp(dialog, server, u"");
    dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + c.path);
    const int posts = acceptor.Count();
    EXPECT_EQ(Copy(dialog, local, u"up.gif").cancelled, c.cancelled);
    EXPECT_EQ(ReadFile(server.Root() / "up.gif"), "GIF89a");
    // Exactly one new post for each run.
    EXPECT_EQ(acceptor.Count(), posts + 1);
    std::filesystem::remove(server.Root() / "up.gif");
  }
}

// A server that stops answering, or drops the connection, is reported; the dialog stays
// usable and a second try succeeds.
TEST_F(UploadServerTest, AServerThatStopsAnsweringTimesOutAndTheDialogStaysUsable) {
  PostingAcceptor acceptor;
  // Short limits, so the stalled request ends quickly.
  SetTransferLimits({5, 2});
  const std::string bytes = Bytes(5000);
  const std::u16string local = Local("pic.gif", bytes);
  struct Case {
    std::u16string path;
    std::u16string message;
  };
  const Case cases[] = {
      {u"/stall/p.asp", u"HTTP End Request\r\nThe request has timed out.\r\n(Error 12002)"},
      {u"/drop/p.asp",
       u"HTTP End Request\r\nThe connection with the server has been terminated.\r\n(Error "
       u"12030)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.path));
    RecordingDialog dialog;
    dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + c.path);
    user.AnswerMessageBox(ui::msgbox::kOk);
    bool secondTry = false;
    // The second try goes to the accepting path, from the same open dialog that reported the
    // failure.
    const CopyRun run = Copy(dialog, local, u"up.gif", u"Title", [&](RecordingDialog& d) {
      // The failure must leave Copy enabled for another try.
      EXPECT_TRUE(d.Get<ui::CommandButton>(u"cmdOK").Enabled());
      d.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + u"/accept/p.asp");
      ui::user::Click(d.Get<ui::CommandButton>(u"cmdOK"));
      // A hidden dialog means the second try succeeded and closed it.
      secondTry = !d.Visible();
    });
    EXPECT_TRUE(run.stayedOpen);
    EXPECT_EQ(user.Messages().back().prompt, c.message);
    EXPECT_TRUE(secondTry);
    // Not cancelled, because the successful second try closed the dialog before the scripted
    // Cancel.
    EXPECT_FALSE(run.cancelled);
    EXPECT_EQ(acceptor.Body(acceptor.Count()), bytes);
    EXPECT_EQ(ReadFile(text::ToUtf8(local)), bytes);
  }
}

// A 5 MB picture arrives byte for byte by either transfer; the post shows its progress at
// least every 64 KB.
TEST_F(UploadServerTest, AFiveMegabytePictureArrivesUnchanged) {
  FtpServer server(Users());
  PostingAcceptor acceptor;
  // Four fixed leading bytes followed by random ones, 5 × 1024 × 1024 = 5242880 bytes in all.
  const std::string bytes = "\xFF\xD8\xFF\xE0" + Bytes(5 * 1024 * 1024 - 4, 5);
  const std::u16string local = Local("big.jpg", bytes);
  {
    RecordingDialog dialog;
    UseFtp(dialog, server, u"");
    EXPECT_FALSE(Copy(dialog, local, u"big.jpg").cancelled);
    // EXPECT_TRUE with == keeps gtest from printing 5 MB of bytes when the check fails.
    EXPECT_TRUE(ReadFile(server.Root() / "big.jpg") == bytes);
  }
  RecordingDialog dialog;
  dialog.SetPostingAcceptor(text::FromUtf8(acceptor.Address()) + u"/accept/p.asp");
  EXPECT_FALSE(Copy(dialog, local, u"big.jpg").cancelled);
  // Body(1) works because this test's acceptor receives only this one post.
  EXPECT_TRUE(acceptor.Body(1) == bytes);
  std::size_t pieces = 0;
  for (const auto& status : dialog.statuses) {
    if (status.starts_with(u"Copied ")) ++pieces;
  }
  // At least one Copied status per 64 KiB: 5242880 / 65536 = 80.
  EXPECT_GE(pieces, bytes.size() / (64 * 1024));
  // The last progress status names the full size twice, in FormatFileSize's wording.
  const std::u16string size = html::FormatFileSize(static_cast<std::int32_t>(bytes.size()));
  EXPECT_NE(
      std::find(dialog.statuses.begin(), dialog.statuses.end(), u"Copied " + size + u" of " + size),
      dialog.statuses.end());
}

}  // namespace
}  // namespace quillet::upload
