/*
 * Tests a form's lifecycle on the fixture's virtual clock with the scripted user as host. frmAsk
 * is a dialog whose OK and Cancel hide it and whose close box is refused and turned into Cancel;
 * frmProgress runs a task from a timer inside its own modal loop. Tests drive a modal form by
 * posting work to the thread loop before Show, and that work then runs inside the modal loop
 * (IsModal is true and ModalDepth is 1 there). The events vector records Load, QueryUnload with
 * its mode as an integer, and Unload, so the order of these hooks can be checked.
 */
#include "platform/ui/form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/user_actions.h"
#include "ui_fixture.h"

namespace quillet::ui {
namespace {

// A dialog the way the editor's dialogs are written: OK and Cancel hide it, the close box
// is refused and turned into Cancel.
class frmAsk : public Form {
 public:
  // The default flag is what lets user::PressEnter reach cmdOK. The Click lambdas capture this, so
  // they act on this object only.
  frmAsk() : Form(u"frmAsk") {
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
  }

  // ok_ is set only by cmdOK_Click, so a form that was never answered, or was hidden through the
  // close box, reads as cancelled.
  bool Cancelled() const { return !ok_; }
  std::vector<std::string> events;

  // Member initializers run in declaration order, and that order is the designed control order
  // ForEachControl reports: fraInfo is at position 0 and txtName at 1.
  Frame& fraInfo = Add<Frame>(u"fraInfo");
  TextBox& txtName = Add<TextBox>(u"txtName");
  // Two members share the name optKind, with indexes 0 and 1, at control positions 2 and 3.
  ControlArray<OptionButton>& optKind = AddArray<OptionButton>(u"optKind", 2);
  CommandButton& cmdOK = Add<CommandButton>(u"cmdOK");
  CommandButton& cmdCancel = Add<CommandButton>(u"cmdCancel");

 protected:
  void Form_Load() override { events.push_back("Load"); }
  // The close box logs mode 0 and an explicit Unload logs mode 1. Setting cancel keeps the form
  // loaded, and cmdCancel_Click then hides it, which ends a modal Show with Cancelled() true.
  void Form_QueryUnload(bool& cancel, UnloadMode mode) override {
    events.push_back("QueryUnload " + std::to_string(static_cast<int>(mode)));
    if (mode == UnloadMode::CloseBox) {
      cancel = true;
      cmdCancel_Click();
    }
  }
  void Form_Unload(bool&) override { events.push_back("Unload"); }

 private:
  void cmdOK_Click() {
    ok_ = true;
    Hide();
  }
  void cmdCancel_Click() {
    ok_ = false;
    Hide();
  }
  bool ok_ = false;
};

// The progress dialog's pattern: the task starts from a 1 ms timer inside the modal loop.
class frmProgress : public Form {
 public:
  // The timer starts disabled so that it cannot fire before ExecuteLongTask arms it.
  frmProgress() : Form(u"frmMsgDlg") {
    tmrTask.SetEnabled(false);
    tmrTask.Tick = [this] { tmrTask_Timer(); };
  }

  // Show blocks in the modal loop. The 1 ms timer fires from inside that loop, which is why the
  // test sees clock_.Now() == 1 and ModalDepth 1; the task runs there, and Hide ends the loop.
  void ExecuteLongTask(std::function<void()> task) {
    task_ = std::move(task);
    tmrTask.SetInterval(1);
    tmrTask.SetEnabled(true);
    Show(ShowMode::Modal);
  }

  Label& lblStatus = Add<Label>(u"lblStatus");
  TimerControl& tmrTask = Add<TimerControl>(u"tmrTask");

 protected:
  // The close box is refused without hiding, so the form stays up while the task works.
  void Form_QueryUnload(bool& cancel, UnloadMode mode) override {
    if (mode == UnloadMode::CloseBox) cancel = true;
  }

 private:
  // Disabling first keeps a later tick from running the task again. Refresh paints once before the
  // task (RefreshCount 1). Moving task_ into a local empties the member before the call.
  void tmrTask_Timer() {
    tmrTask.SetEnabled(false);
    Refresh();
    std::function<void()> task = std::move(task_);
    task();
    Hide();
  }
  std::function<void()> task_;
};

using FormTest = UiTest;

// CloseBox returns false because QueryUnload cancelled, so the form stays loaded but hidden. The
// later Unload appends QueryUnload 1 and Unload.
TEST_F(FormTest, CloseBoxIsRefusedAndTurnedIntoCancel) {
  frmAsk form;
  ThreadLoop().Post([&] { EXPECT_FALSE(user::CloseBox(form)); });
  form.Show(ShowMode::Modal);

  EXPECT_TRUE(form.Cancelled());
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.events, (std::vector<std::string>{"Load", "QueryUnload 0"}));

