// frmMsgDlg: the progress dialog under which long HTML tasks run. ExecuteLongTask shows it
// modally and starts the task from a 1 ms timer inside its own modal loop, so the dialog is
// painted first; the task reports through StatusMsg and Update.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "html/output_pipeline.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace quillet::config {

// What runs under the dialog.
class LongTask {
 public:
  virtual ~LongTask() = default;
  virtual void ExecuteTask() = 0;
};

class frmMsgDlg : public ui::Form, public html::TaskProgress {
 public:
  frmMsgDlg();

  // Runs task under the visible dialog; returns when it has finished.
  void ExecuteLongTask(LongTask& task);
  // While a task runs: shows text in the status line at once. Otherwise nothing.
  void StatusMsg(std::u16string_view text) override;
  // While a task runs: advances the animation when 0.15 s have passed since its last step.
  void Update() override;
  void Localize();

  // The animation frame in front (for tests).
  std::size_t Frame() const { return frame_; }
  bool TaskRunning() const { return task_ != nullptr; }

  // Called with every status line shown (a command-line container echoes them).
  static std::function<void(std::u16string_view)>& ThreadStatusEcho();

 private:
  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
  void tmrTask_Tick();
  void AnimationStep();

  ui::Label& lblStatus = Add<ui::Label>(u"lblStatus");
  ui::Label& lblMessage = Add<ui::Label>(u"lblMessage");
  ui::ControlArray<ui::Image>& imgScanFile = AddArray<ui::Image>(u"imgScanFile", 5);
  ui::TimerControl& tmrTask = Add<ui::TimerControl>(u"tmrTask");

  LongTask* task_ = nullptr;
  double lastStep_ = 0;
  std::size_t frame_ = 0;
};

// frmAbout: the product's name and version, a short description and a web link.
class frmAbout : public ui::Form {
 public:
  frmAbout();
  void Localize();
  const std::u16string& Title() const { return lblTitle.Caption(); }

  static constexpr std::u16string_view kProductName = u"Quillet";
  static constexpr std::u16string_view kVersion = u"1.7.0.3";
  static constexpr std::u16string_view kHomePage = u"https://quillet.example.org/";

 private:
  void Form_Load() override;

  ui::Label& lblTitle = Add<ui::Label>(u"lblTitle");
  ui::Label& lblDescription = Add<ui::Label>(u"lblDescription");
  ui::Label& lblURL = Add<ui::Label>(u"lblURL");
  ui::PictureBox& picIcon = Add<ui::PictureBox>(u"picIcon");
  ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
  ui::Line& Line1 = Add<ui::Line>(u"Line1");
};

}  // namespace quillet::config
