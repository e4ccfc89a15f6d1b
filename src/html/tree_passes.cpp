#include "html/tree_passes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "html/element_access.h"
#include "html/parse_html.h"
#include "html/protect_content.h"
#include "html/string_functions.h"
#include "html/xml_text.h"
#include "platform/engine/collection.h"
#include "platform/engine/entities.h"
#include "platform/engine/serializer.h"
#include "platform/text/number.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

constexpr std::u16string_view kInlineFormattingTags =
    u"<B><BIG><EM><FONT><I><S><SMALL><SUB><SUP><STRIKE><STRONG><TT><U>";
constexpr std::u16string_view kVoidTags =
    u"<!><BR><HR><IMG><AREA><BASE><BASEFONT><FRAME><INPUT><LINK><PARAM><COL><ISINDEX>";
constexpr std::u16string_view kMarkerOpen = u"%%ov(%%";
constexpr std::u16string_view kMarkerClose = u"%%ov)%%";
constexpr std::array<std::u16string_view, 3> kFontAttributes = {u"face", u"size", u"color"};

void Tick(const PassProgress& progress) {
  if (progress) progress();
}

std::u16string Bracketed(std::u16string_view tagName) {
  std::u16string s = u"<";
  s += tagName;
  s += u'>';
  return s;
}

bool InList(std::u16string_view list, std::u16string_view tagName) {
  return text::FindIgnoreCase(list, Bracketed(tagName)) != kNotFound;
}

std::u16string Upper(std::u16string_view s) {
  return text::ToUpper(s);
}

std::vector<engine::ElementPtr> ChildElements(const engine::Element& element) {
  return element.Children().items();
}

// ---- pushing inline formatting down

bool WrapRun(std::u16string& text, std::size_t a, std::size_t b, std::u16string_view open,
             std::u16string_view close) {
  const std::u16string_view seg = std::u16string_view(text).substr(a, b - a + 1);
  if (text::TrimSpaces(seg).empty()) return false;
  text.insert(b + 1, close);
  text.insert(a, open);
  return true;
}

void WrapTextRuns(std::u16string& content, std::u16string_view tag, std::u16string_view open,
                  std::u16string_view close) {
  const std::array<std::u16string_view, 9> excluded = {
      tag, u"A", u"APPLET", u"BUTTON", u"MAP", u"OBJECT", u"SCRIPT", u"SELECT", u"TEXTAREA"};
  const std::size_t added = open.size() + close.size();
  std::size_t from = 0;
  std::size_t p = content.find(u'<');
  while (p != kNotFound) {
    if (p > from && WrapRun(content, from, p - 1, open, close)) p += added;
    bool wrapped = false;
    for (std::u16string_view x : excluded) {
      if (FindTag(p, content, x) != p) continue;
      std::size_t c = FindMatchingEndTag(p + 1 + x.size(), content, x);
      if (c != kNotFound) c = FindMarkupEnd(c, content);
      if (c != kNotFound && WrapRun(content, p, c, open, close)) {
        from = c + 1 + added;
        wrapped = true;
      }
      break;
    }
    if (!wrapped) {
      const std::size_t end = FindMarkupEnd(p, content);
      // A "<" that ends no tag is passed over as text, so the scan always moves on.
      from = end == kNotFound ? p + 1 : end + 1;
    }
    p = content.find(u'<', from);
  }
  if (from < content.size()) WrapRun(content, from, content.size() - 1, open, close);
}

// Replaces the element's own tags in h by its formatting applied to each piece of content.
bool Rewrap(std::u16string& h, std::u16string_view tag) {
  const std::size_t s = FindTag(0, h, tag);
  if (s == kNotFound) return false;
  const std::size_t openEnd = FindMarkupEnd(s, h);
  if (openEnd == kNotFound) return false;
  const std::size_t oe = openEnd + 1;
  std::size_t e = FindMatchingEndTag(s, h, tag);
  if (e == kNotFound) e = h.size();
  if (e < oe) return false;
  const std::u16string open = h.substr(s, oe - s);
  std::u16string close = u"</";
  close += tag;
  close += u'>';
  std::u16string content = h.substr(oe, e - oe);
  if (e < h.size()) e = std::min(h.size(), e + close.size());
  WrapTextRuns(content, tag, open, close);
  h = h.substr(0, s) + content + h.substr(e);
  return true;
}

