/*
 * Opens the shared upload dialog for a picture and, when it closes, reads back its title, web
 * address and previewed size, or nothing when the copy was cancelled.
 */
#include "upload/image_copy.h"

#include "upload/frm_image_copy.h"

namespace quillet::upload {

std::optional<CopiedPicture> ShowImageCopy(frmImageCopy& dialog, std::u16string_view title,
                                           std::u16string_view fullPath) {
  dialog.SetPictureTitle(std::u16string(title));
  dialog.SetLocalFilename(u"");
  dialog.SetFullPath(fullPath);
  dialog.Show(ui::ShowMode::Modal);
  if (dialog.Cancelled()) return std::nullopt;
  return CopiedPicture{dialog.PictureTitleText(), dialog.FullPath(), dialog.ImageWidth(),
                       dialog.ImageHeight()};
}

}  // namespace quillet::upload
