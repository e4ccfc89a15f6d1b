/*
 * Converts between ui::ColorRef values, which keep red in the low byte and blue in the third, and
 * "#RRGGBB" texts, and resolves colour names through one delimited string. It also keeps a
 * per-thread buffer of the colour chooser's custom colours. ChooseColorDialog loads that buffer
 * from the settings before the chooser opens, and saves it back only when a colour was chosen.
 */
#include "tables/color_lib.h"

#include <vector>

#include "platform/registry/settings.h"
#include "platform/text/text.h"

namespace quillet::tables {

namespace {

constexpr std::u16string_view kSettingsApp = u"Quillet";
constexpr std::u16string_view kSettingsSection = u"Defaults";
constexpr std::u16string_view kSettingsKey = u"CustomColors";

// Each entry is written as NAME(#RRGGBB) followed by ')', and the leading ')' lets the first name
// be found the same way as the others.
constexpr std::u16string_view kColorNames =
    u")AQUA(#00FFFF)BLACK(#000000)BLUE(#0000FF)BROWN(#A52A2A)CYAN(#00FFFF)DARKBLUE(#00008B)"
    u"DARKCYAN(#008B8B)DARKGRAY(#A9A9A9)DARKGREEN(#006400)DARKMAGENTA(#8B008B)"
    u"DARKORANGE(#FF8C00)DARKRED(#8B0000)FUCHIA(#FF00FF)FUCHSIA(#FF00FF)GOLD(#FFD700)"
    u"GRAY(#808080)GREEN(#008000)IVORY(#FFFFF0)LIGHTBLUE(#ADD8E6)LIGHTCYAN(#E0FFFF)"
    u"LIGHTGREEN(#90EE90)LIGHTGREY(#D3D3D3)LIGHTPINK(#FFB6C1)LIGHTYELLOW(#FFFFE0)"
    u"LIME(#00FF00)MAGENTA(#FF00FF)MAROON(#800000)NAVY(#000080)OLIVE(#808000)"
    u"ORANGE(#FFA500)PINK(#FFC0CB)PURPLE(#800080)RED(#FF0000)SILVER(#C0C0C0)TAN(#D2B48C)"
    u"TEAL(#008080)WHITE(#FFFFFF)YELLOW(#FFFF00))";

constexpr std::size_t kColorTextLength = 7;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

std::u16string ColorToHtml(ui::ColorRef color) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text = u"#";
  // Red comes out first: a ColorRef whose only set byte is the low one, 0xFF, gives "#FF0000".
  for (const int shift : {0, 8, 16}) {
    const unsigned byte = (color >> shift) & 0xFFu;
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xFu];
  }
  return text;
}

ui::ColorRef HtmlToColor(std::u16string_view text) {
  if (text.starts_with(u'#')) text.remove_prefix(1);
  // Anything but six hex digits after an optional '#' gives 0, the same value as black.
  if (text.size() != 6) return 0;
  ui::ColorRef rgb = 0;
  for (const char16_t c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return 0;
    rgb = (rgb << 4) | static_cast<ui::ColorRef>(digit);
  }
  const ui::ColorRef red = (rgb >> 16) & 0xFFu;
  const ui::ColorRef green = (rgb >> 8) & 0xFFu;
  const ui::ColorRef blue = rgb & 0xFFu;
  // "#FF0000" reads as rgb 0xFF0000 and returns 0xFF, the inverse of ColorToHtml.
  return red | (green << 8) | (blue << 16);
}

std::u16string_view ColorNames() {
  return kColorNames;
}

std::u16string ColorNameToHex(std::u16string_view name) {
  std::u16string look;
  look.reserve(name.size() + 2);
  // Searching for ")name(" ignoring case matches whole names only, so ")blue(" does not hit
  // "LIGHTBLUE("; the seven characters after the match are the colour text, and unknown names come
  // back unchanged.
  look.append(1, u')').append(name).append(1, u'(');
  const std::size_t at = text::FindIgnoreCase(kColorNames, look);
  if (at == text::kNotFound) return std::u16string(name);
  return std::u16string(kColorNames.substr(at + look.size(), kColorTextLength));
}

CustomColorBuffer& CustomColors() {
  thread_local CustomColorBuffer colors{};
  return colors;
}

void InitCustomColors() {
  CustomColors().fill(0);
}

void LoadCustomColors() {
  const std::u16string saved = registry::GetSetting(kSettingsApp, kSettingsSection, kSettingsKey);
  if (!saved.starts_with(u'#')) return;
  std::vector<std::u16string_view> parts;
  std::u16string_view rest = std::u16string_view(saved).substr(1);
  for (;;) {
    const std::size_t hash = rest.find(u'#');
    parts.push_back(rest.substr(0, hash));
    if (hash == std::u16string_view::npos) break;
    rest.remove_prefix(hash + 1);
  }
  CustomColorBuffer& colors = CustomColors();
  // A saved value with more parts than the buffer holds is ignored entirely; fewer parts leave the
  // later entries as they were.
  if (parts.size() > colors.size()) return;
  for (std::size_t i = 0; i < parts.size(); ++i)
    colors[i] = HtmlToColor(parts[i]);
}

void SaveCustomColors() {
  std::u16string text;
  for (const ui::ColorRef color : CustomColors())
    text += ColorToHtml(color);
  // Each entry is written as "#RRGGBB", back to back, which is the form LoadCustomColors splits on
  // '#'.
  registry::SaveSetting(kSettingsApp, kSettingsSection, kSettingsKey, text);
}

std::optional<ui::ColorRef> ChooseColorDialog() {
  LoadCustomColors();
  ui::ColorRequest request;
  request.customColors = &CustomColors();
  const std::optional<ui::ColorRef> chosen = ui::ThreadHost().ChooseColor(request);
  if (chosen) SaveCustomColors();
  return chosen;
}

}  // namespace quillet::tables
