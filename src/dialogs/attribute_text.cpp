#include "dialogs/attribute_text.h"

#include "platform/text/text.h"

namespace quillet::dialogs {

std::u16string AttributeText(std::u16string_view name, std::u16string_view value) {
  std::u16string written;
  written.reserve(name.size() + value.size() + 4);
  written += u' ';
  written += text::ToLower(name);
  written += u"=\"";
  for (const char16_t c : value) {
    switch (c) {
      case u'&':
        written += u"&amp;";
        break;
      case u'"':
        written += u"&quot;";
        break;
      case u'<':
        written += u"&lt;";
        break;
      case u'>':
        written += u"&gt;";
        break;
      default:
        written += c;
    }
  }
  written += u'"';
  return written;
}

}  // namespace quillet::dialogs
