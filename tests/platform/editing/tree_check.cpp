#include "tree_check.h"

#include "platform/text/text.h"

namespace quillet::editing {
namespace {

bool Blank(std::u16string_view s) {
  for (char16_t c : s)
    if (c != u' ' && c != u'\r' && c != u'\n' && c != u'\t') return false;
  return true;
}

// Neighbouring text nodes read back as one: they are dumped together.
void Dump(const Node& n, std::u16string& out) {
  const Element& e = *n.asElement();
  out += u"<";
  out += e.TagName();
  for (const auto& a : e.attributes())
    out += u" " + a.name + u"=" + a.value;
  out += u">";
  std::u16string text;
  const auto flush = [&] {
    if (!Blank(text)) out += u"\"" + text + u"\"";
    text.clear();
  };
  for (const NodePtr& c : e.childNodes()) {
    if (const Text* t = c->asText()) {
      text += t->data();
    } else {
      flush();
      Dump(*c, out);
    }
  }
  flush();
  out += u"</>";
}

const Element* VoidWithContent(const Element& e) {
  if (e.isVoid() && e.hasChildNodes()) return &e;
  for (const NodePtr& c : e.childNodes()) {
    if (const Element* ce = c->asElement()) {
      if (const Element* found = VoidWithContent(*ce)) return found;
    }
  }
  return nullptr;
}

}  // namespace

std::u16string BodyTree(const EditingComponent& editor) {
  std::u16string out;
  Dump(*editor.DOM().body(), out);
  return out;
}

std::string BrokenTree(const EditingComponent& editor) {
  if (const Element* e = VoidWithContent(*editor.DOM().body()))
    return "void element " + text::ToUtf8(e->TagName()) + " has content";
  EditingComponent reloaded([](std::function<void()>) {});
  reloaded.DocumentHTML(editor.DocumentHTML());
  if (BodyTree(reloaded) != BodyTree(editor)) {
    return "reload changes the tree:\n  " + text::ToUtf8(BodyTree(editor)) + "\n  " +
           text::ToUtf8(BodyTree(reloaded));
  }
  return {};
}

}  // namespace quillet::editing
