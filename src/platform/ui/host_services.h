// Services the host of a control provides: message boxes, input box, colour chooser,
// open-file dialog, the shell's "open" action and the wait cursor. Each user-interface
// thread has one current host; tests install a scripted user, command-line containers a
// console host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::ui {

class Form;
class Menu;

// Message box styles: buttons plus icon, as the numeric values the callers pass.
namespace msgbox {
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kButtonsMask = 0x0F;
inline constexpr int kDefaultButton2 = 0x100;
inline constexpr int kDefaultButton3 = 0x200;
inline constexpr int kDefaultButtonMask = 0xF00;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
// Answers.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kAbort = 3;
inline constexpr int kRetry = 4;
inline constexpr int kIgnore = 5;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace msgbox

// A colour as 0x00BBGGRR (red in the low byte), the platform's colour value.
using ColorRef = std::uint32_t;

struct ColorRequest {
  ColorRef initial = 0;
  std::array<ColorRef, 16>* customColors = nullptr;  // read and updated by the chooser
};

struct OpenFileRequest {
  std::u16string title;
  // Pairs of (description, pattern list such as "*.gif;*.jpg").
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  int filterIndex = 1;  // 1-based, as the platform's dialog counts
  std::u16string initialFolder;
  std::u16string fileName;
  std::uint32_t flags = 0;
};

class HostServices {
 public:
  virtual ~HostServices() = default;

  // Shows a modal message box; returns the button pressed (msgbox::kOk, kYes, kNo, ...).
  virtual int MessageBox(std::u16string_view prompt, int style, std::u16string_view title) = 0;
  // Returns the text entered, or nullopt when the user cancelled.
  virtual std::optional<std::u16string> InputBox(std::u16string_view prompt,
                                                 std::u16string_view title,
                                                 std::u16string_view defaultText) = 0;
  // Returns the chosen colour, or nullopt when the user cancelled.
  virtual std::optional<ColorRef> ChooseColor(const ColorRequest& request) = 0;
  // Returns the chosen file's full path, or nullopt when the user cancelled.
  virtual std::optional<std::u16string> OpenFile(const OpenFileRequest& request) = 0;
  // Opens an address with the desktop's default handler; false when that failed.
  virtual bool ShellOpen(std::u16string_view address) = 0;
  virtual void SetWaitCursor(bool waiting) = 0;

  // Told each time a form shows, after it became visible and, for a modal form, just
  // before its modal loop starts. A scripted user queues its actions on the form here.
  virtual void FormShown(Form& form) { static_cast<void>(form); }
  // A popup menu opened at (x, y) in twips: the index of the item the person chose, or
  // nullopt when the menu was dismissed. The menu raises Click for the choice.
  virtual std::optional<std::size_t> TrackPopupMenu(const Menu& menu, int x, int y) {
    static_cast<void>(menu);
    static_cast<void>(x);
    static_cast<void>(y);
    return std::nullopt;
  }
};

// The host of the calling user-interface thread (a console host until one is installed;
// SetThreadHost(nullptr) returns to it).
HostServices& ThreadHost();
// Installs host as the thread's host; returns the previous one, which the caller may
// restore. The installed host must outlive its use.
HostServices* SetThreadHost(HostServices* host);

// Installs a host on the calling thread for the scope's lifetime.
class ScopedThreadHost {
 public:
  explicit ScopedThreadHost(HostServices& host) : previous_(SetThreadHost(&host)) {}
  ~ScopedThreadHost() { SetThreadHost(previous_); }
  ScopedThreadHost(const ScopedThreadHost&) = delete;
  ScopedThreadHost& operator=(const ScopedThreadHost&) = delete;

 private:
  HostServices* previous_;
};

}  // namespace quillet::ui
