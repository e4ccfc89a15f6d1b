#include "html/element_access.h"

#include "html/filter_html.h"
#include "html/string_functions.h"
#include "platform/engine/collection.h"
#include "platform/engine/parser.h"
#include "platform/engine/serializer.h"

namespace quillet::html {

std::size_t ChildCount(const engine::Element& element) {
  return element.Children().length();
}

std::u16string GetInnerHtml(const engine::Element& element) {
  // With room for the passes that add a little as they go (attributes moved out of styles,
  // "&nbsp;" in empty paragraphs) to do so in place.
  constexpr std::size_t kSpareDivisor = 64;
  std::u16string html;
  engine::AppendInnerHtml(element, html, kSpareDivisor);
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

std::u16string GetOpeningTag(const engine::Element& element) {
  std::u16string tag = u"<";
  tag += element.TagName();
  for (const auto& attribute : element.attributes()) {
    tag += u' ';
    engine::AppendAttribute(attribute, tag);
  }
  tag += u'>';
  return tag;
}

bool InnerHtmlIsEmpty(const engine::Element& element) {
  if (element.isMarkup() || element.isStrayEndTag()) return true;
  // Every element child writes at least its tag; text writes its characters, of which
  // only CR LF pairs are dropped.
  std::u16string texts;
  for (const auto& node : element.childNodes()) {
    if (const engine::Text* t = node->asText()) {
      texts += t->data();
    } else if (const engine::Element* e = node->asElement();
               e == nullptr || !e->isMarkup() || !e->markup().empty()) {
      return false;
    }
  }
  RemoveCrLf(texts);
  return texts.empty();
}

bool UnwrapInPlace(engine::Element& element) {
  engine::Element* parent = element.parentRaw();
  if (parent == nullptr) return false;
  // The siblings after the element are taken off the end and put back after its children,
  // so the cost is theirs plus the children's, as for one write of the parent's list.
  const std::size_t at = element.indexInParent();
  std::vector<engine::NodePtr> after;
  while (parent->childNodes().size() > at + 1)
    after.push_back(parent->removeChildAt(parent->childNodes().size() - 1));
  const engine::NodePtr keep = parent->removeChildAt(at);
  for (auto& child : element.takeChildren())
    parent->appendChild(std::move(child));
  for (auto it = after.rbegin(); it != after.rend(); ++it)
    parent->appendChild(std::move(*it));
  return true;
}

engine::NodePtr RetaggedElement(engine::Element& element, std::u16string_view openingTag) {
  engine::Element* parent = element.parentRaw();
  if (parent == nullptr) return nullptr;
  std::u16string html(openingTag);
  PrepareHtmlForElement(html);
  const engine::ElementPtr holder = engine::CreateElement(u"DIV");
  engine::ParseFragmentInto(*holder, html, parent);
  if (holder->childNodes().size() != 1 || !holder->firstChild()->isElement()) return nullptr;
  engine::NodePtr replacement = holder->removeChildAt(0);
  auto& tag = static_cast<engine::Element&>(*replacement);
  for (auto& child : element.takeChildren())
    tag.appendChild(std::move(child));
  tag.setEndTagOmitted(false);
  return replacement;
}

bool RetagInPlace(engine::Element& element, std::u16string_view openingTag) {
  engine::Element* parent = element.parentRaw();
  const engine::NodePtr replacement = RetaggedElement(element, openingTag);
  if (replacement == nullptr) return false;
  const std::size_t at = element.indexInParent();
  const engine::NodePtr keep = parent->removeChildAt(at);
  parent->insertChildAt(at, replacement);
  return true;
}

}  // namespace quillet::html
