/*
 * Parses a WDDX packet into the thread's lists of pictures, hyperlinks and font faces. ParseWddx
 * empties the lists, then scans for each field whose name is in kFields. Inside that field, each
 * string or number cell, null or empty element fills the next row, counted from 1, of the list the
 * field feeds. Store grows that list to the row, so fields may come in any order and length.
 * FindFontIndex later searches the parsed faces.
 */
#include "config/wddx.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/text/number.h"
#include "platform/text/text.h"

namespace quillet::config {
namespace {

enum class Field {
  PictureTitle,
  PictureLocation,
  PictureWidth,
  PictureHeight,
  LinkTitle,
  LinkLocation,
  FontFace
};

struct FieldName {
  std::u16string_view name;
  Field field;
  bool isNumber;
};

// Names are matched exactly, case included; a name not listed makes ParseWddx skip the whole
// field.
constexpr FieldName kFields[] = {
    {u"IMAGE_TITLE", Field::PictureTitle, false},
    {u"IMAGE_LOCATION", Field::PictureLocation, false},
    {u"IMAGE_WIDTH", Field::PictureWidth, true},
    {u"IMAGE_HEIGHT", Field::PictureHeight, true},
    {u"HYPERLINK_TITLE", Field::LinkTitle, false},
    {u"HYPERLINK_LOCATION", Field::LinkLocation, false},
    {u"FONT_FACE", Field::FontFace, false},
};

const FieldName* LookUpField(std::u16string_view name) {
  for (const auto& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Row i counts from 1. The list is grown to i first so that index i - 1 exists, and number fields
// go through WddxNumber.
void Store(WddxLists& lists, Field field, std::size_t i, std::u16string value) {
  switch (field) {
    case Field::PictureTitle:
      lists.GrowPictures(i);
      lists.pictures[i - 1].title = std::move(value);
      break;
    case Field::PictureLocation:
      lists.GrowPictures(i);
      lists.pictures[i - 1].location = std::move(value);
      break;
    case Field::PictureWidth:
      lists.GrowPictures(i);
      lists.pictures[i - 1].width = WddxNumber(value);
      break;
    case Field::PictureHeight:
      lists.GrowPictures(i);
      lists.pictures[i - 1].height = WddxNumber(value);
      break;
    case Field::LinkTitle:
      lists.GrowHyperlinks(i);
      lists.hyperlinks[i - 1].title = std::move(value);
      break;
    case Field::LinkLocation:
      lists.GrowHyperlinks(i);
      lists.hyperlinks[i - 1].location = std::move(value);
      break;
    case Field::FontFace:
      lists.GrowFonts(i);
      lists.fontFaces[i - 1] = std::move(value);
      break;
  }
}

// Only grows: a smaller index leaves the list and its filled rows as they are.
template <typename T>
void GrowTo(std::vector<T>& list, std::size_t index) {
  if (list.size() < index) list.resize(index);
}

// The cells of a field: the first of several markers at or after a position. Each
// marker's next place is remembered, so a scan through the packet stays linear.
class Cells {
 public:
  static constexpr std::size_t kMarkers = 5;
  Cells(std::u16string_view packet, std::array<std::u16string_view, kMarkers> markers)
      : packet_(packet), markers_(markers) {}

  struct Found {
    std::size_t at;    // npos when there is no marker left
    std::size_t kind;  // index of the marker
  };
  // A marker's cached place is searched again only when it was never searched or lies behind from.
  // A marker once found nowhere stays npos, the largest size_t, so it never wins, and at is npos
  // only when no marker remains.
  Found Next(std::size_t from) {
    Found first{std::u16string_view::npos, 0};
    for (std::size_t k = 0; k < markers_.size(); ++k) {
      if (!searched_[k] || (next_[k] != std::u16string_view::npos && next_[k] < from)) {
        next_[k] = packet_.find(markers_[k], from);
        searched_[k] = true;
      }
      if (next_[k] < first.at) first = {next_[k], k};
    }
    return first;
  }
  std::size_t Length(std::size_t kind) const { return markers_[kind].size(); }

 private:
  std::u16string_view packet_;
  std::array<std::u16string_view, kMarkers> markers_;
  std::array<std::size_t, kMarkers> next_{};
  std::array<bool, kMarkers> searched_{};
};

}  // namespace

void WddxLists::GrowPictures(std::size_t index) {
  GrowTo(pictures, index);
}
void WddxLists::GrowHyperlinks(std::size_t index) {
  GrowTo(hyperlinks, index);
}
void WddxLists::GrowFonts(std::size_t index) {
  GrowTo(fontFaces, index);
}

WddxLists& ThreadWddxLists() {
  thread_local WddxLists lists;
  return lists;
}

void ParseWddx(std::u16string_view packet) {
  constexpr std::u16string_view kFieldStart = u"<field name=";
  constexpr std::u16string_view kFieldEnd = u"</field>";
  WddxLists& lists = ThreadWddxLists();
  lists = WddxLists{};

  std::size_t pos = 0;
  for (;;) {
    const std::size_t start = packet.find(kFieldStart, pos);
    if (start == std::u16string_view::npos) return;
    // The name stands in single or double quotes.
    const std::size_t quote = start + kFieldStart.size();
    if (quote >= packet.size()) return;
    pos = quote;
    // Without a quote, the scan goes on from just after the prefix to look for the next field.
    if (packet[quote] != u'\'' && packet[quote] != u'"') continue;
    const std::size_t nameStart = quote + 1;
    const char16_t nameEndMarker[] = {packet[quote], u'>'};
    const std::size_t nameEnd = packet.find(std::u16string_view(nameEndMarker, 2), nameStart);
    if (nameEnd == std::u16string_view::npos) return;
    pos = nameEnd;
    const FieldName* field = LookUpField(packet.substr(nameStart, nameEnd - nameStart));
    // An unknown name is skipped; the search for the next field starts at the end of this name.
    if (field == nullptr) continue;
    const std::size_t end = packet.find(kFieldEnd, pos);
    if (end == std::u16string_view::npos) return;

    // Each value is a cell of its own: a null (or an empty element of the field's kind)
    // is an empty value in its row.
    const bool number = field->isNumber;
    const std::u16string_view open = number ? u"<number>" : u"<string>";
    const std::u16string_view close = number ? u"</number>" : u"</string>";
    // Marker 0 opens a value; markers 1 to 4 are the null and empty-element forms, with and
    // without a space before the slash.
    Cells cells(packet, {open, u"<null/>", u"<null />", number ? u"<number/>" : u"<string/>",
                         number ? u"<number />" : u"<string />"});
    // For <number>40</number><null/> in IMAGE_WIDTH, row 1 gets width 40 and row 2 an empty value.
    for (std::size_t i = 1;; ++i) {
      const auto [cell, kind] = cells.Next(pos);
      // A cell beyond this field's closing tag belongs to a later field, so the rows end here.
      if (cell == std::u16string_view::npos || cell > end) break;
      if (kind != 0) {
        pos = cell + cells.Length(kind);
        Store(lists, field->field, i, std::u16string());
        continue;
      }
      const std::size_t valueStart = cell + open.size();
      const std::size_t valueClose = packet.find(close, valueStart);
      if (valueClose == std::u16string_view::npos) return;
      // The next cell is searched from the closing tag, so text inside the value is never taken
      // for a marker.
      pos = valueClose;
      Store(lists, field->field, i,
            std::u16string(packet.substr(valueStart, valueClose - valueStart)));
    }
  }
}

// Returns the 1-based position of the first face for which FindIgnoreCase finds a match, or 0 when
// none does or nothing was parsed.
std::size_t FindFontIndex(std::u16string_view text) {
  const auto& faces = ThreadWddxLists().fontFaces;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (text::FindIgnoreCase(faces[i], text) != text::kNotFound) return i + 1;
  }
  return 0;
}

// Takes the leading number and rounds it to the nearest integer (2.5 gives 2, 3.5 gives 4); no
// number, or one outside the int32 range, gives 0.
std::int32_t WddxNumber(std::u16string_view value) {
  const std::optional<double> number = text::LeadingNumber(value);
  if (!number) return 0;
  const double rounded = std::nearbyint(*number);  // the default mode rounds halves to even
  // Written negated so that a NaN, which fails both comparisons, also gives 0.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max())) {
    return 0;
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace quillet::config
