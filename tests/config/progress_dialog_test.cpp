/*
 * Tests the progress dialog, the about box and the message-box helper with a virtual clock and a
 * scripted user in place of a real screen. Each fixture builds its clock at 12 * 3600 = 43200 and
 * makes it the current clock through a scoped guard. The scripted user is hosted for the thread,
 * so dialogs and message boxes go to it and it answers them. ReportingTask runs inside the
 * dialog's modal loop and records frame counts, which the first test compares to check that status
 * updates are throttled over time.
 */
#include "config/progress_dialog.h"

#include <gtest/gtest.h>

#include "config/msgbox.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::config {
namespace {

class ProgressDialogTest : public ::testing::Test {
 protected:
  ui::VirtualClock clock{12 * 3600.0};
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  // Members are built in declaration order, so the clock exists before the scoped clock that
  // refers to it, and the user before the host that installs it.
  ui::ScopedThreadHost host{user};
};

// A task that reports the way the editor's clean-up does.
class ReportingTask : public LongTask {
 public:
  ReportingTask(frmMsgDlg& dialog, ui::VirtualClock& clock) : dialog_(dialog), clock_(clock) {}
  // Called by the dialog while its modal loop runs. It sets one status and snapshots the frame,
  // then gives ten updates 10 clock units apart. It then gives one more update after a pause of
  // 200, so the tests can read the frame counter before and after the burst.
  void ExecuteTask() override {
    ranModal = dialog_.IsModal() && dialog_.Visible();
    dialog_.StatusMsg(u"Examining HTML code...");
    status = dialog_.Frame();
    for (int i = 0; i < 10; ++i) {
      clock_.Advance(10);  // ten updates within 0.1 s
      dialog_.Update();
    }
    framesAfterBurst = dialog_.Frame();
    // A pause far longer than the burst lets the next Update step the animation again.
    clock_.Advance(200);
    dialog_.Update();
    framesAfterPause = dialog_.Frame();
  }
  bool ranModal = false;
  std::size_t status = 0;
  std::size_t framesAfterBurst = 0;
  std::size_t framesAfterPause = 0;

 private:
  frmMsgDlg& dialog_;
  ui::VirtualClock& clock_;
};

TEST_F(ProgressDialogTest, RunsTheTaskInsideItsModalLoop) {
  frmMsgDlg dialog;
  std::vector<std::u16string> echoed;
  // The echo hook is thread-wide, so it is reset to nullptr once the task has finished; otherwise
  // it would outlive this test's vector.
  frmMsgDlg::ThreadStatusEcho() = [&](std::u16string_view s) { echoed.emplace_back(s); };
  ReportingTask task(dialog, clock);
  dialog.ExecuteLongTask(task);
  frmMsgDlg::ThreadStatusEcho() = nullptr;

  EXPECT_TRUE(task.ranModal);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_FALSE(dialog.TaskRunning());
  EXPECT_EQ(dialog.Get<ui::Label>(u"lblStatus").Caption(), u"Examining HTML code...");
  EXPECT_EQ(echoed, std::vector<std::u16string>{u"Examining HTML code..."});
  EXPECT_LE(task.framesAfterBurst, task.status + 1);  // at most one step in 0.1 s
  // After the pause the frame moves on by exactly one and wraps at 5. For example, a frame of 4
  // after the burst becomes 0.
  EXPECT_EQ(task.framesAfterPause, (task.framesAfterBurst + 1) % 5);
}

// With no task running, StatusMsg and Update leave both the designed caption and frame 0
// untouched, even after 1000 clock units.
TEST_F(ProgressDialogTest, IdleDialogIgnoresReportsAndRefusesTheCloseBox) {
  frmMsgDlg dialog;
  dialog.Load();
  const std::u16string designed = dialog.Get<ui::Label>(u"lblStatus").Caption();
  dialog.StatusMsg(u"ignored");
  clock.Advance(1000);
  dialog.Update();
  EXPECT_EQ(dialog.Get<ui::Label>(u"lblStatus").Caption(), designed);
  EXPECT_EQ(dialog.Frame(), 0u);
  // The close box is refused, while an unload requested by code goes through.
  EXPECT_FALSE(dialog.Unload(ui::UnloadMode::CloseBox));
  EXPECT_TRUE(dialog.Unload(ui::UnloadMode::Code));
}

TEST_F(ProgressDialogTest, AboutBoxTitleAndLink) {
  frmAbout about;
  // The scripted user acts once the form is shown. Clicking the link label asks the shell to open
  // the home page. Clicking OK closes and unloads the form, which lets the modal Show return.
  user.WhenShown(u"frmAbout", [](ui::Form& form) {
    ui::user::Click(form.Get<ui::Label>(u"lblURL"));
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
  });
  about.Show(ui::ShowMode::Modal);
  EXPECT_EQ(about.Title(), u"Quillet v1.7.0.3");
  EXPECT_EQ(about.Caption(), u"About Quillet");
  EXPECT_EQ(user.ShellOpened(), std::vector<std::u16string>{std::u16string(frmAbout::kHomePage)});
  EXPECT_FALSE(about.IsLoaded());
}

TEST_F(ProgressDialogTest, MessageBoxGoesThroughTheHost) {
  // ShowMsgBox passes prompt, style and title to the thread host; the scripted user records them
  // and returns the preset reply.
  user.AnswerMessageBox(ui::msgbox::kNo);
  EXPECT_EQ(ShowMsgBox(u"Clean?", 36, u"Clean HTML Code"), ui::msgbox::kNo);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].style, 36);
  EXPECT_EQ(user.Messages()[0].title, u"Clean HTML Code");
}

}  // namespace
}  // namespace quillet::config
