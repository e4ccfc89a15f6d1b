#include "html/office_thorough.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "html/element_access.h"
#include "html/office_markup.h"
#include "html/parse_html.h"
#include "html/string_functions.h"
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

// An attribute of an office namespace (v:shapes, o:spid, w:st): any prefix but xml and
// xmlns.
bool IsOfficeAttributeName(std::u16string_view name) {
  const std::size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos || colon == 0) return false;
  const std::u16string_view prefix = name.substr(0, colon);
  return !text::EqualsIgnoreCase(prefix, u"xml") && !text::EqualsIgnoreCase(prefix, u"xmlns");
}

void CleanAttributes(engine::Element& e) {
  auto& attributes = e.mutableAttributes();
  for (std::size_t n = attributes.size(); n-- > 0;) {
    engine::Attribute& a = attributes[n];
    bool drop = false;
    if (text::EqualsIgnoreCase(a.name, u"lang") || IsOfficeAttributeName(a.name)) {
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

// What becomes of each node, decided children first; nodes not listed stay.
struct Plan {
  std::unordered_map<const engine::Node*, Action> actions;
  std::unordered_set<const engine::Element*> empty;  // nothing left inside once planned

  Action For(const engine::Node* node) const {
    const auto it = actions.find(node);
    return it == actions.end() ? Action::Keep : it->second;
  }
};

Action MarkupAction(const std::vector<engine::NodePtr>& children, std::size_t i) {
  const engine::Element& e = *children[i]->asElement();
  switch (ClassifyConditional(e.markup())) {
    case Conditional::Hidden:
      return HoldsImage(e.markup()) && !FallbackFollows(children, i) ? Action::Images
                                                                     : Action::Drop;
    case Conditional::Start:
    case Conditional::End:
      return Action::Drop;
    case Conditional::None:
      break;
  }
  return Action::Keep;
}

// Plans the element's markup children and the element itself, once its other children
// are planned: whether anything is left inside it decides an empty SPAN or FONT.
void PlanElement(engine::Element& e, Plan& plan) {
  bool empty = true;
  const auto& children = e.childNodes();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const engine::Node* node = children[i].get();
    if (const engine::Text* t = node->asText()) {
      std::u16string data = t->data();
      RemoveCrLf(data);
      if (!data.empty()) empty = false;
      continue;
    }
    const engine::Element* element = node->asElement();
    if (element == nullptr) continue;
    const engine::Element& child = *element;
    Action action = Action::Keep;
    if (child.isMarkup()) {
      action = MarkupAction(children, i);
      if (action != Action::Keep) plan.actions[node] = action;
      if (action == Action::Images || (action == Action::Keep && !child.markup().empty())) {
        empty = false;
      }
      continue;
    }
    action = plan.For(node);
    if (action == Action::Unwrap ? !plan.empty.contains(&child) : action != Action::Drop) {
      empty = false;
    }
  }
  if (empty) plan.empty.insert(&e);

  Action own = Action::Keep;
  if (IsPrefixed(e)) {
    own = text::EqualsIgnoreCase(e.TagName(), u"v:imagedata") ? Action::ImageData : Action::Unwrap;
  } else if (IsWrapper(e)) {
    if (empty && !e.hasAttribute(u"id")) {
      own = Action::Drop;
    } else if (e.attributes().empty()) {
      own = Action::Unwrap;
    }
  }
  if (own != Action::Keep) plan.actions[&e] = own;
}

// Gives the element its planned children: each node that stays is moved once, straight
// into the element that keeps it, however many unwrapped elements it came through.
void Rebuild(engine::Element& e, const Plan& plan) {
  bool changes = false;
  for (const auto& node : e.childNodes()) {
    if (plan.For(node.get()) != Action::Keep) {
      changes = true;
      break;
    }
  }
  if (!changes) return;
  std::vector<engine::NodePtr> kept;
  struct Frame {
    std::vector<engine::NodePtr> nodes;
    std::size_t next;
  };
  std::vector<Frame> frames;
  frames.push_back({e.takeChildren(), 0});
  while (!frames.empty()) {
    if (frames.back().next == frames.back().nodes.size()) {
      frames.pop_back();
      continue;
    }
    engine::NodePtr node = std::move(frames.back().nodes[frames.back().next++]);
    const Action action = plan.For(node.get());
    engine::Element* element = node->asElement();
    // Only elements are planned: anything else stays.
    if (action == Action::Keep || element == nullptr) {
      kept.push_back(std::move(node));
      continue;
    }
    switch (action) {
      case Action::Keep:
      case Action::Drop:
        break;
      case Action::Images:
        for (auto& image : ImagesIn(element->markup()))
          kept.push_back(std::move(image));
        break;
      case Action::ImageData:
        kept.push_back(ImageFromImageData(*element));
        frames.push_back({element->takeChildren(), 0});
        break;
      case Action::Unwrap:
        frames.push_back({element->takeChildren(), 0});
        break;
    }
  }
  for (auto& node : kept)
    e.appendChild(std::move(node));
}

// The office declarations of a style sheet written into the document go too.
void CleanStyleSheet(engine::Element& style) {
  for (const auto& node : style.childNodes()) {
    if (engine::Text* t = node->asText()) RemoveOfficeDeclarationsFromSheet(t->mutableData());
  }
}

}  // namespace

void RemoveOfficeLeftovers(engine::Element& root, const PassProgress& progress) {
  // First every element is cleaned and planned, children before their parent; then the
  // tree is rebuilt from the top, so that a node inside several unwrapped elements moves
  // once and the pass stays linear however deep they nest.
  Plan plan;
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
    // An office element goes whatever it carries (a v:imagedata's title becomes an alt).
    if (!IsPrefixed(e)) CleanAttributes(e);
    if (e.tagId() == engine::TagId::STYLE) CleanStyleSheet(e);
    PlanElement(e, plan);
  }
  plan.actions.erase(&root);

  std::vector<engine::Element*> pending{&root};
  while (!pending.empty()) {
    engine::Element& e = *pending.back();
    pending.pop_back();
    Rebuild(e, plan);
    for (const auto& node : e.childNodes()) {
      engine::Element* child = node->asElement();
      if (child != nullptr && !child->isMarkup()) pending.push_back(child);
    }
  }
}

}  // namespace quillet::html
