#include "platform/engine/serializer.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace quillet::engine {
namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

bool KeepsWhiteSpace(const Element& e) {
  return HasFlag(e.tagId(), kPreformatted) || HasFlag(e.tagId(), kRawText);
}

// True when the element or one of its ancestors keeps white space as written.
bool InsidePreformatted(const Element* e) {
  for (; e != nullptr; e = e->parentRaw()) {
    if (KeepsWhiteSpace(*e)) return true;
  }
  return false;
}

bool IsUnquotedSafe(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'.' || c == u'_' || c == u'#';
}

// Stands in for the output string to measure what would be written, so that the string
// can be given its whole size at once: growing by doubling would hold a long body twice
// over while it moves, and leave up to half of it unused afterwards.
struct Measure {
  std::size_t size = 0;
  void push_back(char16_t) { ++size; }
  void append(std::u16string_view text) { size += text.size(); }
};

// Stands in for the output string to hand the text on in pieces of a few thousand
// characters, so that it is never held whole.
class Pieces {
 public:
  explicit Pieces(const std::function<void(std::u16string_view)>& write) : write_(write) {
    buffer_.reserve(kSize);
  }
  void push_back(char16_t c) {
    if (buffer_.size() == kSize) Flush();
    buffer_.push_back(c);
  }
  void append(std::u16string_view text) {
    if (buffer_.size() + text.size() > kSize) {
      Flush();
      if (text.size() >= kSize) {
        write_(text);
        return;
      }
    }
    buffer_.append(text);
  }
  void Flush() {
    if (!buffer_.empty()) write_(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kSize = 4096;
  const std::function<void(std::u16string_view)>& write_;
  std::u16string buffer_;
};

template <class Out>
void WriteAttribute(const Attribute& a, Out& out);
template <class Out>
void WriteEscapedText(std::u16string_view text, Out& out);

template <class Out>
void AppendStartTag(const Element& e, Out& out) {
  out.push_back(u'<');
  out.append(e.TagName());
  for (const Attribute& a : e.attributes()) {
    out.push_back(u' ');
    WriteAttribute(a, out);
  }
  out.push_back(u'>');
}

template <class Out>
void WriteEndTag(const Element& e, Out& out) {
  out.append(u"</");
  out.append(e.TagName());
  out.push_back(u'>');
}

template <class Out>
void AppendEndTag(const Element& e, Out& out) {
  if (!WritesEndTag(e)) return;
  out.append(u"</");
  out.append(e.TagName());
  out.push_back(u'>');
}

// Whether next, read right after e's content, ends e by itself (as its start tag does
// when e's end tag is left out).
bool EndsImplicitly(const Element& e, const Element& next) {
  if (next.isMarkup() || next.isStrayEndTag()) return false;
  const TagId n = next.tagId();
  const auto any = [n](std::initializer_list<TagId> tags) {
    return std::find(tags.begin(), tags.end(), n) != tags.end();
  };
  switch (e.tagId()) {
    case TagId::P:
      return HasFlag(n, kClosesP);
    case TagId::LI:
      return n == TagId::LI;
    case TagId::DT:
    case TagId::DD:
      return any({TagId::DT, TagId::DD});
    case TagId::TD:
    case TagId::TH:
      return any({TagId::TD, TagId::TH, TagId::TR, TagId::THEAD, TagId::TBODY, TagId::TFOOT});
    case TagId::TR:
      return any({TagId::TR, TagId::THEAD, TagId::TBODY, TagId::TFOOT});
    case TagId::THEAD:
    case TagId::TBODY:
    case TagId::TFOOT:
      return any({TagId::THEAD, TagId::TBODY, TagId::TFOOT});
    case TagId::OPTION:
      return any({TagId::OPTION, TagId::OPTGROUP});
    case TagId::OPTGROUP:
      return n == TagId::OPTGROUP;
    default:
      // Nothing else ends by what follows it: such an element was closed by its
      // parent's end, so whatever an edit put after it needs its end tag.
      return false;
  }
}

// Whether an element whose end tag was left out in the source would, written that way
// again, take in its next sibling on reload (text typed after a P read as "<P>b<HR>").
bool ReadsOnIntoNext(const Element& e) {
  if (!e.endTagOmitted() || e.isVoid() || e.isMarkup() || e.isStrayEndTag()) return false;
  const Element* parent = e.parentRaw();
  if (parent == nullptr) return false;
  const auto& siblings = parent->childNodes();
  for (std::size_t i = e.indexInParent() + 1; i < siblings.size(); ++i) {
    if (const Text* t = siblings[i]->asText()) {
      if (t->data().empty()) continue;
      return true;
    }
    return !EndsImplicitly(e, static_cast<const Element&>(*siblings[i]));
  }
  return false;
}

// A childless element written whole: markup verbatim, a stray end tag as that end tag.
template <class Out>
bool AppendLeaf(const Element& e, Out& out) {
  if (e.isMarkup()) {
    out.append(e.markup());
    return true;
  }
  if (e.isStrayEndTag()) {
    out.push_back(u'<');
    out.append(e.TagName());
    out.push_back(u'>');
    return true;
  }
  return false;
}

template <class Out>
void AppendText(const Text& t, Out& out) {
  if (t.raw()) {
    out.append(t.data());
  } else {
    WriteEscapedText(t.data(), out);
  }
}

// Writes the children of root; `preformatted` tells whether root keeps white space.
template <class Out>
void AppendChildren(const Element& root, bool preformatted, Out& out) {
  struct Frame {
    const Element* element;
    std::size_t next;
    bool preformatted;
  };
  std::vector<Frame> stack{{&root, 0, preformatted}};
  // True while the output ends with the content of a PRE or LISTING written without its end
  // tag: a line break written before a block now would read back as part of that content.
  bool endsInOpenPre = false;
  const auto closeElement = [&](const Element& e) {
    if (WritesEndTag(e) || ReadsOnIntoNext(e)) {
      WriteEndTag(e, out);
      endsInOpenPre = false;
    } else if (HasFlag(e.tagId(), kPreformatted)) {
      endsInOpenPre = true;
    }
  };
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& children = top.element->childNodes();
    if (top.next >= children.size()) {
      const Element* done = top.element;
      stack.pop_back();
      if (!stack.empty()) closeElement(*done);
      continue;
    }
    const Node& node = *children[top.next++];
    if (const Text* t = node.asText()) {
      AppendText(*t, out);
      if (!t->data().empty()) endsInOpenPre = false;
      continue;
    }
    const auto& e = static_cast<const Element&>(node);
    if (AppendLeaf(e, out)) {
      endsInOpenPre = false;
      continue;
    }
    if (!top.preformatted && !endsInOpenPre &&
        (e.isBlock() || top.element->tagId() == TagId::HEAD)) {
      out.append(kCrLf);
    }
    AppendStartTag(e, out);
    endsInOpenPre = false;
    if (e.hasChildNodes()) {
      const bool childPre = top.preformatted || KeepsWhiteSpace(e);
      stack.push_back({&e, 0, childPre});  // invalidates `top`
    } else {
      closeElement(e);
    }
  }
}

bool EndsWithCrLf(const std::u16string& out, std::size_t from) {
  return out.size() >= from + 2 && out[out.size() - 2] == u'\r' && out.back() == u'\n';
}

// Raw text counts in TEXTAREA, XMP and PLAINTEXT, and when the element read is the raw
// text element itself (a SCRIPT's own innerText is its source).
bool TextCountsForInnerText(const Text& t, const Node& root) {
  if (!t.raw()) return true;
  const Element* p = t.parentRaw();
  if (p == nullptr || p == &root) return true;
  const TagId id = p->tagId();
  return id == TagId::TEXTAREA || id == TagId::XMP || id == TagId::PLAINTEXT;
}

template <class Out>
void WriteAttribute(const Attribute& a, Out& out) {
  out.append(a.name);
  if (!a.hasValue) return;
  out.push_back(u'=');
  bool bare = !a.value.empty();
  for (char16_t c : a.value) {
    if (!IsUnquotedSafe(c)) {
      bare = false;
      break;
    }
  }
  if (bare) {
    out.append(a.value);
    return;
  }
  out.push_back(u'"');
  for (char16_t c : a.value) {
    switch (c) {
      case u'&':
        out.append(u"&amp;");
        break;
      case u'"':
        out.append(u"&quot;");
        break;
      // Written raw, "<" and ">" are legal in a quoted value, but a text pass that looks
      // for tags or for a tag's end would take them for markup.
      case u'<':
        out.append(u"&lt;");
        break;
      case u'>':
        out.append(u"&gt;");
        break;
      case u'\u00A0':
        out.append(u"&nbsp;");
        break;
      // Breaks and tabs that came in as references go out as references: written raw they
      // would read back as spaces.
      case u'\n':
        out.append(u"&#10;");
        break;
      case u'\r':
        out.append(u"&#13;");
        break;
      case u'\t':
        out.append(u"&#9;");
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back(u'"');
}

template <class Out>
void WriteEscapedText(std::u16string_view text, Out& out) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::u16string_view replacement;
    switch (text[i]) {
      case u'&':
        replacement = u"&amp;";
        break;
      case u'<':
        replacement = u"&lt;";
        break;
      case u'>':
        replacement = u"&gt;";
        break;
      case u'\u00A0':
        replacement = u"&nbsp;";
        break;
      default:
        continue;
    }
    out.append(text.substr(run, i - run));
    out.append(replacement);
    run = i + 1;
  }
  out.append(text.substr(run));
}

}  // namespace

