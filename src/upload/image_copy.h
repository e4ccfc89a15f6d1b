// The hand-off from the picture dialog: opens the upload dialog for a picture and answers
// what to insert.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::upload {

class frmImageCopy;

struct CopiedPicture {
  std::u16string title;
  std::u16string fullPath;  // the picture's web address
  std::int32_t width = 0;   // natural size in pixels
  std::int32_t height = 0;
};

// Sets the title, empties the local file name, sets the full path, shows the dialog
// modally and, unless it was cancelled, answers the title, address and size.
std::optional<CopiedPicture> ShowImageCopy(frmImageCopy& dialog, std::u16string_view title,
                                           std::u16string_view fullPath);

}  // namespace quillet::upload
