#include "dialogs/attribute_text.h"

#include "html/xml_text.h"
#include "platform/text/text.h"

namespace quillet::dialogs {

std::u16string AttributeText(std::u16string_view name, std::u16string_view value) {
  std::u16string written;
  written.reserve(name.size() + value.size() + 4);
  written += u' ';
  written += text::ToLower(name);
  written += u"=\"";
  // "&", '"', "<" and ">" as references: the value is written once and never read as markup.
  html::AppendXmlEscaped(written, value, true);
  written += u'"';
  return written;
}

}  // namespace quillet::dialogs
