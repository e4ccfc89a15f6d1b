// The hand-off from the picture dialog's "From File..." button to the picture upload
// dialog, which lives above the dialogs. The control installs the hook for its thread;
// until it does, uploading is not supported and the button stays hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quillet::dialogs {

// What the picture dialog hands to the upload dialog.
struct UploadRequest {
  std::u16string pictureTitle;
  std::u16string fullPath;  // the current location, "\" written as "/"
};

// What the upload dialog gives back once a picture is on the server.
struct UploadedPicture {
  std::u16string pictureTitle;
  std::u16string fullPath;  // the picture's web address
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct UploadHandoff;
// The hook of the calling user-interface thread, shared by every control on it.
UploadHandoff& ThreadUploadHandoff();

struct UploadHandoff {
  // Whether uploading can work here (the account values are complete); unset: no.
  std::function<bool()> isSupported;
  // Shows the upload dialog modally; nothing when the user cancelled it.
  std::function<std::optional<UploadedPicture>(const UploadRequest&)> upload;

  // The editing component whose picture dialog is open (set by the picture action while
  // its dialog shows), so that the hook reaches that editor's own upload dialog.
  const void* editor = nullptr;

  bool IsSupported() const { return isSupported && upload && isSupported(); }
};

// Names the editor whose picture dialog is open for the lifetime of the scope.
class ScopedUploadEditor {
 public:
  explicit ScopedUploadEditor(const void* editor)
      : previous_(std::exchange(ThreadUploadHandoff().editor, editor)) {}
  ~ScopedUploadEditor() { ThreadUploadHandoff().editor = previous_; }
  ScopedUploadEditor(const ScopedUploadEditor&) = delete;
  ScopedUploadEditor& operator=(const ScopedUploadEditor&) = delete;

 private:
  const void* previous_;
};

}  // namespace quillet::dialogs
