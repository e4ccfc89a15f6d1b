/*
 * Exercises the picture copy dialog: its designed captions and tags, when Copy is enabled, the FTP
 * setup frame and its remembered settings, the account values with their scrambled credentials,
 * Browse, the preview scaling, the copy with its replace prompt and failures, the status line and
 * the ShowImageCopy hand-off. The fixture gives each test a temporary registry, a virtual clock
 * and a scripted user that answers dialogs and message boxes. Use registers a handler for the
 * dialog before showing it modally, and the handler drives the controls while it is open.
 */
#include "upload/frm_image_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/registry/settings.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"
#include "test_servers.h"
#include "upload/encrypt_string.h"
#include "upload/image_copy.h"

namespace quillet::upload {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The header of a PNG picture of the given size (all a size reader needs).
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  // The explicit length keeps the embedded zero bytes, where constructing from a plain C string
  // would stop at the first one.
  std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  // Width and then height are each appended as four bytes, most significant first; 200 gives 00 00
  // 00 C8.
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((v >> shift) & 0xFF);
  }
  // Again the length is explicit because of the zero bytes. The header totals 16 + 8 + 9 = 33
  // bytes.
  bytes += std::string("\x08\x02\0\0\0\0\0\0\0", 9);
  return bytes;
}

class FrmImageCopyTest : public ::testing::Test {
 protected:
  // Dropping posted events keeps work left by earlier tests from running here. The registry
  // variable sends every setting to this test's folder.
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    setenv("QUILLET_REGISTRY", (folder.Path() / "registry.db").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QUILLET_REGISTRY");
    // Any dialog or message the scripted user was not told to expect fails the test.
    EXPECT_TRUE(user.Unexpected().empty());
  }

  std::u16string File(const std::string& name, const std::string& bytes) {
    WriteFile(folder.Path() / name, bytes);
    // Returns the full path as UTF-16, the form the text boxes and setters take.
    return text::FromUtf8((folder.Path() / name).string());
  }

  // Shows the dialog modally and runs act on it; cancels when act leaves it open.
  void Use(frmImageCopy& dialog, const std::function<void(ui::Form&)>& act) {
    // The modal Show runs this handler while the form is open. Clicking Cancel when the action
    // left it visible is what lets Show return.
    user.WhenShown(u"frmImageCopy", [act](ui::Form& form) {
      act(form);
      if (form.Visible()) ui::user::Click(form.Get<ui::CommandButton>(u"cmdCancel"));
    });
    dialog.Show(ui::ShowMode::Modal);
  }

