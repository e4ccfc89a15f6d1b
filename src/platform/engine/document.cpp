/*
 * Loads and writes back a whole HTML document. ParseDocument splits the source into the prelude
 * nodes before the first tag and the HTML, HEAD and BODY elements, which the Document keeps as
 * separate pointers. Every other method works on those pointers: colours are BODY attributes, the
 * title is the first TITLE child of HEAD, and documentHTML writes the prelude and then the HTML
 * element.
 */
#include "platform/engine/document.h"

#include "platform/engine/entities.h"
#include "platform/engine/parser.h"
#include "platform/engine/serializer.h"

namespace quillet::engine {
namespace {

// An absent attribute and one with an empty value both read as "".
std::u16string AttributeOrEmpty(const Element& e, std::u16string_view name) {
  return e.getAttribute(name).value_or(std::u16string());
}

// An empty value removes the attribute rather than writing it empty, so setting "" and then
// reading gives "" either way.
void SetOrRemove(Element& e, std::u16string_view name, std::u16string_view value) {
  if (value.empty()) {
    e.removeAttribute(name);
  } else {
    e.setAttribute(name, value);
  }
}

// Only direct children of HEAD are searched, and the first TITLE wins.
ElementPtr FindTitle(const Element& head) {
  for (const NodePtr& c : head.childNodes()) {
    if (c->isElement() && c->asElement()->tagId() == TagId::TITLE) {
      return std::static_pointer_cast<Element>(c);
    }
  }
  return nullptr;
}

}  // namespace

// Parsing empty text here is what creates html_, head_ and body_; every other method dereferences
// them without a null check.
Document::Document() {
  setDocumentHTML(u"");
}

void Document::setDocumentHTML(std::u16string_view html) {
  // Recorded only to size the output buffer in documentHTML.
  sourceSize_ = html.size();
  ParsedDocument parsed = ParseDocument(html);
  prelude_ = std::move(parsed.prelude);
  html_ = std::move(parsed.html);
  head_ = std::move(parsed.head);
  body_ = std::move(parsed.body);
}

std::u16string Document::documentHTML() const {
  std::u16string out;
  // The written document is usually about the size of the loaded one; reserving that
  // spares the copies of a growing string.
  out.reserve(sourceSize_ + sourceSize_ / 8);
  for (const NodePtr& n : prelude_)
    AppendOuterHtml(*n, out);
  AppendOuterHtml(*html_, out);
  return out;
}

ElementCollection Document::all() const {
  std::vector<ElementPtr> items;
  for (const NodePtr& n : prelude_) {
    if (n->isElement()) items.push_back(std::static_pointer_cast<Element>(n));
  }
  // All() lists only descendants, not the element it is called on, so HTML is added by hand ahead
  // of them.
  items.push_back(html_);
  for (const ElementPtr& e : html_->All())
    items.push_back(e);
  return ElementCollection(std::move(items));
}

ElementCollection Document::anchors() const {
  std::vector<ElementPtr> items;
  for (const ElementPtr& e : html_->All()) {
    if (e->tagId() == TagId::A && e->hasAttribute(u"name")) items.push_back(e);
  }
  return ElementCollection(std::move(items));
}

std::u16string Document::fgColor() const {
  return AttributeOrEmpty(*body_, u"text");
}
void Document::setFgColor(std::u16string_view color) {
  SetOrRemove(*body_, u"text", color);
}
std::u16string Document::bgColor() const {
  return AttributeOrEmpty(*body_, u"bgcolor");
}
void Document::setBgColor(std::u16string_view color) {
  SetOrRemove(*body_, u"bgcolor", color);
}

std::u16string Document::title() const {
  const ElementPtr t = FindTitle(*head_);
  if (!t) return {};
  // TITLE keeps its source text; read it with references decoded and blanks collapsed.
  std::u16string raw;
  for (const NodePtr& c : t->childNodes()) {
    if (const Text* text = c->asText()) raw += text->data();
  }
  std::u16string out;
  // Traced: raw "  A&amp;\n B " skips the leading blanks because out is empty, decodes "&amp;" to
  // "&", turns "\n" into one space, drops the next blank as a repeat, and yields "A& B " before
  // the trailing blank is popped.
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == u'&') {
      if (auto ref = DecodeReference(raw, i, false)) {
        AppendCodePoint(out, ref->codePoint);
        i += ref->length;
        continue;
      }
    }
    if (IsAsciiSpace(raw[i])) {
      if (!out.empty() && out.back() != u' ') out.push_back(u' ');
    } else {
      out.push_back(raw[i]);
    }
    ++i;
  }
  if (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

void Document::setTitle(std::u16string_view title) {
  ElementPtr t = FindTitle(*head_);
  // A missing TITLE is created as HEAD's first child.
  if (!t) {
    t = CreateElement(TagId::TITLE);
    head_->insertChildAt(0, t);
  }
  // The stored text is escaped, which is why title() decodes references when reading it back.
  t->takeChildren();
  std::u16string escaped;
  AppendEscapedText(title, escaped);
  t->appendChild(std::make_shared<Text>(std::move(escaped), true));
}

void Document::EnsureEditableBody() {
  // Any child node counts as content, so a body holding only a text node is left alone.
  if (body_->hasChildNodes()) return;
  ElementPtr p = CreateElement(TagId::P);
  p->appendChild(CreateText(u"\u00A0"));
  body_->appendChild(std::move(p));
}

}  // namespace quillet::engine
