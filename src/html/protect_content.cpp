#include "html/protect_content.h"

#include "html/filter_html.h"
#include "html/parse_html.h"
#include "html/string_functions.h"
#include "platform/engine/node.h"

namespace quillet::html {
namespace {

// Wraps html[first..last] and returns the position just after the closer.
std::size_t Wrap(std::u16string& html, std::size_t first, std::size_t last) {
  html.insert(last + 1, kProtectCloser);
  html.insert(first, kProtectOpener);
  return last + 1 + kProtectOpener.size() + kProtectCloser.size();
}

}  // namespace

void ProtectSpecialContent(std::u16string& html) {
  UnprotectSpecialContent(html);

  for (std::size_t start = 0;;) {
    const std::size_t p = FindTag(start, html, u"EMBED");
    if (p == kNotFound) break;
    const std::size_t e = FindMarkupEnd(p, html);
    if (e == kNotFound) break;
    start = Wrap(html, p, e);
  }

  for (std::u16string_view tag : {std::u16string_view(u"SCRIPT"), std::u16string_view(u"APPLET")}) {
    for (std::size_t start = 0;;) {
      const std::size_t p = FindTag(start, html, tag);
      if (p == kNotFound) break;
      const std::size_t c = FindMatchingEndTag(p + 1 + tag.size(), html, tag);
      if (c == kNotFound) break;
      const std::size_t e = FindMarkupEnd(c, html);
      if (e == kNotFound) break;
      start = Wrap(html, p, e);
    }
  }
}

void UnprotectSpecialContent(std::u16string& html) {
  RemoveSpans(html, u"<DIV id=\"Safe Tag\">", u"<COMMENT>", false, Compare::Text);
  RemoveSpans(html, kProtectCloser, u"", false, Compare::Text);
}

bool IsProtectedContent(const engine::Element& element) {
  const engine::Element* wrapper = element.parentRaw();
  return element.tagId() == engine::TagId::COMMENT && wrapper != nullptr &&
         wrapper->tagId() == engine::TagId::DIV && wrapper->getAttribute(u"id") == u"Safe Tag";
}

void StripEditorMarkers(std::u16string& html) {
  RemoveAttribute(html, u"DESIGNTIMESP");
  RemoveAttribute(html, u"DESIGNTIMEURL");
  RemoveSpans(html, u"TRIEDITCOMMENT-", u"TRIEDITPRECOMMENT-", false, Compare::Binary);
  UnprotectSpecialContent(html);
}

}  // namespace quillet::html
