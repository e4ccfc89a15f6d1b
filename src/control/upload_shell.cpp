// The control's account values for the picture upload, passed to its upload dialog, and
// the picture dialog's way to that dialog.
#include <algorithm>
#include <vector>

#include "control/quillet_control.h"
#include "dialogs/upload_handoff.h"
#include "upload/frm_image_copy.h"
#include "upload/image_copy.h"

namespace quillet::control {
namespace {

// The controls of this user-interface thread: the picture dialog's hand-off finds the one
// whose editor opened it.
std::vector<Quillet*>& ThreadControls() {
  thread_local std::vector<Quillet*> controls;
  return controls;
}

Quillet* ControlOfOpenPictureDialog() {
  const void* editor = dialogs::ThreadUploadHandoff().editor;
  for (Quillet* control : ThreadControls()) {
    if (&control->Component() == editor) return control;
  }
  return nullptr;
}

}  // namespace

void Quillet::JoinUploadHandoff() {
  ThreadControls().push_back(this);
  dialogs::UploadHandoff& handoff = dialogs::ThreadUploadHandoff();
  handoff.isSupported = [] {
    Quillet* control = ControlOfOpenPictureDialog();
    return control != nullptr && control->ImageCopyDialog().IsSupported();
  };
  handoff.upload =
      [](const dialogs::UploadRequest& request) -> std::optional<dialogs::UploadedPicture> {
    Quillet* control = ControlOfOpenPictureDialog();
    if (control == nullptr) return std::nullopt;
    const auto copied =
        upload::ShowImageCopy(control->ImageCopyDialog(), request.pictureTitle, request.fullPath);
    if (!copied) return std::nullopt;
    return dialogs::UploadedPicture{copied->title, copied->fullPath, copied->width, copied->height};
  };
}

void Quillet::LeaveUploadHandoff() {
  auto& controls = ThreadControls();
  controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
  if (controls.empty()) {
    dialogs::UploadHandoff& handoff = dialogs::ThreadUploadHandoff();
    handoff.isSupported = nullptr;
    handoff.upload = nullptr;
  }
}

upload::frmImageCopy& Quillet::ImageCopyDialog() {
  if (!imageCopy_) {
    imageCopy_ = std::make_shared<upload::frmImageCopy>();
    PassUploadSettings();
  }
  return *imageCopy_;
}

void Quillet::PassUploadSettings() {
  if (!imageCopy_) return;  // the dialog takes every value when it is created
  upload::frmImageCopy& dialog = *imageCopy_;
  dialog.SetFTPServer(ftpServer_);
  dialog.SetFTPUsername(ftpUsername_);
  dialog.SetFTPPassword(ftpPassword_);
  dialog.SetImagesPath(imagesPath_);
  dialog.SetPostingAcceptor(postingAcceptor_);
  dialog.SetPostCredentials(username_, password_);
}

}  // namespace quillet::control