  // The folder is declared first so it outlives the others, and clock and user come before the
  // scoped objects built from them. Members are destroyed in reverse order.
  TempFolder folder;
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

// Captions and tags are read without Load, so these are the designed values.
TEST_F(FrmImageCopyTest, DesignedTextsAndTags) {
  frmImageCopy dialog;
  EXPECT_EQ(dialog.Caption(), u"Select Picture File");
  EXPECT_EQ(dialog.Tag(), u"pcp");
  struct Case {
    std::u16string control, caption, tag;
  };
  const Case cases[] = {{u"lblPicture", u"&Picture:", u"pcpPic"},
                        {u"lblFilename", u"&File Name:", u"pcpFN"},
                        {u"cmdBrowse", u"B&rowse...", u"pcpBr"},
                        {u"lblRemoteFilename", u"Copy &As:", u"pcpCA"},
                        {u"cmdPreview", u"Pre&view", u"pcpPvw"},
                        {u"cmdOK", u"&Copy", u"pcpCp"},
                        {u"cmdCancel", u"Cancel", u"stdCancel"},
                        {u"cmdFTPSetup", u"FTP &Setup >>", u"pcpFSb"},
                        {u"fraFtpSetup", u"FTP Setup", u"pcpFS"},
                        {u"lblProxy", u"Pro&xy Server:", u"pcpPS"},
                        {u"chkPassive", u"Passive &Mode FTP", u"pcpPM"}};
  for (const auto& c : cases) {
    const ui::Control* control = dialog.FindControl(c.control);
    ASSERT_NE(control, nullptr) << text::ToUtf8(c.control);
    EXPECT_EQ(control->Caption(), c.caption);
    EXPECT_EQ(control->Tag(), c.tag);
  }
  // This caption is checked only for containing "@", not for exact text.
  EXPECT_EQ(dialog.Get<ui::CheckBox>(u"chkAppendFtpServer").Tag(), u"pcpUN");
  EXPECT_NE(dialog.Get<ui::CheckBox>(u"chkAppendFtpServer").Caption().find(u"@"),
            std::u16string::npos);
}

TEST_F(FrmImageCopyTest, CopyIsAllowedForMatchingPictureNames) {
  struct Case {
    std::u16string local, remote, title;
    bool acceptor;
    bool allowed;
  };
  // The rows show extensions compared without case, jpg, jpeg and jif accepted as one family, gif
  // and png kept apart, bmp and truncated names rejected, and a title required once a posting
  // acceptor is set. Preview stays enabled throughout.
  const Case cases[] = {
      {u"/p/a.JPG", u"b.jpeg", u"", false, true}, {u"/p/a.jif", u"b.jpg", u"", false, true},
      {u"/p/a.gif", u"b.png", u"", false, false}, {u"/p/a.gif", u"b.GIF", u"", false, true},
      {u"/p/a.png", u"b.png", u"", false, true},  {u"/p/a.bmp", u"b.bmp", u"", false, false},
      {u"a.gi", u"b.gif", u"", false, false},     {u"/p/a.gif", u"b.gi", u"", false, false},
      {u"/p/a.gif", u"b.gif", u"", true, false},  {u"/p/a.gif", u"b.gif", u"T", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.local + u" " + c.remote));
    frmImageCopy dialog;
    if (c.acceptor) dialog.SetPostingAcceptor(u"http://h/p.asp");
    Use(dialog, [&](ui::Form& form) {
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"PictureTitle"), c.title);
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"LocalFilename"), c.local);
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"RemoteFilename"), c.remote);
      EXPECT_EQ(form.Get<ui::CommandButton>(u"cmdOK").Enabled(), c.allowed);
      EXPECT_TRUE(form.Get<ui::CommandButton>(u"cmdPreview").Enabled());
    });
  }
}

// The setup frame shows at the full 4695-twip height and hides by shrinking the dialog by
// the frame's height; without an FTP server neither button nor frame is offered.
TEST_F(FrmImageCopyTest, TheFtpSetupFrameFollowsTheHeightRule) {
  frmImageCopy dialog;
  dialog.Load();
  auto& button = dialog.Get<ui::CommandButton>(u"cmdFTPSetup");
  auto& frame = dialog.Get<ui::Frame>(u"fraFtpSetup");
  // The collapsed height is the full height less the frame's height. The dialog loads collapsed.
  const ui::Twips collapsed = frmImageCopy::kFullHeight - frame.Height();
  EXPECT_EQ(dialog.Height(), collapsed);
  EXPECT_FALSE(button.Visible());
  dialog.SetFTPServer(u"ftp.example.com/images");
  EXPECT_TRUE(button.Visible());
  EXPECT_TRUE(button.Enabled());
  // Each press toggles the frame. The third press at 396 opens it again, so clearing the server
  // then also collapses the open frame and hides the button.
  button.Press();
  EXPECT_EQ(dialog.Height(), frmImageCopy::kFullHeight);
  EXPECT_TRUE(frame.Visible());
  EXPECT_TRUE(frame.Enabled());
  button.Press();
  EXPECT_EQ(dialog.Height(), collapsed);
  EXPECT_FALSE(frame.Visible());
  button.Press();
  dialog.SetFTPServer(u"");
  EXPECT_FALSE(button.Visible());
  EXPECT_FALSE(button.Enabled());
  EXPECT_FALSE(frame.Visible());
  EXPECT_EQ(dialog.Height(), collapsed);
}

