#include "html/element_access.h"

#include "html/filter_html.h"
#include "html/string_functions.h"
#include "platform/engine/collection.h"

namespace quillet::html {

std::size_t ChildCount(const engine::Element& element) {
  return element.Children().length();
}

std::u16string GetInnerHtml(const engine::Element& element) {
  std::u16string html = element.innerHTML();
  RemoveCrLf(html);
  return html;
}

std::u16string GetOuterHtml(const engine::Element& element) {
  std::u16string html = element.outerHTML();
  RemoveCrLf(html);
  return html;
}

bool SetInnerHtml(engine::Element& element, std::u16string& html) {
  PrepareHtmlForElement(html);
  return element.setInnerHTML(html) == engine::EditStatus::Ok;
}

bool SetOuterHtml(engine::Element& element, std::u16string& html,
                  std::vector<engine::NodePtr>* replacement) {
  PrepareHtmlForElement(html);
  engine::OuterHtmlResult result = element.setOuterHTML(html);
  if (!result.ok()) return false;
  if (replacement != nullptr) *replacement = std::move(result.nodes);
  return true;
}

bool UnwrapElement(engine::Element& element, std::vector<engine::NodePtr>* replacement) {
  std::u16string inner = GetInnerHtml(element);
  return SetOuterHtml(element, inner, replacement);
}

}  // namespace quillet::html
