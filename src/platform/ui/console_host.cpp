/*
 * Answers host requests with nobody present. MessageBox derives the default button from the style
 * bits, logs the prompt with that answer and returns it. InputBox logs and returns its default
 * text, the choosers return no value, and ShellOpen logs and reports failure. FormShown posts work
 * to the thread's loop that closes a modal form through its close box once that loop runs.
 */
#include "platform/ui/console_host.h"

#include <iostream>

#include "platform/text/text.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/form.h"

namespace quillet::ui {

int DefaultAnswer(int style, int yesNoAnswer) {
  // Only default-button settings 2 and 3 are recognised; any other value of those bits means the
  // first button.
  const int which = (style & msgbox::kDefaultButtonMask) == msgbox::kDefaultButton3   ? 3
                    : (style & msgbox::kDefaultButtonMask) == msgbox::kDefaultButton2 ? 2
                                                                                      : 1;
  // For example, OK/Cancel with the second button as default answers Cancel; the Yes/No kinds
  // ignore which button is default and return the configured answer.
  switch (style & msgbox::kButtonsMask) {
    case msgbox::kOkCancel:
      return which == 1 ? msgbox::kOk : msgbox::kCancel;
    case msgbox::kAbortRetryIgnore:
      return which == 1 ? msgbox::kAbort : which == 2 ? msgbox::kRetry : msgbox::kIgnore;
    case msgbox::kYesNoCancel:
    case msgbox::kYesNo:
      return yesNoAnswer;
    case msgbox::kRetryCancel:
      return which == 1 ? msgbox::kRetry : msgbox::kCancel;
    default:
      // Any other button kind answers OK.
      return msgbox::kOk;
  }
}

std::string_view ButtonName(int button) {
  switch (button) {
    case msgbox::kOk:
      return "OK";
    case msgbox::kCancel:
      return "Cancel";
    case msgbox::kAbort:
      return "Abort";
    case msgbox::kRetry:
      return "Retry";
    case msgbox::kIgnore:
      return "Ignore";
    case msgbox::kYes:
      return "Yes";
    case msgbox::kNo:
      return "No";
    default:
      return "?";
  }
}

std::ostream& ConsoleHost::Out() const {
  // With no stream given, messages go to standard error.
  return options_.out != nullptr ? *options_.out : std::cerr;
}

int ConsoleHost::MessageBox(std::u16string_view prompt, int style, std::u16string_view title) {
  const int answer = DefaultAnswer(style, options_.yesNoAnswer);
  Out() << "[" << text::ToUtf8(title) << "] " << text::ToUtf8(prompt) << " (answered "
        << ButtonName(answer) << ")\n";
  return answer;
}

std::optional<std::u16string> ConsoleHost::InputBox(std::u16string_view prompt,
                                                    std::u16string_view title,
                                                    std::u16string_view defaultText) {
  Out() << "[" << text::ToUtf8(title) << "] " << text::ToUtf8(prompt) << " (answered \""
        << text::ToUtf8(defaultText) << "\")\n";
  return std::u16string(defaultText);
}

std::optional<ColorRef> ConsoleHost::ChooseColor(const ColorRequest& request) {
  static_cast<void>(request);
  return std::nullopt;
}

std::optional<std::u16string> ConsoleHost::OpenFile(const OpenFileRequest& request) {
  static_cast<void>(request);
  return std::nullopt;
}

void ConsoleHost::FormShown(Form& form) {
  if (!form.IsModal()) return;
  // Posted rather than run now, so the form is closed only when its modal loop starts running
  // posted work.
  ThreadLoop().Post(
      [this, self = std::weak_ptr<const void>(life_), &form, life = form.LifeToken()] {
        // The form may have been hidden, or may no longer be modal, by the time the loop gets
        // here.
        if (self.expired() || life.expired() || !form.IsModal() || !form.Visible()) return;
        // Unload answers false when the form refuses; then nothing is logged and the form stays up
        // until its own work hides it.
        if (form.Unload(UnloadMode::CloseBox)) {
          Out() << "closed " << text::ToUtf8(form.Name()) << ": nobody can answer it\n";
        }
      });
}

bool ConsoleHost::ShellOpen(std::u16string_view address) {
  Out() << "not opened: " << text::ToUtf8(address) << "\n";
  return false;
}

}  // namespace quillet::ui