// The three settings are read on load (with their defaults) and saved by Copy.
TEST_F(FrmImageCopyTest, FtpSetupSettingsAreRememberedPerUser) {
  {
    // Kept in its own block so this dialog is gone before the registry is read and a fresh one
    // loads.
    frmImageCopy dialog;
    dialog.Load();
    EXPECT_EQ(dialog.Get<ui::TextBox>(u"txtProxy").Text(), u"");
    EXPECT_EQ(dialog.Get<ui::CheckBox>(u"chkPassive").Value(), ui::CheckBox::kUnchecked);
    EXPECT_EQ(dialog.Get<ui::CheckBox>(u"chkAppendFtpServer").Value(), ui::CheckBox::kChecked);
    dialog.SetFTPServer(u"ftp.example.com");
    Use(dialog, [](ui::Form& form) {
      ui::user::Click(form.Get<ui::CommandButton>(u"cmdFTPSetup"));
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"txtProxy"), u"gate:21");
      ui::user::Click(form.Get<ui::CheckBox>(u"chkPassive"));
      ui::user::Click(form.Get<ui::CheckBox>(u"chkAppendFtpServer"));
      form.Get<ui::CommandButton>(u"cmdOK").Press();  // nothing to copy: closes
    });
    // Copy with no file names closes the dialog without marking it cancelled, and it still saves
    // the settings.
    EXPECT_FALSE(dialog.Cancelled());
  }
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"FTPSetup", u"Proxy"), u"gate:21");
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"FTPSetup", u"Passive"), u"1");
  // The checkboxes are saved as "1" and "0".
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"FTPSetup", u"AppendFtpServer"), u"0");
  frmImageCopy dialog;
  dialog.Load();
  EXPECT_EQ(dialog.ProxyServer(), u"gate:21");
  EXPECT_TRUE(dialog.PassiveMode());
  EXPECT_EQ(dialog.Get<ui::CheckBox>(u"chkAppendFtpServer").Value(), ui::CheckBox::kUnchecked);
}

TEST_F(FrmImageCopyTest, AccountValues) {
  // IsSupported becomes true when any one of images path, posting acceptor or FTP server is set;
  // each is tried alone after clearing the previous one.
  frmImageCopy dialog;
  EXPECT_FALSE(dialog.IsSupported());
  dialog.SetImagesPath(u"/img");
  EXPECT_TRUE(dialog.IsSupported());
  dialog.SetImagesPath(u"");
  dialog.SetPostingAcceptor(u"http://h/p.asp");
  EXPECT_TRUE(dialog.IsSupported());
  dialog.SetPostingAcceptor(u"");
  dialog.SetFTPServer(u"ftp.h");
  EXPECT_TRUE(dialog.IsSupported());

  // An empty user name reads back as "anonymous", before any set and after clearing.
  EXPECT_EQ(dialog.FTPUsername(), u"anonymous");
  dialog.SetFTPUsername(u"bob");
  EXPECT_EQ(dialog.FTPUsername(), u"bob");
  dialog.SetFTPUsername(u"");
  EXPECT_EQ(dialog.FTPUsername(), u"anonymous");
  EXPECT_EQ(dialog.FTPPasswordDecrypted(), u"kLimStar");
  // Passwords are handed over scrambled and read back plain. An empty one reads back as the
  // built-in default.
  dialog.SetFTPPassword(Scramble(true, u"Open Sesame 42"));
  EXPECT_EQ(dialog.FTPPasswordDecrypted(), u"Open Sesame 42");
  dialog.SetFTPPassword(u"");
  EXPECT_EQ(dialog.FTPPasswordDecrypted(), u"kLimStar");
  dialog.SetPostCredentials(Scramble(true, u"web"), Scramble(true, u"pw1"));
  EXPECT_EQ(dialog.PostUsernameDecrypted(), u"web");
  EXPECT_EQ(dialog.PostPasswordDecrypted(), u"pw1");

  dialog.SetImagesPath(u"http://site/img/");
  dialog.SetFullPath(u"http://elsewhere/a/b/pic.gif");
  EXPECT_EQ(dialog.FullPath(), u"http://site/img/pic.gif");
}

