// A picture loaded from a file: where it came from and its natural size in pixels. The
// runtime is headless, so only the size is kept; the pixels are not.
#pragma once

#include <cstddef>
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

// The most pixels (width x height) a picture in memory may have before it is decoded; the
// web server's limits may set a smaller or larger one.
inline constexpr std::size_t kDefaultMaxPicturePixels = 40'000'000;

// The size a PNG, JPEG, GIF or BMP picture held in memory gives in its header, read without
// decoding any pixel; its path is left empty. nullopt when the bytes are no such picture.
std::optional<Picture> ReadPictureHeader(std::string_view bytes);

// Decodes a whole PNG, JPEG, GIF or BMP picture held in memory (not just its header, so that
// a damaged picture counts as none); its path is left empty. A picture whose header gives
// more than maxPixels is refused before anything is decoded.
std::optional<Picture> DecodePicture(std::string_view bytes,
                                     std::size_t maxPixels = kDefaultMaxPicturePixels);

}  // namespace quillet::ui
