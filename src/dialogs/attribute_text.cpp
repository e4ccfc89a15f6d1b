#include "dialogs/attribute_text.h"

#include "html/parse_html.h"

namespace quillet::dialogs {

std::u16string AttributeText(std::u16string_view name, std::u16string_view value) {
  const std::u16string formatted = html::FormatAttr(name, value);
  std::u16string safe;
  safe.reserve(formatted.size());
  for (const char16_t c : formatted) {
    if (c == u'<') {
      safe += u"&lt;";
    } else if (c == u'>') {
      safe += u"&gt;";
    } else {
      safe += c;
    }
  }
  return safe;
}

}  // namespace quillet::dialogs