TEST_F(FrmImageCopyTest, BrowseOffersThreeFiltersAndFillsTheNames) {
  const std::u16string wide = File("wide.png", PngHeader(200, 100));
  frmImageCopy dialog;
  // The answer is padded with blanks, and LocalFilename later equals the unpadded path, so the
  // chosen name is trimmed.
  user.AnswerOpenFile(u"  " + wide + u"  ");
  Use(dialog, [](ui::Form& form) { ui::user::Click(form.Get<ui::CommandButton>(u"cmdBrowse")); });
  ASSERT_EQ(user.OpenFileRequests().size(), 1u);
  const auto& request = user.OpenFileRequests()[0];
  EXPECT_EQ(request.title, u"Picture");
  EXPECT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[0].first, u"GIF and JPEG (*.gif, *.jpg)");
  EXPECT_EQ(request.filters[0].second, u"*.GIF;*.JPG;*.JIF;*.JPEG");
  EXPECT_EQ(request.filters[1].first, u"Portable Network Graphics (*.png)");
  EXPECT_EQ(request.filters[1].second, u"*.PNG");
  EXPECT_EQ(request.filters[2].first, u"All files (*.*)");
  EXPECT_EQ(request.filters[2].second, u"*.*");
  EXPECT_EQ(request.flags & 0x4u, 0x4u);
  EXPECT_EQ(dialog.Get<ui::TextBox>(u"LocalFilename").Text(), wide);
  EXPECT_EQ(dialog.Get<ui::TextBox>(u"RemoteFilename").Text(), u"wide.png");
  // The size is read from the PNG header written by PngHeader.
  EXPECT_EQ(dialog.ImageWidth(), 200);
  EXPECT_EQ(dialog.ImageHeight(), 100);

  // A remote name already given stays; a Windows path gives its last segment.
  frmImageCopy second;
  // A remote name set beforehand through SetFullPath is not overwritten by Browse.
  second.SetFullPath(u"http://h/kept.png");
  user.AnswerOpenFile(wide);
  Use(second, [](ui::Form& form) { ui::user::Click(form.Get<ui::CommandButton>(u"cmdBrowse")); });
  EXPECT_EQ(second.Get<ui::TextBox>(u"RemoteFilename").Text(), u"kept.png");
  frmImageCopy third;
  // A backslash-separated path also gives just its final name.
  user.AnswerOpenFile(u"C:\\My Pictures\\cat.gif");
  Use(third, [](ui::Form& form) { ui::user::Click(form.Get<ui::CommandButton>(u"cmdBrowse")); });
  EXPECT_EQ(third.Get<ui::TextBox>(u"RemoteFilename").Text(), u"cat.gif");
}

// The preview keeps the picture's proportions inside the frame less 4 pixels each side,
// centred.
TEST_F(FrmImageCopyTest, PreviewFitsThePictureIntoItsFrame) {
  struct Case {
    std::uint32_t width, height;
  };
  // The cases cover wider than tall, taller than wide and square; the square one takes the height
  // branch because width <= height.
  for (const Case c : {Case{200, 100}, Case{50, 300}, Case{80, 80}}) {
    SCOPED_TRACE(c.width);
    const std::u16string path = File("p.png", PngHeader(c.width, c.height));
    frmImageCopy dialog;
    dialog.SetLocalFilename(path);
    dialog.Get<ui::CommandButton>(u"cmdPreview").Press();
    const auto& frame = dialog.Get<ui::Frame>(u"imgFrame");
    const auto& image = dialog.Get<ui::Image>(u"imgPreview");
    // The margin is four pixels expressed in twips, taken off each side.
    const int margin = 4 * ui::kTwipsPerPixel;
    const int availableWidth = frame.Width() - 2 * margin;
    const int availableHeight = frame.Height() - 2 * margin;
    EXPECT_TRUE(image.Visible());
    EXPECT_TRUE(image.Stretch());
    EXPECT_EQ(dialog.ImageWidth(), static_cast<int>(c.width));
    EXPECT_EQ(dialog.ImageHeight(), static_cast<int>(c.height));
    // The longer side fills the space available and the other follows the picture's ratio. For
    // 200×100, the width is availableWidth and the height is about half of it, within 1 for
    // rounding.
    if (c.width <= c.height) {
      EXPECT_EQ(image.Height(), availableHeight);
      EXPECT_NEAR(image.Width(), availableHeight * static_cast<double>(c.width) / c.height, 1);
    } else {
      EXPECT_EQ(image.Width(), availableWidth);
      EXPECT_NEAR(image.Height(), availableWidth * static_cast<double>(c.height) / c.width, 1);
    }
    // The image's centre matches the frame's centre, within 1.
    EXPECT_NEAR(image.Left() + image.Width() / 2.0, frame.Width() / 2.0, 1);
    EXPECT_NEAR(image.Top() + image.Height() / 2.0, frame.Height() / 2.0, 1);
    // A file that cannot be read hides the preview and clears its picture.
    dialog.SetLocalFilename(path + u".missing");
    dialog.Get<ui::CommandButton>(u"cmdPreview").Press();
    EXPECT_FALSE(image.Visible());
    EXPECT_TRUE(image.GetPicture().IsNone());
  }
}

