// The control's account properties reach its picture upload dialog.
#include <gtest/gtest.h>

#include "control/quillet_control.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "upload/encrypt_string.h"
#include "upload/frm_image_copy.h"

namespace quillet::control {
namespace {

// The fixture installs a virtual clock and a scripted user. The scoped members are declared after
// the objects they take, so they are built after them and destroyed before them.
class UploadShellTest : public ::testing::Test {
 protected:
  // Throws away work posted by an earlier test so that none of it runs in this one.
  void SetUp() override { ui::ThreadLoop().DiscardPosted(); }
  void TearDown() override {
    ui::ThreadLoop().DiscardPosted();
    // The scripted user records every dialog or message it was not told to expect, and any such
    // record fails the test.
    EXPECT_TRUE(user.Unexpected().empty());
  }

  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
};

// Values set before the dialog exists and values set afterwards both arrive; the dialog is
// created once per control.
TEST_F(UploadShellTest, AccountPropertiesReachTheUploadDialog) {
  Quillet control;
  control.SetFTPServer(u"ftp.example.com/images");
  // The password setters take the scrambled form. Scramble(true, ...) produces that form, and the
  // dialog's ...Decrypted getters give the plain text back.
  control.SetFTPPassword(upload::Scramble(true, u"ftp-secret"));
  control.SetImagesPath(u"http:\\\\www.example.com\\images");
  upload::frmImageCopy& dialog = control.ImageCopyDialog();
  // A second call returns the same object, so values set later go to the dialog that already
  // exists.
  EXPECT_EQ(&dialog, &control.ImageCopyDialog());
  EXPECT_EQ(dialog.FTPServer(), u"ftp.example.com/images");
  // No FTP username has been set, so the dialog reads "anonymous".
  EXPECT_EQ(dialog.FTPUsername(), u"anonymous");
  EXPECT_EQ(dialog.FTPPasswordDecrypted(), u"ftp-secret");
  EXPECT_EQ(dialog.ImagesPath(), u"http://www.example.com/images");
  EXPECT_TRUE(dialog.IsSupported());

  control.SetFTPUsername(u"webmaster");
  control.SetPostingAcceptor(u"http://www.example.com/accept.asp");
  control.SetUsername(upload::Scramble(true, u"poster"));
  control.SetPassword(upload::Scramble(true, u"post-secret"));
  EXPECT_EQ(dialog.FTPUsername(), u"webmaster");
  EXPECT_EQ(dialog.PostingAcceptor(), u"http://www.example.com/accept.asp");
  EXPECT_EQ(dialog.PostUsernameDecrypted(), u"poster");
  EXPECT_EQ(dialog.PostPasswordDecrypted(), u"post-secret");

  control.SetFTPServer(u"");
  control.SetFTPPassword(u"");
  EXPECT_EQ(dialog.FTPServer(), u"");
  EXPECT_EQ(dialog.FTPPasswordDecrypted(), u"kLimStar");
  // With the server cleared, the dialog hides its FTP setup button.
  EXPECT_FALSE(dialog.Get<ui::CommandButton>(u"cmdFTPSetup").Visible());
}

}  // namespace
}  // namespace quillet::control
