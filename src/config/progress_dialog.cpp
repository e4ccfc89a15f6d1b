/*
 * Runs a long task under a modal progress dialog, and shows an about box. ExecuteLongTask keeps
 * the task, draws the first animation frame and arms a 1 ms timer before showing the dialog
 * modally. The tick then runs the task inside that modal loop and hides the dialog. StatusMsg and
 * Update touch the status line and animation only while the task pointer is set. Both forms
 * register with KeepLocalized on load, so a later language change localizes them again.
 */
#include "config/progress_dialog.h"

#include "config/localize.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"

namespace quillet::config {
namespace {

// Minimum gap between animation frames; Update calls that come sooner change nothing.
constexpr double kAnimationStepSeconds = 0.15;

// Seconds between two readings of the time of day, across midnight too.
double SecondsSince(double earlier, double now) {
  const double elapsed = now - earlier;
  // Time of day wraps at 86400 s: going from 86399.9 to 0.05 first reads -86399.85, which is
  // corrected to 0.15.
  return elapsed < 0 ? elapsed + 86400.0 : elapsed;
}

}  // namespace

std::function<void(std::u16string_view)>& frmMsgDlg::ThreadStatusEcho() {
  thread_local std::function<void(std::u16string_view)> echo;
  return echo;
}

frmMsgDlg::frmMsgDlg() : Form(u"frmMsgDlg") {
  lblStatus.SetCaption(u"Please wait...");
  lblStatus.SetTag(u"filWait");
  lblMessage.SetCaption(
      u"This may take several seconds to a minute or more depending on the size of your "
      u"document.");
  lblMessage.SetTag(u"filMsg");
  tmrTask.SetEnabled(false);
  tmrTask.Tick = [this] { tmrTask_Tick(); };
}

// Registering before the first Localize lets KeepLocalized record the designed English captions.
void frmMsgDlg::Form_Load() {
  KeepLocalized(*this, [this] { Localize(); });
  Localize();
}

void frmMsgDlg::Localize() {
  LocalizeForm(*this);
}

void frmMsgDlg::Form_QueryUnload(bool& cancel, ui::UnloadMode mode) {
  // The dialog closes only when its task is done.
  if (mode == ui::UnloadMode::CloseBox) cancel = true;
}

void frmMsgDlg::ExecuteLongTask(LongTask& task) {
  task_ = &task;
  lastStep_ = ui::SecondsSinceMidnight();
  frame_ = 0;
  AnimationStep();
  tmrTask.SetInterval(1);
  tmrTask.SetEnabled(true);
  Show(ui::ShowMode::Modal);
}

void frmMsgDlg::tmrTask_Tick() {
  // Disabled first so the tick cannot fire again while the task runs. task_ is cleared afterwards
  // so StatusMsg and Update stop, and Hide ends the modal Show.
  tmrTask.SetEnabled(false);
  Refresh();
  LongTask* task = task_;
  if (task != nullptr) task->ExecuteTask();
  task_ = nullptr;
  Hide();
}

void frmMsgDlg::StatusMsg(std::u16string_view text) {
  if (task_ == nullptr) return;
  lblStatus.SetCaption(std::u16string(text));
  lblStatus.Refresh();
  if (const auto& echo = ThreadStatusEcho()) echo(text);
}

void frmMsgDlg::Update() {
  if (task_ == nullptr) return;
  const double now = ui::SecondsSinceMidnight();
  if (SecondsSince(lastStep_, now) < kAnimationStepSeconds) return;
  lastStep_ = now;
  AnimationStep();
}

void frmMsgDlg::AnimationStep() {
  imgScanFile[frame_].ZOrder();
  frame_ = (frame_ + 1) % imgScanFile.Count();
  imgScanFile[frame_].Refresh();
}

frmAbout::frmAbout() : Form(u"frmAbout") {
  lblDescription.SetCaption(u"On-line WYSIWYG Editor");
  lblDescription.SetTag(u"abtEd");
  lblURL.SetCaption(std::u16string(kHomePage));
  cmdOK.SetCaption(u"OK");
  cmdOK.SetTag(u"stdOK");
  cmdOK.SetDefault(true);
  cmdOK.SetCancel(true);
  cmdOK.Click = [this] { Unload(); };
  lblURL.Click = [this] { ui::ThreadHost().ShellOpen(lblURL.Caption()); };
}

void frmAbout::Form_Load() {
  KeepLocalized(*this, [this] { Localize(); });
  Localize();
  SetCaption(LocalizeString(u"abt", u"About") + u" " + std::u16string(kProductName));
  lblTitle.SetCaption(std::u16string(kProductName) + u" v" + std::u16string(kVersion));
}

void frmAbout::Localize() {
  LocalizeForm(*this);
}

}  // namespace quillet::config