// Without a server the file is copied into the images folder; an existing file is
// replaced only when the user says Yes, and No closes the dialog as cancelled.
TEST_F(FrmImageCopyTest, PlainCopyAsksBeforeReplacing) {
  const std::u16string local = File("new.gif", "NEW");
  std::filesystem::create_directories(folder.Path() / "site");
  const auto target = folder.Path() / "site" / "pic.gif";
  struct Case {
    bool exists;
    int answer;
    bool cancelled;
    std::string content;
  };
  // The cases cover: no existing file, so no prompt and a copy; an existing file answered No, so
  // the dialog is cancelled and the old content stays; and Yes, which replaces it.
  const Case cases[] = {{false, 0, false, "NEW"},
                        {true, ui::msgbox::kNo, true, "OLD"},
                        {true, ui::msgbox::kYes, false, "NEW"}};
  for (const auto& c : cases) {
    std::filesystem::remove(target);
    if (c.exists) WriteFile(target, "OLD");
    // An answer is queued only when a prompt is expected; 0 marks the case without one.
    if (c.answer != 0) user.AnswerMessageBox(c.answer);
    // Counting from here makes the size check cover only this case's messages.
    const std::size_t before = user.Messages().size();
    frmImageCopy dialog;
    dialog.SetImagesPath(text::FromUtf8((folder.Path() / "site").string()));
    Use(dialog, [&](ui::Form& form) {
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"LocalFilename"), local);
      ui::user::ReplaceText(form.Get<ui::TextBox>(u"RemoteFilename"), u"pic.gif");
      ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
      EXPECT_FALSE(form.Visible());
    });
    EXPECT_EQ(dialog.Cancelled(), c.cancelled);
    EXPECT_EQ(ReadFile(target), c.content);
    // The source is left in place, so this is a copy and not a move.
    EXPECT_EQ(ReadFile(text::ToUtf8(local)), "NEW");
    ASSERT_EQ(user.Messages().size(), before + (c.exists ? 1 : 0));
    if (c.exists) {
      EXPECT_EQ(user.Messages().back().prompt, u"Replace existing file?");
      EXPECT_EQ(user.Messages().back().title, u"File Exists");
      EXPECT_EQ(user.Messages().back().style, ui::msgbox::kYesNo | ui::msgbox::kQuestion);
    }
  }
}

TEST_F(FrmImageCopyTest, CopyFailuresKeepTheDialogOpen) {
  frmImageCopy dialog;
  // The images folder does not exist, so a copy of a real file still fails.
  dialog.SetImagesPath(text::FromUtf8((folder.Path() / "no" / "such" / "folder").string()));
  const std::u16string missing = text::FromUtf8((folder.Path() / "gone.gif").string());
  const std::u16string local = File("here.gif", "GIF");
  // One answer for each of the two error messages expected below.
  user.AnswerMessageBox(ui::msgbox::kOk);
  user.AnswerMessageBox(ui::msgbox::kOk);
  Use(dialog, [&](ui::Form& form) {
    ui::user::ReplaceText(form.Get<ui::TextBox>(u"LocalFilename"), missing);
    ui::user::ReplaceText(form.Get<ui::TextBox>(u"RemoteFilename"), u"pic.gif");
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
    // Each failure leaves the dialog open, and the closing Cancel from Use then marks it
    // cancelled.
    EXPECT_TRUE(form.Visible());
    ui::user::ReplaceText(form.Get<ui::TextBox>(u"LocalFilename"), local);
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(form.Get<ui::Label>(u"lblStatus").Visible());
  });
  EXPECT_TRUE(dialog.Cancelled());
  ASSERT_EQ(user.Messages().size(), 2u);
  // The first failure names the missing source after a line break and is shown as critical.
  EXPECT_EQ(user.Messages()[0].prompt, u"Could not find file.\r\n" + missing);
  EXPECT_EQ(user.Messages()[0].style, ui::msgbox::kCritical);
  EXPECT_TRUE(user.Messages()[1].prompt.starts_with(u"Could not copy file.\r\n"));
  EXPECT_NE(user.Messages()[1].prompt.find(u"\r\nFile: " + local + u"\r\nTo:   "),
            std::u16string::npos);
  EXPECT_EQ(user.Messages()[1].title, u"Error Copying File");
  // The failed copy leaves the source untouched.
  EXPECT_EQ(ReadFile(text::ToUtf8(local)), "GIF");
}