  EXPECT_TRUE(form.Unload());
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(form.events,
            (std::vector<std::string>{"Load", "QueryUnload 0", "QueryUnload 1", "Unload"}));
}

// Loading before Show means Show does not raise Load a second time, so events holds one Load.
TEST_F(FormTest, ModalShowReturnsWhenTheFormHidesAndLoadsOnce) {
  frmAsk form;
  form.Load();
  ThreadLoop().Post([&] {
    EXPECT_TRUE(form.IsModal());
    EXPECT_EQ(ThreadLoop().ModalDepth(), 1);
    EXPECT_TRUE(user::PressEnter(form));
  });
  form.Show(ShowMode::Modal);
  EXPECT_FALSE(form.Cancelled());
  EXPECT_FALSE(form.IsModal());
  EXPECT_EQ(form.events, (std::vector<std::string>{"Load"}));
}

// Showing modally while the form is already visible throws logic_error.
TEST_F(FormTest, ShowingAVisibleFormModallyIsRefused) {
  frmAsk form;
  form.Show();
  EXPECT_TRUE(form.Visible());
  EXPECT_THROW(form.Show(ShowMode::Modal), std::logic_error);
}

TEST_F(FormTest, ProgressTaskRunsFromTimerInsideTheModalLoop) {
  frmProgress form;
  bool ran = false;
  form.ExecuteLongTask([&] {
    ran = true;
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(ThreadLoop().ModalDepth(), 1);
    EXPECT_EQ(clock_.Now(), 1);
    EXPECT_FALSE(user::CloseBox(form));  // the person cannot close it while it works
    EXPECT_TRUE(form.IsLoaded());
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.RefreshCount(), 1u);
}

// Nothing is posted and no WhenShown action is queued, so the modal loop has nothing to run and
// throws DeadlockError. The form is no longer modal afterwards.
TEST_F(FormTest, ModalFormNobodyActsOnIsADeadlock) {
  frmAsk form;
  EXPECT_THROW(form.Show(ShowMode::Modal), DeadlockError);
  EXPECT_FALSE(form.IsModal());
}

// Get matches names without regard to case ("optkind") and throws out_of_range on a wrong type or
// a missing name. FindControl returns null for an array member because it needs an index. Loading
// a new array member gives it index 2 and appends it at the end of the control order.
TEST_F(FormTest, ControlsKeepDesignedOrderAndAreFoundByName) {
  frmAsk form;
  std::vector<std::u16string> names;
  std::vector<std::optional<std::size_t>> indexes;
  form.ForEachControl([&](Control& control) {
    names.push_back(control.Name());
    indexes.push_back(control.Index());
  });
  EXPECT_EQ(names, (std::vector<std::u16string>{u"fraInfo", u"txtName", u"optKind", u"optKind",
                                                u"cmdOK", u"cmdCancel"}));
  EXPECT_EQ(indexes[3], std::optional<std::size_t>(1));
  EXPECT_EQ(&form.Get<OptionButton>(u"optkind", 1), &form.optKind[1]);
  EXPECT_EQ(&form.ControlAt(1), &form.txtName);
  EXPECT_EQ(form.FindControl(u"optKind"), nullptr);  // an array member needs its index
  EXPECT_THROW(form.Get<TextBox>(u"cmdOK"), std::out_of_range);
  EXPECT_THROW(form.Get<TextBox>(u"missing"), std::out_of_range);

  OptionButton& added = form.optKind.Load();
  EXPECT_EQ(added.Index(), std::optional<std::size_t>(2));
  EXPECT_EQ(&form.ControlAt(form.ControlCount() - 1), &added);
}

// A Frame takes a caption and a TextBox does not: SetCaption returns false and the caption stays
// empty. A TimerControl has no font, so SetFont returns false.
TEST_F(FormTest, KindsDeclareWhetherTheyHaveCaptionAndFont) {
  frmAsk form;
  EXPECT_TRUE(form.HasCaption());
  EXPECT_TRUE(form.fraInfo.SetCaption(u"Info"));
  EXPECT_EQ(form.fraInfo.Caption(), u"Info");
  EXPECT_FALSE(form.txtName.HasCaption());
  EXPECT_FALSE(form.txtName.SetCaption(u"ignored"));
  EXPECT_EQ(form.txtName.Caption(), u"");
  EXPECT_EQ(form.txtName.GetFont()->name, u"MS Sans Serif");

  TimerControl timer(u"tmr");
  EXPECT_FALSE(timer.HasFont());
  EXPECT_FALSE(timer.SetFont(Font{}));
}

// With a 100 ms interval, no ticks come before Load. After Load, 250 ms gives ticks at 100 and
// 200, so the count is 2. While disabled the timer does not tick, and once the form is unloaded it
// stays at 2 even though it is enabled again.
TEST_F(FormTest, TimerControlRunsOnlyWhileItsFormIsLoaded) {
  struct frmTicking : Form {
    frmTicking() : Form(u"frmTicking") {
      tmr.Tick = [this] { ++ticks; };
    }
    TimerControl& tmr = Add<TimerControl>(u"tmr");
    int ticks = 0;
  } form;
  form.tmr.SetInterval(100);
  ThreadLoop().AdvanceBy(300);
  EXPECT_EQ(form.ticks, 0);  // not loaded yet

  form.Load();
  ThreadLoop().AdvanceBy(250);
  EXPECT_EQ(form.ticks, 2);

  form.tmr.SetEnabled(false);
  ThreadLoop().AdvanceBy(300);
  EXPECT_EQ(form.ticks, 2);

  form.tmr.SetEnabled(true);
  EXPECT_TRUE(form.Unload());
  ThreadLoop().AdvanceBy(300);
  EXPECT_EQ(form.ticks, 2);
}

}  // namespace
}  // namespace quillet::ui
