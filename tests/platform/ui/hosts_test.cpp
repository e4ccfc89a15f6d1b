/*
 * Tests the two thread hosts that answer the requests UI code makes. ScriptedUser, which the
 * fixture installs, answers message boxes, colours, input boxes and popups from queued answers,
 * and runs queued WhenShown actions on modal forms in turn. It records every request and every
 * unexpected request or failing action. ConsoleHost is the thread host when no other is installed:
 * it answers with defaults, prints each message and closes modal forms through the close box.
 * frmTable is the dialog exercised: its OK refuses an empty width with a message box, and its
 * colour button asks the host for a colour.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/ui/console_host.h"
#include "platform/ui/form.h"
#include "platform/ui/host_services.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"
#include "ui_fixture.h"

namespace quillet::ui {
namespace {

class frmTable : public Form {
 public:
  frmTable() : Form(u"frmTable") {
    cmdOk.Click = [this] { cmdOk_Click(); };
    // Cancel only hides, so ok_ stays false and Cancelled() is true.
    cmdCancel.Click = [this] { Hide(); };
    cmdColor.Click = [this] { cmdColor_Click(); };
  }

  bool Cancelled() const { return !ok_; }
  std::optional<ColorRef> color;

  TextBox& TableWidth = Add<TextBox>(u"TableWidth");
  CommandButton& cmdColor = Add<CommandButton>(u"cmdColor");
  CommandButton& cmdOk = Add<CommandButton>(u"cmdOk");
  CommandButton& cmdCancel = Add<CommandButton>(u"cmdCancel");

 private:
  // On an empty width a message box is raised and the dialog stays shown with ok_ unchanged. A
  // scripted user therefore needs an answer queued for that box.
  void cmdOk_Click() {
    if (TableWidth.Text().empty()) {
      ThreadHost().MessageBox(u"Width missing", msgbox::kExclamation, u"Error");
      return;
    }
    ok_ = true;
    Hide();
  }
  // color holds whatever the host returns, which is nullopt from ConsoleHost. The request's colour
  // is recorded by ScriptedUser in ColorRequests.
  void cmdColor_Click() { color = ThreadHost().ChooseColor(ColorRequest{0x00FF0000, nullptr}); }
  bool ok_ = false;
};

using ScriptedUserTest = UiTest;

// WhenShown is keyed "FRMTABLE" yet serves frmTable, so the match ignores case, while FormsShown
// records the form's own name. The first OK click uses the queued message box answer. After the
// width is typed, the second OK hides the form and ends the modal Show. PendingFormActions 0 shows
// the action was consumed.
TEST_F(ScriptedUserTest, ActsOnAModalFormThroughItsControls) {
  frmTable dialog;
  user_.AnswerColor(0x000080);
  user_.AnswerMessageBox(msgbox::kOk);
  user_.WhenShown(u"FRMTABLE", [](Form& form) {
    auto& table = dynamic_cast<frmTable&>(form);
    user::Click(table.cmdColor);
    user::Click(table.cmdOk);  // refused: the width is empty
    user::Type(table.TableWidth, u"50%");
    user::Click(table.cmdOk);
  });
  dialog.Show(ShowMode::Modal);

  EXPECT_FALSE(dialog.Cancelled());
  EXPECT_EQ(dialog.TableWidth.Text(), u"50%");
  EXPECT_EQ(dialog.color, std::optional<ColorRef>(0x000080));
  EXPECT_EQ(user_.ColorRequests(), (std::vector<ColorRef>{0x00FF0000}));
  ASSERT_EQ(user_.Messages().size(), 1u);
  EXPECT_EQ(user_.Messages()[0].prompt, u"Width missing");
  EXPECT_EQ(user_.Messages()[0].style, msgbox::kExclamation);
  EXPECT_EQ(user_.Messages()[0].title, u"Error");
  EXPECT_EQ(user_.FormsShown(), (std::vector<std::u16string>{u"frmTable"}));
  EXPECT_EQ(user_.PendingFormActions(), 0u);
}

// Each modal Show takes the next queued action in order: the first Show gets the Cancel action and
// the second gets the OK action.
TEST_F(ScriptedUserTest, QueuedActionsServeSuccessiveShowsInOrder) {
  frmTable dialog;
  user_.WhenShown(u"frmTable",
                  [](Form& form) { user::Click(form.Get<CommandButton>(u"cmdCancel")); });
  user_.WhenShown(u"frmTable", [](Form& form) {
    user::Type(form.Get<TextBox>(u"TableWidth"), u"1");
    user::Click(form.Get<CommandButton>(u"cmdOk"));
  });
  dialog.Show(ShowMode::Modal);
  EXPECT_TRUE(dialog.Cancelled());
  dialog.Show(ShowMode::Modal);
  EXPECT_FALSE(dialog.Cancelled());
}

// The outer form's action shows the inner form modally, and the inner form takes the second queued
// action. That action advances 35 ms, so the 10 ms timer ticks at 10, 20 and 30 inside the nested
// loop, giving 3. Cancelling the inner form returns to the outer action, which then cancels the
// outer form.
TEST_F(ScriptedUserTest, ModalFormInsideModalFormWithATimerRunning) {
  frmTable outer;
  frmTable inner;
  Timer timer;
  int ticks = 0;
  timer.Tick = [&] { ++ticks; };
  timer.SetInterval(10);
  timer.SetEnabled(true);
  user_.WhenShown(u"frmTable", [&](Form&) {
    inner.Show(ShowMode::Modal);  // the second queued action serves the inner form
    user::Click(outer.cmdCancel);
  });
  user_.WhenShown(u"frmTable", [&](Form&) {
    ThreadLoop().AdvanceBy(35);
    user::Click(inner.cmdCancel);
  });
  outer.Show(ShowMode::Modal);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(inner.Visible());
  EXPECT_FALSE(outer.Visible());
}

// Clicking the disabled cmdOk throws logic_error out of the action and out of Show. Although the
// caller swallows it, ScriptedUser has already recorded it in Unexpected with the control's name,
// and the form is not left modal.
TEST_F(ScriptedUserTest, FailingActionIsRecordedEvenWhenTheCallerSwallowsIt) {
  frmTable dialog;
  dialog.cmdOk.SetEnabled(false);
  user_.WhenShown(u"frmTable", [&](Form&) { user::Click(dialog.cmdOk); });
  try {
    dialog.Show(ShowMode::Modal);
  } catch (const std::logic_error&) {
    // code under test that ignores errors
  }
  ASSERT_EQ(user_.Unexpected().size(), 1u);
  EXPECT_NE(user_.Unexpected()[0].find("cmdOk"), std::string::npos);
  EXPECT_FALSE(dialog.IsModal());
}

// With no answers queued, each request throws logic_error and is counted in Unexpected (3). The
// message box is still logged in Messages. SetDefaultMessageAnswer answers every later message
// box. AnswerInputBox answers the next input box, and the record keeps the default text passed in.
TEST_F(ScriptedUserTest, RequestsWithoutAnAnswerFailLoudly) {
  EXPECT_THROW(ThreadHost().MessageBox(u"Replace existing file?", msgbox::kYesNo, u"File Exists"),
               std::logic_error);
  EXPECT_THROW(ThreadHost().InputBox(u"Name", u"", u""), std::logic_error);
  EXPECT_THROW(ThreadHost().OpenFile(OpenFileRequest{}), std::logic_error);
  EXPECT_EQ(user_.Unexpected().size(), 3u);
  ASSERT_EQ(user_.Messages().size(), 1u);

  user_.SetDefaultMessageAnswer(msgbox::kNo);
  EXPECT_EQ(ThreadHost().MessageBox(u"Again?", msgbox::kYesNo, u""), msgbox::kNo);
  user_.AnswerInputBox(u"top");
  EXPECT_EQ(ThreadHost().InputBox(u"Name", u"Bookmark", u"x"),
            std::optional<std::u16string>(u"top"));
  EXPECT_EQ(user_.InputBoxes().back().defaultText, u"x");
}

// A plain TEST has no fixture, so no scripted host is installed and the thread host is the
// ConsoleHost. ScopedThreadHost restores it when its scope ends.
TEST(ThreadHostTest, ConsoleHostUntilAnotherIsInstalled) {
  EXPECT_NE(dynamic_cast<ConsoleHost*>(&ThreadHost()), nullptr);
  ScriptedUser user;
  {
    ScopedThreadHost scoped(user);
    EXPECT_EQ(&ThreadHost(), &user);
  }
  EXPECT_NE(dynamic_cast<ConsoleHost*>(&ThreadHost()), nullptr);
}

// Without the fixture, this test installs its own virtual clock and a ConsoleHost writing to out.
// frmTable does not refuse the close box, so closing it unloads the form, leaves Cancelled() true
// and prints a line naming the form.
TEST(ConsoleHostTest, ClosesModalFormsThroughTheCloseBox) {
  VirtualClock clock;
  ScopedClock scopedClock(clock);
  std::ostringstream out;
  ConsoleHost console(ConsoleHost::Options{msgbox::kNo, &out});
  ScopedThreadHost scopedHost(console);
  frmTable dialog;
  dialog.Show(ShowMode::Modal);
  EXPECT_TRUE(dialog.Cancelled());
  EXPECT_FALSE(dialog.IsLoaded());
  EXPECT_NE(out.str().find("closed frmTable"), std::string::npos);
}

// Each style answers with its default button: the first button, or the second or third under
// DefaultButton2 or DefaultButton3 (OkCancel with DefaultButton2 answers Cancel). Yes/No styles
// answer with the Options value, No here. Each answer prints as "[title] text (answered Name)".
TEST(ConsoleHostTest, AnswersWithTheDefaultButton) {
  struct Case {
    int style;
    int answer;
    std::string printed;  // the message as written: its text and the button by name
  };
  const Case cases[] = {
      {msgbox::kOkOnly | msgbox::kCritical, msgbox::kOk, "[Title] Text (answered OK)\n"},
      {msgbox::kOkCancel, msgbox::kOk, "[Title] Text (answered OK)\n"},
      {msgbox::kOkCancel | msgbox::kDefaultButton2, msgbox::kCancel,
       "[Title] Text (answered Cancel)\n"},
      {msgbox::kAbortRetryIgnore | msgbox::kDefaultButton3, msgbox::kIgnore,
       "[Title] Text (answered Ignore)\n"},
      {msgbox::kYesNo | msgbox::kQuestion, msgbox::kNo, "[Title] Text (answered No)\n"},
      {msgbox::kYesNoCancel, msgbox::kNo, "[Title] Text (answered No)\n"},
      {msgbox::kRetryCancel, msgbox::kRetry, "[Title] Text (answered Retry)\n"},
  };
  // A fresh host and stream for each case keep each output to one line.
  for (const Case& c : cases) {
    std::ostringstream out;
    ConsoleHost host(ConsoleHost::Options{msgbox::kNo, &out});
    EXPECT_EQ(host.MessageBox(u"Text", c.style, u"Title"), c.answer) << "style " << c.style;
    EXPECT_EQ(out.str(), c.printed) << "style " << c.style;
  }

  // Both hosts share out, so the check sees only the yes host's line, and an empty title prints as
  // "[]". An input box returns its default text, colour and file requests return nullopt, and
  // ShellOpen returns false.
  std::ostringstream out;
  ConsoleHost host(ConsoleHost::Options{msgbox::kNo, &out});
  ConsoleHost yes(ConsoleHost::Options{msgbox::kYes, &out});
  EXPECT_EQ(yes.MessageBox(u"Replace?", msgbox::kYesNo, u""), msgbox::kYes);
  EXPECT_EQ(out.str(), "[] Replace? (answered Yes)\n");
  EXPECT_EQ(host.InputBox(u"Name", u"", u"default"), std::optional<std::u16string>(u"default"));
  EXPECT_EQ(host.ChooseColor(ColorRequest{}), std::nullopt);
  EXPECT_EQ(host.OpenFile(OpenFileRequest{}), std::nullopt);
  EXPECT_FALSE(host.ShellOpen(u"http://example.invalid/"));
}

}  // namespace
}  // namespace quillet::ui