struct Rewrite {
  std::u16string oldHtml;
  std::u16string newHtml;
};

std::optional<Rewrite> TryRewrap(const engine::Element& e) {
  Rewrite r{GetOuterHtml(e), {}};
  r.newHtml = r.oldHtml;
  if (Rewrap(r.newHtml, e.TagName()) && r.newHtml != r.oldHtml) return r;
  return std::nullopt;
}

// Whether the element's HTML can hold an end tag outside its child elements. Text is
// written escaped, so that takes a stray end tag among the children, raw text, or a line
// break whose removal joins a child's HTML with the text beside it. Elements without
// any of these are passed over without writing their HTML.
bool MayEncloseEndTag(const engine::Element& e) {
  for (const auto& node : e.childNodes()) {
    if (const engine::Text* t = node->asText()) {
      const std::u16string& data = t->data();
      if (t->raw() || data.find_first_of(u"\r\n") != std::u16string::npos) return true;
    } else if (const engine::Element* child = node->asElement();
               child != nullptr && child->isStrayEndTag()) {
      return true;
    }
  }
  return false;
}

// The first element, depth first, whose inline formatting encloses an end tag.
std::optional<Rewrite> FindInlineCandidate(const engine::Element& root,
                                           const PassProgress& progress) {
  struct Item {
    const engine::Element* element;
    std::size_t depth;
  };
  std::vector<Item> stack{{&root, 0}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const engine::Element& e = *item.element;
    Tick(progress);
    const bool isInline =
        !e.isMarkup() && InList(kInlineFormattingTags, e.TagName()) && MayEncloseEndTag(e);
    const auto children = ChildElements(e);
    if (isInline) {
      const std::u16string inner = GetInnerHtml(e);
      std::size_t pos = 0;
      for (const auto& child : children) {
        const std::u16string o = GetOuterHtml(*child);
        const std::size_t prev = pos;
        pos = inner.find(o, pos);
        if (pos != kNotFound) {
          const std::size_t k = inner.find(u"</", prev);
          if (k != kNotFound && k <= pos) {
            if (auto r = TryRewrap(e)) return r;
          } else {
            pos += o.size();
          }
        } else {
          if (auto r = TryRewrap(e)) return r;
          pos = 0;
        }
      }
      if (inner.find(u"</", pos) != kNotFound) {
        if (auto r = TryRewrap(e)) return r;
      }
    }
    if (item.depth >= kMaxPassDepth) continue;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.push_back({it->get(), item.depth + 1});
    }
  }
  return std::nullopt;
}

// ---- font reduction

// Children of one parent to be replaced by other nodes, put in place in one rewrite of the
// parent's list: replacing many children of a long list costs that list once, not once per
// child. Until then the children stay where they are.
class ChildReplacements {
 public:
  void Add(const engine::Node& child, std::vector<engine::NodePtr> nodes) {
    byChild_.insert_or_assign(&child, std::move(nodes));
  }
  void ApplyTo(engine::Element& parent) {
    if (byChild_.empty()) return;
    for (auto& node : parent.takeChildren()) {
      const auto found = byChild_.find(node.get());
      if (found == byChild_.end()) {
        parent.appendChild(std::move(node));
        continue;
      }
      for (auto& replacement : found->second)
        parent.appendChild(std::move(replacement));
    }
    byChild_.clear();
  }

 private:
  std::unordered_map<const engine::Node*, std::vector<engine::NodePtr>> byChild_;
};

// The attributes of the three font names that the collection has, as a new collection
// sharing them.
CAttributeCollection FontContext(const CAttributeCollection& own,
                                 const CAttributeCollection& inherited) {
  CAttributeCollection context;
  for (auto name : kFontAttributes) {
    if (auto a = own.Item(name)) {
      context.Add(a, name);
    } else if (auto b = inherited.Item(name)) {
      context.Add(b, name);
    }
  }
  return context;
}