TEST_F(FrmImageCopyTest, StatusLineShowsWaitsAndHides) {
  frmImageCopy dialog;
  dialog.Load();
  const auto& status = dialog.Get<ui::Label>(u"lblStatus");
  EXPECT_FALSE(status.Visible());
  // Without a wait argument the message is held on the virtual clock; the clock stands at 1000 or
  // more afterwards.
  dialog.StatusMsg(u"Working");
  EXPECT_TRUE(status.Visible());
  EXPECT_EQ(status.Caption(), u"Working");
  EXPECT_GE(clock.Now(), 1000);
  const ui::Millis before = clock.Now();
  // A wait of 0 leaves the clock where it was, and empty text hides the line.
  dialog.StatusMsg(u"Quick", 0);
  EXPECT_EQ(clock.Now(), before);
  dialog.StatusMsg(u"");
  EXPECT_FALSE(status.Visible());
}

// The hand-off used by the picture dialog: the dialog is reused, hidden between uses, and
// answers the picture's title, address and size unless cancelled.
TEST_F(FrmImageCopyTest, ShowImageCopyAnswersThePictureToInsert) {
  const std::u16string local = File("tall.png", PngHeader(30, 60));
  std::filesystem::create_directories(folder.Path() / "site");
  frmImageCopy dialog;
  dialog.SetImagesPath(text::FromUtf8((folder.Path() / "site").string()));
  // ShowImageCopy fills in the title it was given and the last segment of the address as remote
  // name, and leaves the local name empty.
  user.WhenShown(u"frmImageCopy", [&](ui::Form& form) {
    EXPECT_EQ(form.Get<ui::TextBox>(u"PictureTitle").Text(), u"Old title");
    EXPECT_EQ(form.Get<ui::TextBox>(u"LocalFilename").Text(), u"");
    EXPECT_EQ(form.Get<ui::TextBox>(u"RemoteFilename").Text(), u"old.png");
    ui::user::ReplaceText(form.Get<ui::TextBox>(u"LocalFilename"), local);
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdPreview"));
    ui::user::ReplaceText(form.Get<ui::TextBox>(u"PictureTitle"), u"Tall");
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
  });
  const auto copied = ShowImageCopy(dialog, u"Old title", u"http://h/x/old.png");
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->title, u"Tall");
  // The copy keeps the remote name old.png in the images folder, not the local tall.png, and the
  // size comes from the previewed header.
  EXPECT_EQ(copied->fullPath, text::FromUtf8((folder.Path() / "site" / "old.png").string()));
  EXPECT_EQ(copied->width, 30);
  EXPECT_EQ(copied->height, 60);
  // The dialog stays loaded but hidden so that the next call reuses it.
  EXPECT_TRUE(dialog.IsLoaded());
  EXPECT_FALSE(dialog.Visible());

  user.WhenShown(u"frmImageCopy", [](ui::Form& form) {
    // The local name is cleared between uses.
    EXPECT_EQ(form.Get<ui::TextBox>(u"LocalFilename").Text(), u"");
    EXPECT_FALSE(ui::user::CloseBox(form));
  });
  // Closing through the close box gives no result.
  EXPECT_FALSE(ShowImageCopy(dialog, u"T", u"a.png").has_value());
}

}  // namespace
}  // namespace quillet::upload
