// The control's account values for the picture upload, passed to its upload dialog.
#include "control/quillet_control.h"
#include "upload/frm_image_copy.h"

namespace quillet::control {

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