// Whether the element's HTML is exactly that of its only child element. Text beside the
// child decides it unless it holds line breaks, which may join the child's HTML when CR LF
// pairs are dropped; only then are both written out and compared.
bool ContentIsOnly(const engine::Element& e, const engine::Element& child) {
  for (const auto& node : e.childNodes()) {
    const engine::Text* t = node->asText();
    if (t == nullptr || t->data().empty()) continue;
    if (t->data().find_first_of(u"\r\n") != std::u16string::npos) {
      return GetInnerHtml(e) == GetOuterHtml(child);
    }
    return false;
  }
  return true;
}

// Returns true when the element (a FONT left with nothing to say) is to be replaced by its
// content: the parent unwraps all such children at once, which keeps a long list of
// siblings from being rewritten once per FONT.
bool ReduceFontAttributesAt(engine::Element& e, const CAttributeCollection& inherited, bool merging,
                            std::size_t depth, const PassProgress& progress) {
  Tick(progress);
  std::optional<CAttributeCollection> own;
  std::optional<CAttributeCollection> childContext;
  std::array<bool, 3> redundant = {false, false, false};
  bool changed = false;
  const std::u16string t = Upper(e.TagName());
  // Whether the content is empty, as it stands before the children change it.
  const bool empty = (t == u"A" || t == u"TD" || t == u"FONT") && InnerHtmlIsEmpty(e);

  if (t == u"A") {
    if (!empty && inherited.Item(u"color")) {
      childContext = FontContext(CAttributeCollection(), inherited);
      childContext->Remove(u"color");
    }
  } else if (t == u"TD") {
    if (!empty) childContext = CAttributeCollection();
  } else if (t == u"FONT") {
    own = CAttributeCollection();
    own->AddFromHTMLElement(e);
    if (empty) {
      for (const auto& a : *own)
        a->setNodeValue(u"");
    } else {
      if (merging) {
        for (auto name : kFontAttributes) {
          if (!own->Item(name) && inherited.Item(name)) own->Add(inherited.Item(name), name);
        }
      }
      for (std::size_t n = 0; n < kFontAttributes.size(); ++n) {
        const auto mine = own->Item(kFontAttributes[n]);
        if (!mine) continue;
        const auto theirs = inherited.Item(kFontAttributes[n]);
        if (theirs && theirs->nodeValue() == mine->nodeValue()) {
          redundant[n] = !merging;
        } else {
          changed = true;
        }
      }
      if (changed) childContext = FontContext(*own, inherited);
    }
  }

  const auto children = ChildElements(e);
  if (depth < kMaxPassDepth) {
    ChildReplacements unwrapped;
    for (const auto& child : children) {
      bool single = false;
      if (Upper(child->TagName()) == u"FONT" && children.size() == 1 && ContentIsOnly(e, *child)) {
        redundant = {true, true, true};
        single = true;
      }
      if (ReduceFontAttributesAt(*child, childContext ? *childContext : inherited, single,
                                 depth + 1, progress)) {
        unwrapped.Add(*child, child->takeChildren());
      }
    }
    unwrapped.ApplyTo(e);
  }

  if (own) {
    if (empty) {
      own->UpdateHTMLElement(e);
    } else {
      std::size_t remaining = own->Count();
      for (std::size_t n = 0; n < kFontAttributes.size(); ++n) {
        if (!redundant[n]) continue;
        if (auto a = own->Item(kFontAttributes[n])) {
          a->setNodeValue(u"");
          --remaining;
        }
      }
      if (remaining == 0) return true;
      own->UpdateHTMLElement(e);
    }
  }
  return false;
}

// ---- closing open elements

