// The host for command-line containers, where nobody can answer: message boxes are
// written to a stream (standard error by default) and answered with the default button
// (Yes/No questions with a configurable answer, No unless told), the input box returns
// its default text, choosers and popup menus are cancelled, and nothing is opened.
#pragma once

#include <iosfwd>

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

 private:
  std::ostream& Out() const;
  Options options_;
};

// The button a message box of this style presses by default; Yes/No kinds answer
// yesNoAnswer.
int DefaultAnswer(int style, int yesNoAnswer);

}  // namespace quillet::ui
