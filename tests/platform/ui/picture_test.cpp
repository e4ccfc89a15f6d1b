// Pictures held in memory: the size comes from the header alone, and a picture whose
// header promises too many pixels is refused before any of them is decoded.
#include "platform/ui/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quillet::ui {
namespace {

void AppendLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendBig(std::string& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A whole 24-bit BMP of that size, every pixel white.
std::string Bmp(int width, int height) {
  const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(height);
  std::string out = "BM";
  AppendLittle(out, 54 + pixels, 4);
  AppendLittle(out, 0, 4);
  AppendLittle(out, 54, 4);
  AppendLittle(out, 40, 4);
  AppendLittle(out, static_cast<std::uint32_t>(width), 4);
  AppendLittle(out, static_cast<std::uint32_t>(height), 4);
  AppendLittle(out, 1, 2);   // planes
  AppendLittle(out, 24, 2);  // bits per pixel
  AppendLittle(out, 0, 4);   // no compression
  AppendLittle(out, pixels, 4);
  AppendLittle(out, 2835, 4);
  AppendLittle(out, 2835, 4);
  AppendLittle(out, 0, 4);
  AppendLittle(out, 0, 4);
  out.append(pixels, '\xFF');
  return out;
}

// Only a PNG's signature and IHDR chunk (the CRC is not checked): no pixel data at all.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  std::string out = "\x89PNG\r\n\x1a\n";
  AppendBig(out, 13);
  out += "IHDR";
  AppendBig(out, width);
  AppendBig(out, height);
  out += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  AppendBig(out, 0);                              // CRC
  return out;
}

TEST(Picture, TheHeaderGivesTheSizeAndTooManyPixelsAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t maxPixels;
    std::optional<std::pair<int, int>> header;   // width, height read from the header
    std::optional<std::pair<int, int>> decoded;  // what DecodePicture gives
  };
  const std::pair<int, int> small{3, 2};
  const std::pair<int, int> huge{20000, 20000};
  const Case kCases[] = {
      {"a small picture", Bmp(3, 2), kDefaultMaxPicturePixels, small, small},
      {"exactly the cap", Bmp(3, 2), 6, small, small},
      {"one pixel over the cap", Bmp(3, 2), 5, small, std::nullopt},
      {"a 20,000 x 20,000 PNG header", PngHeader(20000, 20000), kDefaultMaxPicturePixels, huge,
       std::nullopt},
      {"a header the loader itself finds too large", PngHeader(0x7FFFFF, 0x7FFFFF),
       kDefaultMaxPicturePixels, std::nullopt, std::nullopt},
      {"a header with no pixels after it", PngHeader(4, 4), kDefaultMaxPicturePixels,
       std::pair{4, 4}, std::nullopt},
      {"no picture", "plain text, not a picture", kDefaultMaxPicturePixels, std::nullopt,
       std::nullopt},
      {"nothing", "", kDefaultMaxPicturePixels, std::nullopt, std::nullopt},
      {"a cut signature", "\x89PNG", kDefaultMaxPicturePixels, std::nullopt, std::nullopt},
  };
  const auto size = [](const std::optional<Picture>& picture) {
    return picture ? std::optional(std::pair{picture->width, picture->height}) : std::nullopt;
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(size(ReadPictureHeader(c.bytes)), c.header) << c.what;
    EXPECT_EQ(size(DecodePicture(c.bytes, c.maxPixels)), c.decoded) << c.what;
  }
}

}  // namespace
}  // namespace quillet::ui
