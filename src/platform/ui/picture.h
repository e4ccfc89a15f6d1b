// A picture loaded from a file: where it came from and its natural size in pixels. The
// runtime is headless, so only the size is kept; the pixels are not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet::ui {

struct Picture {
  std::u16string path;  // empty: no picture
  int width = 0;        // natural size in pixels
  int height = 0;

  bool IsNone() const { return path.empty(); }
  bool operator==(const Picture&) const = default;
};

// Reads the header of a PNG, JPEG, GIF or BMP file; nullopt when the file is missing or
// not a picture of those kinds.
std::optional<Picture> LoadPicture(std::u16string_view path);

// Decodes a whole PNG, JPEG, GIF or BMP picture held in memory (not just its header, so that
// a damaged picture counts as none); its path is left empty.
std::optional<Picture> DecodePicture(std::string_view bytes);

}  // namespace quillet::ui