void CloseOpenElementsAt(engine::Element& e, std::size_t depth, bool& markersWritten,
                         const PassProgress& progress) {
  for (const auto& child : ChildElements(e)) {
    Tick(progress);
    // The child's own content is repaired first, so that an end tag written for the child
    // cannot be taken by an unclosed element of the same name inside it.
    if (depth < kMaxPassDepth) CloseOpenElementsAt(*child, depth + 1, markersWritten, progress);
    // An element written with its end tag needs nothing; only the others are looked at.
    if (engine::WritesEndTag(*child)) continue;
    // The engine's own void elements (META, EMBED, WBR, ...) take no end tag either.
    if (child->isVoid() || InList(kVoidTags, child->TagName())) continue;
    // Content already repaired reads back as it stands, so an element with content is
    // given its end tag in place rather than by writing its HTML back: the cost stays
    // with the element, not with the size of its subtree.
    if (child->hasChildNodes()) {
      child->setEndTagOmitted(false);
      continue;
    }
    std::u16string o = GetOuterHtml(*child);
    std::u16string i = GetInnerHtml(*child);
    if (Upper(o) == u"<P></P>") {
      o = u"<P>&nbsp;</P>";
      i = u"&nbsp;";
    }
    if (o.size() <= i.size()) continue;
    const std::size_t oe = FindMarkupEnd(0, o);
    const std::size_t cs = oe == kNotFound ? kNotFound : FindContentStart(oe, o, i);
    if (cs == kNotFound || cs + i.size() < o.size()) continue;
    const std::u16string tagName(child->TagName());
    if (!tagName.empty() && tagName.front() == u'/') {
      UnwrapElement(*child);
      continue;
    }
    if (i.empty()) {
      i = u"&nbsp;";
      o += i;
    }
    o += u"</" + tagName + u">";
    if (SetOuterHtml(*child, o)) continue;
    i += std::u16string(kMarkerOpen) + tagName + std::u16string(kMarkerClose);
    if (SetInnerHtml(*child, i)) {
      markersWritten = true;
    } else {
      // Neither write is accepted (table rows and sections): the element is given its end
      // tag directly.
      child->setEndTagOmitted(false);
    }
  }
}

// ---- XHTML

// True for names XHTML can carry: XML names with no namespace prefix other than xml and
// xmlns (office attributes such as o:spid or v:shapes have no declared namespace).
bool IsXhtmlAttributeName(std::u16string_view name) {
  const std::size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos) return IsXmlName(name, false);
  const std::u16string_view prefix = name.substr(0, colon);
  return (text::EqualsIgnoreCase(prefix, u"xml") || text::EqualsIgnoreCase(prefix, u"xmlns")) &&
         IsXmlName(name.substr(colon + 1), false);
}

// The ids of the written document: those its elements carry, and those made from names.
using XhtmlIds = std::unordered_set<std::u16string>;

// Raw text read as the browser reads it: TEXTAREA and TITLE decode their references, the
// others (XMP, PLAINTEXT, COMMENT) show everything as written.
std::u16string RawTextValue(const engine::Element& e, std::u16string_view raw) {
  if (e.tagId() != engine::TagId::TEXTAREA && e.tagId() != engine::TagId::TITLE) {
    return std::u16string(raw);
  }
  return DecodeCharacterReferences(raw, false);
}

// Markup kept verbatim in HTML ("<!-- -->", "<![if ...]>", "<?...>") as an XML comment: the
// text inside, with no "--" in it and not ending in "-".
std::u16string XmlComment(std::u16string_view markup) {
  std::u16string_view inner = markup;
  if (inner.starts_with(u"<!--")) {
    inner.remove_prefix(4);
    if (inner.ends_with(u"-->")) inner.remove_suffix(3);
  } else {
    if (inner.starts_with(u"<!") || inner.starts_with(u"<?")) inner.remove_prefix(2);
    if (inner.ends_with(u">")) inner.remove_suffix(1);
  }
  std::u16string body;
  for (char16_t c : inner) {
    if (c == u'-' && !body.empty() && body.back() == u'-') body.push_back(u' ');
    body.push_back(c);
  }
  if (!body.empty() && body.back() == u'-') body.push_back(u' ');
  return u"<!--" + body + u"-->";
}

// The attributes as XHTML writes them: the ones toXhtml writes, each value read as the HTML
// it was written in and escaped again for XML, so that "&quot;" or a bare "<" in a value
// neither doubles its escaping nor breaks the document.
std::u16string XhtmlAttributes(const CAttributeCollection& attributes) {
  std::u16string out;
  for (const auto& a : attributes) {
    if (a->NodeName().empty() || !IsXhtmlAttributeName(a->NodeName())) continue;
    const std::u16string name = text::ToLower(a->NodeName());
    std::u16string value;
    if (a->HasHtmlValue()) {
      if (a->nodeValue().empty()) continue;
      value = DecodeAttributeText(a->nodeValue());
    } else {
      if (a->nodeValue() != u"True") continue;
      value = name;
    }
    out += u' ';
    out += name;
    out += u"=\"";
    AppendXmlEscaped(out, value, true);
    out += u'"';
  }
  return out;
}