void AppendAttribute(const Attribute& a, std::u16string& out) {
  WriteAttribute(a, out);
}

void AppendEscapedText(std::u16string_view text, std::u16string& out) {
  WriteEscapedText(text, out);
}

std::size_t InnerHtmlSize(const Element& element) {
  if (element.isMarkup() || element.isStrayEndTag()) return 0;
  Measure measure;
  AppendChildren(element, InsidePreformatted(&element), measure);
  return measure.size;
}

void WriteInnerHtml(const Element& element, const std::function<void(std::u16string_view)>& write) {
  if (element.isMarkup() || element.isStrayEndTag()) return;
  Pieces pieces(write);
  AppendChildren(element, InsidePreformatted(&element), pieces);
  pieces.Flush();
}

void AppendInnerHtml(const Element& element, std::u16string& out, std::size_t spareDivisor) {
  if (element.isMarkup() || element.isStrayEndTag()) return;
  const std::size_t size = InnerHtmlSize(element);
  out.reserve(out.size() + size + (spareDivisor == 0 ? 0 : size / spareDivisor));
  AppendChildren(element, InsidePreformatted(&element), out);
}

void AppendOuterHtml(const Node& node, std::u16string& out) {
  if (const Text* t = node.asText()) {
    AppendText(*t, out);
    return;
  }
  const auto& e = static_cast<const Element&>(node);
  if (AppendLeaf(e, out)) return;
  AppendStartTag(e, out);
  AppendChildren(e, InsidePreformatted(&e), out);
  AppendEndTag(e, out);
}

