// modWDDX: the pictures, hyperlinks and font faces a page offers, read from the fields of a
// WDDX packet. The lists exist once per user-interface thread, shared by every control on
// it; indexes are 1-based as the packet's values are numbered.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::config {

struct PictureRecord {
  std::u16string title;
  std::u16string location;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct HyperlinkRecord {
  std::u16string title;
  std::u16string location;
};

struct WddxLists {
  // Entry i of each list is element i - 1; a list's size is its count.
  std::vector<PictureRecord> pictures;
  std::vector<HyperlinkRecord> hyperlinks;
  std::vector<std::u16string> fontFaces;

  void GrowPictures(std::size_t index);
  void GrowHyperlinks(std::size_t index);
  void GrowFonts(std::size_t index);
};

// The lists of the calling user-interface thread.
WddxLists& ThreadWddxLists();

// Empties the thread's lists and fills them from the packet's known fields (the name in
// single or double quotes). The i-th cell of a field goes to entry i: a null cell, or an
// empty element of the field's kind, is an empty value. Parsing stops quietly at the first
// missing terminator, keeping what was read before.
void ParseWddx(std::u16string_view packet);

// 1-based index of the first font face that contains text (ignoring case), or 0.
std::size_t FindFontIndex(std::u16string_view text);

// A packet number: read from its start as a number and rounded to a whole number, halves to
// the even neighbour; 0 when it does not begin with a number or does not fit.
std::int32_t WddxNumber(std::u16string_view value);

}  // namespace quillet::config