// Adds an id made from the element's name when it has none, the name is an XML name and no
// other element takes that id (radio buttons share their name).
void AddIdFromName(CAttributeCollection& attributes, XhtmlIds& ids) {
  const auto name = attributes.Item(u"name");
  if (!name || attributes.Item(u"id")) return;
  std::u16string id = DecodeAttributeText(name->nodeValue());
  if (!IsXmlName(id, false) || !ids.insert(std::move(id)).second) return;
  attributes.Add(std::make_shared<CAttribute>(u"id", name->nodeValue(), true), u"id");
}

void WriteXhtmlAt(const engine::Element& e, std::u16string& out, std::size_t depth, XhtmlIds& ids);

// The content of an element nested deeper than the passes go: its text stands for the
// markup, which is not walked.
void WriteXhtmlText(const engine::Element& e, std::u16string& out) {
  std::u16string t = e.innerText();
  ReplaceText(t, u"\r\n", u" ");
  std::u16string escaped;
  AppendXmlEscaped(escaped, t, false);
  AppendXhtmlText(out, escaped);
}

// The content of an element without child elements.
void WriteXhtmlLeaf(const engine::Element& e, std::u16string& out, std::size_t depth,
                    XhtmlIds& ids) {
  std::u16string i = GetInnerHtml(e);
  if (IsProtectedContent(e)) {
    // The protected SCRIPT, APPLET or EMBED is written as the XHTML it would give.
    const engine::ElementPtr holder = engine::CreateElement(engine::TagId::DIV);
    holder->setInnerHTML(i);
    WriteXhtmlAt(*holder, out, depth + 1, ids);
    return;
  }
  std::u16string o = GetOuterHtml(e);
  if (i == o) i.clear();
  FixEmptyParagraph(o, i);
  if (IsScriptOrStyle(e.TagName())) {
    WrapCData(i);
  } else if (engine::HasFlag(e.tagId(), engine::kRawText)) {
    std::u16string escaped;
    AppendXmlEscaped(escaped, RawTextValue(e, i), false);
    i = std::move(escaped);
  }
  AppendXhtmlText(out, i);
}

void WriteXhtmlAt(const engine::Element& e, std::u16string& out, std::size_t depth, XhtmlIds& ids) {
  const auto children = ChildElements(e);
  if (children.empty()) {
    WriteXhtmlLeaf(e, out, depth, ids);
    return;
  }
  if (depth >= kMaxPassDepth) {
    WriteXhtmlText(e, out);
    return;
  }
  // The text between element children is written as the element's inner HTML holds it
  // (escaped, line-break pairs removed), one run at a time.
  std::u16string run;
  const auto flushRun = [&] {
    RemoveCrLf(run);
    AppendXhtmlText(out, run);
    run.clear();
  };
  for (const auto& node : e.childNodes()) {
    if (node->isText()) {
      engine::AppendOuterHtml(*node, run);
      continue;
    }
    flushRun();
    const auto& child = static_cast<const engine::Element&>(*node);
    if (child.isMarkup()) {
      std::u16string o = GetOuterHtml(child);
      std::u16string i = GetInnerHtml(child);
      const std::size_t oe = FindMarkupEnd(0, o);
      const std::size_t cs = oe == kNotFound ? o.size() : FindContentStart(oe, o, i);
      AppendXhtmlText(out, XmlComment(o.substr(0, std::min(cs, o.size()))));
      WriteXhtmlAt(child, out, depth + 1, ids);
      continue;
    }
    const std::u16string_view tagName = child.TagName();
    if (tagName.find(u':') != std::u16string_view::npos || !IsXmlName(tagName)) {
      // An office element (w:sdt, st1:place, ...) has no namespace in XHTML, and a name
      // that is no XML name (a stray end tag's "/B") cannot be written: the content stands
      // in its place.
      WriteXhtmlAt(child, out, depth + 1, ids);
      continue;
    }
    CAttributeCollection attributes;
    attributes.AddFromHTMLElement(child);
    AddIdFromName(attributes, ids);
    const bool closed = engine::WritesEndTag(child);
    std::u16string start = u"<" + text::ToLower(tagName) + XhtmlAttributes(attributes);
    start += closed ? u">" : u" />";
    AppendXhtmlText(out, start);
    WriteXhtmlAt(child, out, depth + 1, ids);
    if (closed) AppendXhtmlText(out, u"</" + text::ToLower(tagName) + u">");
  }
  flushRun();
}

}  // namespace

