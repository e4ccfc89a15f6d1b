#include "platform/ui/picture.h"

#include "platform/access/access.h"
#include "platform/text/text.h"

// The loader's functions stay private to this file, so another module that compiles the
// loader too cannot clash with it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO_WARNINGS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <stb/stb_image.h>

namespace {

// The loader's header reading, kept out of line so that its code is checked under the
// loader's warning settings above and not inlined into ours.
[[gnu::noinline]] int ReadImageInfo(const char* file, int* width, int* height, int* channels) {
  return stbi_info(file, width, height, channels);
}

[[gnu::noinline]] bool ReadMemoryInfo(const unsigned char* data, int length, int* width,
                                      int* height) {
  int channels = 0;
  return stbi_info_from_memory(data, length, width, height, &channels) != 0;
}

// Decodes every pixel and lets them go: only the size is kept.
[[gnu::noinline]] bool DecodeSize(const unsigned char* data, int length, int* width, int* height) {
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(data, length, width, height, &channels, 0);
  if (pixels == nullptr) return false;
  stbi_image_free(pixels);
  return true;
}

}  // namespace
#pragma GCC diagnostic pop

namespace quillet::ui {

std::optional<Picture> LoadPicture(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  const std::string file = text::ToUtf8(path);
  if (!access::MayRead(file)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  if (ReadImageInfo(file.c_str(), &width, &height, &channels) == 0) return std::nullopt;
  return Picture{std::u16string(path), width, height};
}

std::optional<Picture> ReadPictureHeader(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  int width = 0;
  int height = 0;
  if (!ReadMemoryInfo(reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()), &width, &height) ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  return Picture{{}, width, height};
}

std::optional<Picture> DecodePicture(std::string_view bytes, std::size_t maxPixels) {
  const auto header = ReadPictureHeader(bytes);
  if (!header || static_cast<std::size_t>(header->width) >
                     maxPixels / static_cast<std::size_t>(header->height)) {
    return std::nullopt;
  }
  int width = 0;
  int height = 0;
  if (!DecodeSize(reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()), &width, &height)) {
    return std::nullopt;
  }
  return Picture{{}, width, height};
}

}  // namespace quillet::ui