void AppendInnerText(const Node& root, std::u16string& out) {
  const std::size_t start = out.size();
  bool needBreak = false;
  auto breakLine = [&] {
    if (needBreak && out.size() > start && !EndsWithCrLf(out, start)) out.append(kCrLf);
    needBreak = false;
  };
  if (const Text* t = root.asText()) {
    out.append(t->data());
    return;
  }
  struct Frame {
    const Element* element;
    std::size_t next;
  };
  std::vector<Frame> stack{{&static_cast<const Element&>(root), 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    const auto& children = top.element->childNodes();
    if (top.next >= children.size()) {
      if (stack.size() > 1 && top.element->isBlock()) needBreak = true;
      stack.pop_back();
      continue;
    }
    const Node& node = *children[top.next++];
    if (const Text* t = node.asText()) {
      if (!TextCountsForInnerText(*t, root) || t->data().empty()) continue;
      breakLine();
      out.append(t->data());
      continue;
    }
    const auto& e = static_cast<const Element&>(node);
    if (e.isMarkup() || e.isStrayEndTag()) continue;
    if (e.tagId() == TagId::BR) {
      out.append(kCrLf);
      needBreak = false;
      continue;
    }
    if (e.isBlock()) needBreak = true;
    if (e.hasChildNodes()) stack.push_back({&e, 0});  // invalidates `top`
  }
}

bool WritesEndTag(const Element& e) {
  if (e.isVoid() || e.isMarkup() || e.isStrayEndTag()) return false;
  // Raw text would read on through anything written after it without its end tag.
  return !e.endTagOmitted() || HasFlag(e.tagId(), kRawText);
}

}  // namespace quillet::engine