void PushInlineFormatting(engine::Element& body, const PassProgress& progress) {
  // Each round rewrites one candidate, every copy of it at once. The pass stops when the
  // rewrites go round in a circle (a text seen before) or cannot remove the candidate (its
  // rewrite holds it whole, as when a "<" inside a tag is read as a tag and the rewrite
  // only adds an end tag), and after twice as many rounds as the body had elements.
  std::unordered_set<std::size_t> seen;
  for (std::size_t rounds = 2 * body.All().length() + 1; rounds > 0; --rounds) {
    const auto candidate = FindInlineCandidate(body, progress);
    if (!candidate || candidate->newHtml.find(candidate->oldHtml) != kNotFound) return;
    std::u16string html = GetInnerHtml(body);
    if (ReplaceText(html, candidate->oldHtml, candidate->newHtml, false, Compare::Text) == 0) {
      return;
    }
    if (!seen.insert(std::hash<std::u16string>{}(html)).second) return;
    SetInnerHtml(body, html);
  }
}

int PointsToFontSize(int n) {
  if (n <= 9) return 1;
  if (n <= 11) return 2;
  if (n <= 13) return 3;
  if (n <= 16) return 4;
  if (n <= 21) return 5;
  if (n <= 30) return 6;
  return 7;
}

FontTags SpanStyleToFontTags(std::u16string_view o) {
  FontTags tags;
  // The style is read as the CSS it stands for, so that a quoted font name ("&quot;")
  // does not end the declaration at its ";".
  const std::u16string style = DecodeAttributeText(GetAttribute(o, u"style", 0));
  if (style.empty()) return tags;
  std::u16string attributes;
  if (std::u16string v = GetStyleProperty(style, u"FONT-SIZE"); !v.empty()) {
    const double number = std::nearbyint(text::LeadingNumber(v).value_or(0.0));
    int n = std::abs(number) < 1e9 ? static_cast<int>(number) : 0;
    if (text::FindIgnoreCase(v, u"pt") != kNotFound) n = PointsToFontSize(n);
    attributes += FormatAttr(u"size", text::FormatGeneralNumber(n));
  }
  if (std::u16string v = GetStyleProperty(style, u"font-family"); !v.empty()) {
    attributes += FormatAttr(u"face", v);
  }
  if (std::u16string v = GetStyleProperty(style, u"color"); !v.empty()) {
    attributes += FormatAttr(u"color", v);
  }
  if (!attributes.empty()) {
    tags.open = u"<FONT" + attributes + u">";
    tags.close = u"</FONT>";
  }
  return tags;
}

void SpansToFont(engine::Element& element, const PassProgress& progress) {
  // Children first: collect the SPANs in post-order, then rewrite them one by one. A
  // rewritten SPAN's descendants were handled before it.
  std::vector<engine::ElementPtr> spans;
  struct Item {
    engine::ElementPtr element;
    std::size_t depth;
    bool expanded;
  };
  std::vector<Item> stack;
  for (const auto& child : ChildElements(element))
    stack.push_back({child, 1, false});
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    Item& top = stack.back();
    if (!top.expanded && top.depth < kMaxPassDepth) {
      top.expanded = true;
      const auto children = ChildElements(*top.element);
      const std::size_t depth = top.depth;
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        stack.push_back({*it, depth + 1, false});
      }
      continue;
    }
    if (Upper(top.element->TagName()) == u"SPAN") spans.push_back(top.element);
    stack.pop_back();
  }
  // Each SPAN's replacement waits for its parent's list to be rewritten once: before the
  // parent is read itself (when it is a SPAN), or at the end.
  std::unordered_map<engine::Element*, ChildReplacements> pending;
  for (const auto& span : spans) {
    Tick(progress);
    if (span->detached()) continue;
    if (const auto own = pending.find(span.get()); own != pending.end()) {
      own->second.ApplyTo(*span);
      pending.erase(own);
    }
    engine::Element* parent = span->parentRaw();
    if (parent == nullptr || InnerHtmlIsEmpty(*span)) continue;
    const FontTags tags = SpanStyleToFontTags(GetOpeningTag(*span));
    std::vector<engine::NodePtr> nodes;
    if (tags.open.empty()) {
      nodes = span->takeChildren();
    } else if (engine::NodePtr retagged = RetaggedElement(*span, tags.open)) {
      nodes.push_back(std::move(retagged));
    } else {
      continue;
    }
    pending[parent].Add(*span, std::move(nodes));
  }
  for (auto& [parent, replacements] : pending)
    replacements.ApplyTo(*parent);
}

