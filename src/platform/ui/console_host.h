// The host for command-line containers, where nobody can answer: message boxes are
// written to a stream (standard error by default) and answered with the default button
// (Yes/No questions with a configurable answer, No unless told), the input box returns
// its default text, choosers and popup menus are cancelled, and nothing is opened. A modal
// form is closed through its close box as soon as its loop runs (dialogs take that as
// Cancel); a form that refuses (a progress dialog) goes on until its own work hides it.
#pragma once

#include <iosfwd>
#include <memory>
#include <string_view>

#include "platform/ui/host_services.h"

namespace quillet::ui {

class ConsoleHost : public HostServices {
 public:
  struct Options {
    int yesNoAnswer = msgbox::kNo;  // answer to Yes/No and Yes/No/Cancel questions
    std::ostream* out = nullptr;    // where messages go; nullptr: standard error
  };

  ConsoleHost() = default;
  explicit ConsoleHost(Options options) : options_(options) {}

  int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) override;
  std::optional<std::u16string> InputBox(std::u16string_view prompt, std::u16string_view title,
                                         std::u16string_view defaultText) override;
  std::optional<ColorRef> ChooseColor(const ColorRequest& request) override;
  std::optional<std::u16string> OpenFile(const OpenFileRequest& request) override;
  bool ShellOpen(std::u16string_view address) override;
  void SetWaitCursor(bool waiting) override { static_cast<void>(waiting); }
  void FormShown(Form& form) override;

 private:
  std::ostream& Out() const;
  Options options_;
  std::shared_ptr<const void> life_ = std::make_shared<int>(0);  // checked by queued work
};

// The button a message box of this style presses by default; Yes/No kinds answer
// yesNoAnswer.
int DefaultAnswer(int style, int yesNoAnswer);

// The name of a message box button as its caption reads ("Yes", "OK").
std::string_view ButtonName(int button);

}  // namespace quillet::ui
