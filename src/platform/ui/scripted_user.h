// The host for tests: a person who follows a script. Answers for message boxes, input
// boxes, choosers and popup menus are queued in advance and used in order; actions on
// forms are queued per form name and run, as posted work, once the form shows (inside its
// modal loop), so they act through the same events a person causes:
//
//   ui::ScriptedUser user;
//   ui::ScopedThreadHost host(user);
//   user.WhenShown(u"frmTable", [](ui::Form& form) {
//     ui::user::ReplaceText(form.Get<ui::TextBox>(u"TableWidth"), u"50%");
//     ui::user::Click(form.Get<ui::CommandButton>(u"cmdOk"));
//   });
//   user.AnswerMessageBox(ui::msgbox::kYes);
//
// Everything shown is recorded. A request with no queued answer is recorded as unexpected
// and throws std::logic_error, so a test never waits for an answer nobody gives; a form
// action that throws is recorded too before its exception goes on. Code under test that
// swallows errors cannot hide either: check Unexpected() at the end.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/host_services.h"

namespace quillet::ui {

class ScriptedUser : public HostServices {
 public:
  using FormAction = std::function<void(Form&)>;

  struct MessageRecord {
    std::u16string prompt;
    int style = 0;
    std::u16string title;
    int answer = 0;
  };
  struct InputRecord {
    std::u16string prompt;
    std::u16string title;
    std::u16string defaultText;
  };
  struct PopupRecord {
    std::u16string menu;
    int x = 0;
    int y = 0;
  };

  // Queues an action for the next time the form named formName (case-insensitive) shows.
  // An action whose form has hidden or gone before the action's turn is dropped.
  void WhenShown(std::u16string formName, FormAction action);
  // Actions still waiting for their form.
  std::size_t PendingFormActions() const { return formActions_.size(); }

  void AnswerMessageBox(int answer) { messageAnswers_.push_back(answer); }
  void AnswerInputBox(std::optional<std::u16string> text) { inputAnswers_.push_back(text); }
  void AnswerColor(std::optional<ColorRef> color) { colorAnswers_.push_back(color); }
  void AnswerOpenFile(std::optional<std::u16string> path) { fileAnswers_.push_back(path); }
  // The item to choose in the next popup menu; nullopt dismisses it.
  void AnswerPopupMenu(std::optional<std::size_t> index) { menuAnswers_.push_back(index); }
  // Answers every message box that has no queued answer with answer instead of failing.
  void SetDefaultMessageAnswer(std::optional<int> answer) { defaultMessageAnswer_ = answer; }
  void SetShellOpenResult(bool result) { shellOpenResult_ = result; }

  const std::vector<MessageRecord>& Messages() const { return messages_; }
  const std::vector<InputRecord>& InputBoxes() const { return inputBoxes_; }
  const std::vector<ColorRef>& ColorRequests() const { return colorRequests_; }
  const std::vector<OpenFileRequest>& OpenFileRequests() const { return fileRequests_; }
  const std::vector<std::u16string>& ShellOpened() const { return shellOpened_; }
  const std::vector<std::u16string>& FormsShown() const { return formsShown_; }
  const std::vector<PopupRecord>& Popups() const { return popups_; }
  // Descriptions of requests that had no answer queued and of form actions that threw.
  const std::vector<std::string>& Unexpected() const { return unexpected_; }
  bool WaitCursor() const { return waitCursor_; }

  int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) override;
  std::optional<std::u16string> InputBox(std::u16string_view prompt, std::u16string_view title,
                                         std::u16string_view defaultText) override;
  std::optional<ColorRef> ChooseColor(const ColorRequest& request) override;
  std::optional<std::u16string> OpenFile(const OpenFileRequest& request) override;
  bool ShellOpen(std::u16string_view address) override;
  void SetWaitCursor(bool waiting) override { waitCursor_ = waiting; }
  void FormShown(Form& form) override;
  std::optional<std::size_t> TrackPopupMenu(const Menu& menu, int x, int y) override;

 private:
  [[noreturn]] void Fail(std::string what);

  std::deque<std::pair<std::u16string, FormAction>> formActions_;
  std::deque<int> messageAnswers_;
  std::deque<std::optional<std::u16string>> inputAnswers_;
  std::deque<std::optional<ColorRef>> colorAnswers_;
  std::deque<std::optional<std::u16string>> fileAnswers_;
  std::deque<std::optional<std::size_t>> menuAnswers_;
  std::optional<int> defaultMessageAnswer_;
  bool shellOpenResult_ = true;
  bool waitCursor_ = false;

  std::vector<MessageRecord> messages_;
  std::vector<InputRecord> inputBoxes_;
  std::vector<ColorRef> colorRequests_;
  std::vector<OpenFileRequest> fileRequests_;
  std::vector<std::u16string> shellOpened_;
  std::vector<std::u16string> formsShown_;
  std::vector<PopupRecord> popups_;
  std::vector<std::string> unexpected_;
  std::shared_ptr<const void> life_ = std::make_shared<int>(0);  // checked by queued actions
};

}  // namespace quillet::ui