void ReduceFontAttributes(engine::Element& element, const CAttributeCollection& inherited,
                          bool merging, const PassProgress& progress) {
  if (ReduceFontAttributesAt(element, inherited, merging, 0, progress)) UnwrapInPlace(element);
}

std::size_t FindContentStart(std::size_t oe, std::u16string_view o, std::u16string& i) {
  if (i == o) i.clear();
  if (i.empty()) return oe + 1;
  std::size_t r = o.find(i, oe);
  while (r == kNotFound && o.starts_with(u"<?")) {
    if (RemoveSpans(i, u"<?", u">", true, Compare::Binary) == 0) break;
    r = o.find(i, oe);
  }
  if (r == kNotFound) {
    i.clear();
    return oe + 1;
  }
  return r;
}

void CloseOpenElements(engine::Element& element, std::size_t depth, const PassProgress& progress) {
  bool markersWritten = false;
  CloseOpenElementsAt(element, depth, markersWritten, progress);
  if (depth == 0 && markersWritten) {
    std::u16string html = GetInnerHtml(element);
    ReplaceText(html, kMarkerOpen, u"</", false, Compare::Text);
    ReplaceText(html, kMarkerClose, u">", false, Compare::Text);
    SetInnerHtml(element, html);
  }
}

void WriteXhtml(const engine::Element& element, std::u16string& out) {
  XhtmlIds ids;
  for (const auto& e : element.All()) {
    if (auto id = e->getAttribute(u"id")) ids.insert(std::move(*id));
  }
  const std::size_t start = out.size();
  WriteXhtmlAt(element, out, 0, ids);
  // Whatever the text holds that XML forbids (controls, U+FFFE, unpaired surrogates) goes;
  // the writer's own markup never holds any.
  RemoveNonXmlCharacters(out, start);
}

void AppendXhtmlText(std::u16string& out, std::u16string_view t) {
  if (t.empty()) return;
  const bool leading = t.front() == u' ';
  const bool trailing = t.back() == u' ' && !(leading && t.size() == 1);
  if (leading) {
    out += u"&nbsp;";
    t.remove_prefix(1);
  }
  if (trailing) t.remove_suffix(1);
  out += t;
  if (trailing) out += u"&nbsp;";
}

bool FixEmptyParagraph(std::u16string& o, std::u16string& i) {
  // No other unit lower-cases to these ASCII characters, and lower-casing never shortens.
  if (!text::EqualsIgnoreCase(o, u"<p></p>")) return false;
  o = u"<p>&nbsp;</p>";
  i = u"&nbsp;";
  return true;
}

bool IsScriptOrStyle(std::u16string_view tagName) {
  const std::u16string lower = text::ToLower(tagName);
  return lower == u"script" || lower == u"style";
}

void WrapCData(std::u16string& t) {
  constexpr std::u16string_view kOpen = u"<![CDATA[";
  constexpr std::u16string_view kClose = u"]]>";
  if (t.starts_with(kOpen) && t.ends_with(kClose) && t.size() >= kOpen.size() + kClose.size() &&
      t.find(kClose, kOpen.size()) == t.size() - kClose.size()) {
    return;
  }
  if (t.starts_with(u"<!--") && t.ends_with(u"-->")) {
    t.erase(0, 4);
    // Cut, never resized: a resize may grow the text, which this never does.
    if (t.ends_with(u"//-->")) {
      t.erase(t.size() - 5);
    } else if (t.ends_with(u"-->")) {
      t.erase(t.size() - 3);
    }
  }
  // A "]]>" inside would end the section early: it is split between two sections.
  ReplaceText(t, kClose, u"]]]]><![CDATA[>", false, Compare::Binary);
  t = std::u16string(kOpen) + t + std::u16string(kClose);
}

}  // namespace quillet::html
