#include "html/office_thorough.h"

#include <vector>

#include "html/element_access.h"
#include "html/office_markup.h"
#include "html/parse_html.h"
#include "platform/engine/parser.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

void Tick(const PassProgress& progress) {
  if (progress) progress();
}

bool IsOfficeClassName(std::u16string_view name) {
  return name.size() >= 3 && text::EqualsIgnoreCase(name.substr(0, 3), u"mso");
}

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

bool IsBlankValue(std::u16string_view value) {
  for (char16_t c : value) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

// The class names that are not the office program's own.
std::u16string WithoutOfficeClasses(std::u16string_view classes, bool& changed) {
  std::u16string kept;
  std::size_t i = 0;
  while (i < classes.size()) {
    while (i < classes.size() && IsBlank(classes[i]))
      ++i;
    std::size_t e = i;
    while (e < classes.size() && !IsBlank(classes[e]))
      ++e;
    const std::u16string_view name = classes.substr(i, e - i);
    i = e;
    if (name.empty()) continue;
    if (IsOfficeClassName(name)) {
      changed = true;
      continue;
    }
    if (!kept.empty()) kept += u' ';
    kept += name;
  }
  return kept;
}

void CleanAttributes(engine::Element& e) {
  auto& attributes = e.mutableAttributes();
  for (std::size_t n = attributes.size(); n-- > 0;) {
    engine::Attribute& a = attributes[n];
    bool drop = false;
    if (text::EqualsIgnoreCase(a.name, u"lang")) {
      drop = true;
    } else if (text::EqualsIgnoreCase(a.name, u"style")) {
      RemoveStyleDeclarations(a.value, IsOfficeStyleProperty);
      drop = IsBlankValue(a.value);
    } else if (text::EqualsIgnoreCase(a.name, u"class")) {
      bool changed = false;
      std::u16string kept = WithoutOfficeClasses(a.value, changed);
      if (changed) a.value = std::move(kept);
      drop = IsBlankValue(a.value);
    }
    if (drop) attributes.erase(attributes.begin() + static_cast<std::ptrdiff_t>(n));
  }
}

bool IsPrefixed(const engine::Element& e) {
  return !e.isMarkup() && !e.isStrayEndTag() && e.TagName().find(u':') != std::u16string_view::npos;
}

bool IsWrapper(const engine::Element& e) {
  return e.tagId() == engine::TagId::SPAN || e.tagId() == engine::TagId::FONT;
}

// A picture written as VML: an IMG with its address and title.
engine::ElementPtr ImageFromImageData(const engine::Element& imagedata) {
  engine::ElementPtr img = engine::CreateElement(engine::TagId::IMG);
  if (auto src = imagedata.getAttribute(u"src")) img->setAttribute(u"src", *src);
  if (auto title = imagedata.getAttribute(u"o:title")) img->setAttribute(u"alt", *title);
  return img;
}

// The pictures a hidden conditional block holds (IMG tags, or v:imagedata), as elements.
std::vector<engine::NodePtr> ImagesIn(std::u16string_view markup) {
  std::vector<engine::NodePtr> images;
  for (std::u16string_view name :
       {std::u16string_view(u"IMG"), std::u16string_view(u"v:imagedata")}) {
    for (std::size_t p = FindTag(0, markup, name); p != kNotFound;
         p = FindTag(p + 1, markup, name)) {
      const std::size_t end = FindMarkupEnd(p, markup);
      if (end == kNotFound) break;
      const engine::ElementPtr holder = engine::CreateElement(engine::TagId::DIV);
      engine::ParseFragmentInto(*holder, markup.substr(p, end + 1 - p));
      if (holder->childNodes().size() != 1) continue;
      const engine::Element* tag = holder->firstChild()->asElement();
      if (tag == nullptr) continue;
      if (tag->tagId() == engine::TagId::IMG) {
        images.push_back(holder->removeChildAt(0));
      } else if (text::EqualsIgnoreCase(tag->TagName(), u"v:imagedata")) {
        images.push_back(ImageFromImageData(*tag));
      }
    }
    if (!images.empty()) break;
  }
  return images;
}

bool HoldsImage(std::u16string_view markup) {
  return text::FindIgnoreCase(markup, u"<IMG") != kNotFound ||
         text::FindIgnoreCase(markup, u"<v:imagedata") != kNotFound;
}

// Whether a "<![if !vml]>" block (the picture for browsers without VML) follows child i.
bool FallbackFollows(const std::vector<engine::NodePtr>& children, std::size_t i) {
  for (std::size_t j = i + 1; j < children.size(); ++j) {
    if (const engine::Text* t = children[j]->asText()) {
      if (t->data().find_first_not_of(u" \t\r\n\f\u00A0") == std::u16string::npos) continue;
      return false;
    }
    const engine::Element* e = children[j]->asElement();
    return e != nullptr && e->isMarkup() &&
           ClassifyConditional(e->markup()) == Conditional::Start &&
           text::FindIgnoreCase(e->markup(), u"!vml") != kNotFound;
  }
  return false;
}

enum class Action { Keep, Drop, Unwrap, Images, ImageData };

Action ActionFor(const std::vector<engine::NodePtr>& children, std::size_t i) {
  const engine::Element* e = children[i]->asElement();
  if (e == nullptr) return Action::Keep;
  if (e->isMarkup()) {
    switch (ClassifyConditional(e->markup())) {
      case Conditional::Hidden:
        return HoldsImage(e->markup()) && !FallbackFollows(children, i) ? Action::Images
                                                                        : Action::Drop;
      case Conditional::Start:
      case Conditional::End:
        return Action::Drop;
      case Conditional::None:
        return Action::Keep;
    }
  }
  if (IsPrefixed(*e)) {
    return text::EqualsIgnoreCase(e->TagName(), u"v:imagedata") ? Action::ImageData
                                                                : Action::Unwrap;
  }
  if (IsWrapper(*e)) {
    if (InnerHtmlIsEmpty(*e) && !e->hasAttribute(u"id")) return Action::Drop;
    if (e->attributes().empty()) return Action::Unwrap;
  }
  return Action::Keep;
}

// Rebuilds the element's child list once, when any child is to go or be replaced.
void CleanChildren(engine::Element& e) {
  const auto& current = e.childNodes();
  std::vector<Action> actions;
  actions.reserve(current.size());
  bool any = false;
  for (std::size_t i = 0; i < current.size(); ++i) {
    actions.push_back(ActionFor(current, i));
    any = any || actions.back() != Action::Keep;
  }
  if (!any) return;
  std::vector<engine::NodePtr> children = e.takeChildren();
  for (std::size_t i = 0; i < children.size(); ++i) {
    engine::NodePtr& node = children[i];
    switch (actions[i]) {
      case Action::Keep:
        e.appendChild(std::move(node));
        break;
      case Action::Drop:
        break;
      case Action::Unwrap:
        for (auto& child : node->asElement()->takeChildren())
          e.appendChild(std::move(child));
        break;
      case Action::Images:
        for (auto& image : ImagesIn(node->asElement()->markup()))
          e.appendChild(std::move(image));
        break;
      case Action::ImageData: {
        e.appendChild(ImageFromImageData(*node->asElement()));
        for (auto& child : node->asElement()->takeChildren())
          e.appendChild(std::move(child));
        break;
      }
    }
  }
}

// The office declarations of a style sheet written into the document go too.
void CleanStyleSheet(engine::Element& style) {
  for (const auto& node : style.childNodes()) {
    if (engine::Text* t = node->asText()) RemoveOfficeDeclarationsFromSheet(t->mutableData());
  }
}

}  // namespace

void RemoveOfficeLeftovers(engine::Element& root, const PassProgress& progress) {
  // Children before their parent: what an unwrapped element hands its parent is clean
  // already, and each child list is rebuilt once.
  struct Frame {
    engine::Element* element;
    std::size_t depth;
    bool expanded;
  };
  std::vector<Frame> stack{{&root, 0, false}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (!top.expanded) {
      top.expanded = true;
      if (top.depth < kMaxPassDepth) {
        const std::size_t depth = top.depth;
        const auto& children = top.element->childNodes();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
          engine::Element* child = (*it)->asElement();
          if (child != nullptr && !child->isMarkup()) stack.push_back({child, depth + 1, false});
        }
      }
      continue;
    }
    engine::Element& e = *top.element;
    stack.pop_back();
    Tick(progress);
    CleanAttributes(e);
    if (e.tagId() == engine::TagId::STYLE) CleanStyleSheet(e);
    CleanChildren(e);
  }
}

}  // namespace quillet::html
