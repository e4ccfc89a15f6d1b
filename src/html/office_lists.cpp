#include "html/office_lists.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "html/office_markup.h"
#include "html/parse_html.h"
#include "platform/engine/serializer.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

void Tick(const PassProgress& progress) {
  if (progress) progress();
}

bool IsMarkerBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\u00A0' ||
         c == u'\u200B';
}

std::u16string_view TrimMarker(std::u16string_view s) {
  while (!s.empty() && IsMarkerBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && IsMarkerBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsLower(char16_t c) {
  return c >= u'a' && c <= u'z';
}
bool IsUpper(char16_t c) {
  return c >= u'A' && c <= u'Z';
}

long CappedAdd(long value, long digit, long base) {
  constexpr long kMax = std::numeric_limits<int>::max() / 64;
  return value > kMax ? value : value * base + digit;
}

// The value of a Roman numeral in one case, or nullopt when the letters are none.
std::optional<long> RomanValue(std::u16string_view s) {
  auto digit = [](char16_t c) -> long {
    switch (c | 0x20) {
      case u'i':
        return 1;
      case u'v':
        return 5;
      case u'x':
        return 10;
      case u'l':
        return 50;
      case u'c':
        return 100;
      case u'd':
        return 500;
      case u'm':
        return 1000;
      default:
        return 0;
    }
  };
  long total = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const long v = digit(s[i]);
    if (v == 0) return std::nullopt;
    const long next = i + 1 < s.size() ? digit(s[i + 1]) : 0;
    total += next > v ? -v : v;
  }
  return total > 0 ? std::optional<long>(total) : std::nullopt;
}

// ---- finding an item's marker

struct ItemInfo {
  std::u16string id;  // the list the item belongs to
  long level = 1;
};

// The list and level of "mso-list:l0 level2 lfo1"; nullopt for "Ignore", "none" and the like.
std::optional<ItemInfo> ReadMsoList(std::u16string_view value) {
  std::optional<std::u16string_view> list;
  std::optional<long> level;
  std::u16string_view lfo;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsMarkerBlank(value[i]))
      ++i;
    std::size_t e = i;
    while (e < value.size() && !IsMarkerBlank(value[e]))
      ++e;
    const std::u16string_view word = value.substr(i, e - i);
    i = e;
    const auto number = [](std::u16string_view digits) -> std::optional<long> {
      if (digits.empty()) return std::nullopt;
      long n = 0;
      for (char16_t c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        n = CappedAdd(n, c - u'0', 10);
      }
      return n;
    };
    if (word.size() > 5 && text::EqualsIgnoreCase(word.substr(0, 5), u"level")) {
      level = number(word.substr(5));
    } else if (word.size() > 3 && text::EqualsIgnoreCase(word.substr(0, 3), u"lfo")) {
      lfo = word;
    } else if (word.size() > 1 && (word[0] == u'l' || word[0] == u'L') && number(word.substr(1))) {
      list = word;
    }
  }
  if (!list || !level || *level < 1) return std::nullopt;
  ItemInfo info;
  info.id = text::ToLower(*list) + u" " + text::ToLower(lfo);
  info.level = std::min(*level, kMaxListLevel);
  return info;
}

// The marker of a list paragraph: child nodes first..last of parent.
struct MarkerRange {
  engine::Element* parent = nullptr;
  std::size_t first = 0;
  std::size_t last = 0;
};

bool IsSupportListsStart(const engine::Element& e) {
  return e.isMarkup() && ClassifyConditional(e.markup()) == Conditional::Start &&
         text::FindIgnoreCase(e.markup(), u"supportLists") != kNotFound;
}

bool IsIgnoredListSpan(const engine::Element& e) {
  if (e.tagId() != engine::TagId::SPAN) return false;
  const auto style = e.getAttribute(u"style");
  return style && text::EqualsIgnoreCase(StyleDeclarationValue(*style, u"mso-list"), u"Ignore");
}

// The first marker inside the paragraph, in document order: a "supportLists" conditional
// block up to its end, or a span marked "mso-list:Ignore".
std::optional<MarkerRange> FindMarker(engine::Element& paragraph) {
  struct Frame {
    engine::Element* element;
    std::size_t next;
    bool noEnd;  // a block started here found no end: none later in this element will
  };
  std::vector<Frame> stack{{&paragraph, 0, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const auto& children = frame.element->childNodes();
    if (frame.next >= children.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t i = frame.next++;
    engine::Element* e = children[i]->asElement();
    if (e == nullptr) continue;
    if (IsSupportListsStart(*e)) {
      for (std::size_t j = i + 1; j < children.size() && !frame.noEnd; ++j) {
        const engine::Element* end = children[j]->asElement();
        if (end != nullptr && end->isMarkup() &&
            ClassifyConditional(end->markup()) == Conditional::End) {
          return MarkerRange{frame.element, i, j};
        }
      }
      frame.noEnd = true;
      continue;
    }
    if (IsIgnoredListSpan(*e)) return MarkerRange{frame.element, i, i};
    if (!e->isMarkup() && e->hasChildNodes() && stack.size() < kMaxPassDepth) {
      stack.push_back({e, 0, false});
    }
  }
  return std::nullopt;
}

// How the document's list definitions number a level: "@list l0:level2 {mso-level-number-
// format:roman-lower}" → 'i'; 'b' for bullets, 'a'/'A'/'I' for letters and upper-case
// Roman numerals. Levels without a format (numbers by default) are not noted.
using LevelFormats = std::unordered_map<std::u16string, char16_t>;

std::u16string LevelKey(std::u16string_view list, long level) {
  std::u16string key = text::ToLower(list);
  key += u'/';
  key += text::FromUtf8(std::to_string(level));
  return key;
}

std::optional<char16_t> FormatType(std::u16string_view format) {
  const std::pair<std::u16string_view, char16_t> kinds[] = {
      {u"bullet", u'b'},      {u"image", u'b'},       {u"roman-lower", u'i'},
      {u"roman-upper", u'I'}, {u"alpha-lower", u'a'}, {u"alpha-upper", u'A'},
  };
  for (const auto& [name, type] : kinds) {
    if (text::EqualsIgnoreCase(format, name)) return type;
  }
  return std::nullopt;
}

void ReadListDefinitions(std::u16string_view sheet, LevelFormats& formats) {
  for (std::size_t at = text::FindIgnoreCase(sheet, u"@list"); at != kNotFound;
       at = text::FindIgnoreCase(sheet, u"@list", at + 1)) {
    const std::size_t open = sheet.find(u'{', at);
    const std::size_t close = open == kNotFound ? kNotFound : sheet.find(u'}', open);
    if (close == kNotFound) return;
    // "@list l0:level2" names the list and the level; "@list l0" alone defines no level.
    const std::u16string_view name = TrimMarker(sheet.substr(at + 5, open - at - 5));
    const std::size_t colon = name.find(u':');
    if (colon == kNotFound) continue;
    const std::u16string_view levelWord = TrimMarker(name.substr(colon + 1));
    if (levelWord.size() <= 5 || !text::EqualsIgnoreCase(levelWord.substr(0, 5), u"level")) {
      continue;
    }
    long level = 0;
    for (char16_t c : levelWord.substr(5)) {
      if (!IsDigit(c)) break;
      level = CappedAdd(level, c - u'0', 10);
    }
    const std::u16string format =
        StyleDeclarationValue(sheet.substr(open + 1, close - open - 1), u"mso-level-number-format");
    if (const auto type = FormatType(format)) {
      formats[LevelKey(TrimMarker(name.substr(0, colon)), level)] = *type;
    }
  }
}

// The list definitions of every style sheet in the document the element belongs to.
LevelFormats ReadDocumentListFormats(engine::Element& root) {
  engine::Element* top = &root;
  while (top->parentRaw() != nullptr)
    top = top->parentRaw();
  LevelFormats formats;
  std::vector<engine::Element*> pending{top};
  while (!pending.empty()) {
    engine::Element& e = *pending.back();
    pending.pop_back();
    if (e.tagId() == engine::TagId::STYLE) {
      std::u16string sheet;
      for (const auto& node : e.childNodes()) {
        if (const engine::Text* t = node->asText()) {
          sheet += t->data();
        } else if (const engine::Element* m = node->asElement(); m != nullptr && m->isMarkup()) {
          sheet += m->markup();
        }
      }
      ReadListDefinitions(sheet, formats);
      continue;
    }
    for (const auto& node : e.childNodes()) {
      engine::Element* child = node->asElement();
      if (child != nullptr && !child->isMarkup()) pending.push_back(child);
    }
  }
  return formats;
}

// A list paragraph before it is placed: where it belongs and what its marker said.
struct ListItem {
  ItemInfo info;
  std::optional<MarkerRange> marker;
};

bool IsHeadingOrPre(engine::TagId id) {
  using engine::TagId;
  return id == TagId::H1 || id == TagId::H2 || id == TagId::H3 || id == TagId::H4 ||
         id == TagId::H5 || id == TagId::H6 || id == TagId::PRE;
}

// A paragraph that is a list item: it carries an mso-list of a list and level, or (when
// its list comes from its class) holds a "supportLists" marker. A heading or preformatted
// block numbered by Word counts only with its marker, which shows it came from a list.
std::optional<ListItem> ReadListParagraph(engine::Element& p) {
  const bool heading = IsHeadingOrPre(p.tagId());
  if (p.tagId() != engine::TagId::P && !heading) return std::nullopt;
  ListItem item;
  const auto style = p.getAttribute(u"style");
  const std::u16string msoList = style ? StyleDeclarationValue(*style, u"mso-list") : u"";
  if (!msoList.empty()) {
    auto info = ReadMsoList(msoList);
    if (!info) return std::nullopt;
    item.info = std::move(*info);
    item.marker = FindMarker(p);
    if (heading && !item.marker) return std::nullopt;
    return item;
  }
  if (heading) return std::nullopt;
  item.marker = FindMarker(p);
  if (!item.marker ||
      !IsSupportListsStart(*item.marker->parent->childNodes()[item.marker->first]->asElement())) {
    return std::nullopt;
  }
  item.info.id = u"class " + p.getAttribute(u"class").value_or(u"");
  item.info.level = 1;
  return item;
}

// Takes the marker out of its paragraph and gives its text.
std::u16string TakeMarker(const MarkerRange& range) {
  std::u16string marker;
  for (std::size_t i = range.first; i <= range.last; ++i) {
    engine::AppendInnerText(*range.parent->childNodes()[i], marker);
  }
  for (std::size_t i = range.last + 1; i-- > range.first;) {
    range.parent->removeChildAt(i);
  }
  return std::u16string(TrimMarker(marker));
}

bool IsIndentation(std::u16string_view property) {
  return text::EqualsIgnoreCase(property, u"margin-left") ||
         text::EqualsIgnoreCase(property, u"text-indent") ||
         text::EqualsIgnoreCase(property, u"tab-stops");
}

// The style without the indentation and tab stops that placed a marker (the list's
// nesting places it now); nullopt when nothing is left.
std::optional<std::u16string> WithoutIndentation(std::u16string style) {
  RemoveStyleDeclarations(style, IsIndentation);
  if (TrimMarker(style).empty()) return std::nullopt;
  return style;
}

void SetStyle(engine::Element& e, std::optional<std::u16string> style) {
  if (style) {
    e.setAttribute(u"style", *style);
  } else {
    e.removeAttribute(u"style");
  }
}

bool IsHidden(const engine::Element& e) {
  const auto style = e.getAttribute(u"style");
  return style && text::EqualsIgnoreCase(StyleDeclarationValue(*style, u"display"), u"none");
}

// The paragraph as a list item: a paragraph gives the item its attributes and content, a
// heading or preformatted block goes into the item whole; either without its indentation.
engine::ElementPtr NewItem(engine::NodePtr paragraphNode) {
  auto& paragraph = static_cast<engine::Element&>(*paragraphNode);
  engine::ElementPtr item = engine::CreateElement(engine::TagId::LI);
  if (auto style = paragraph.getAttribute(u"style")) {
    SetStyle(paragraph, WithoutIndentation(*style));
  }
  if (paragraph.tagId() != engine::TagId::P) {
    if (IsHidden(paragraph)) item->setAttribute(u"style", u"display:none");
    item->appendChild(std::move(paragraphNode));
    return item;
  }
  item->mutableAttributes() = paragraph.attributes();
  for (auto& child : paragraph.takeChildren())
    item->appendChild(std::move(child));
  return item;
}

// White space that only separates blocks (a non-breaking space is text).
bool IsBlankText(const engine::Node& node) {
  const engine::Text* t = node.asText();
  return t != nullptr && t->data().find_first_not_of(u" \t\r\n\f") == std::u16string::npos;
}

// White space, or a FONT or SPAN holding only white space, as browsers write between the
// paragraphs of a capture: it shows nothing.
bool IsBlank(const engine::Node& node) {
  if (IsBlankText(node)) return true;
  const engine::Element* e = node.asElement();
  if (e == nullptr || (e->tagId() != engine::TagId::FONT && e->tagId() != engine::TagId::SPAN)) {
    return false;
  }
  for (const auto& child : e->childNodes()) {
    if (!IsBlankText(*child)) return false;
  }
  return true;
}

// ---- gathering the items of one parent

// The numbering type each level of each list had so far ("l0 lfo1/2" → 'i').
using KnownTypes = std::unordered_map<std::u16string, char16_t>;

struct Numbering {
  const LevelFormats& formats;
  KnownTypes known;
};

// One item to place: its LI, where it belongs, and how it is numbered. Without a number
// of its own (an item the browser already wrote as LI), it follows the item before it.
struct PlacedItem {
  ItemInfo info;
  ListMarker marker;
  bool numbered = false;
  bool hidden = false;
  engine::ElementPtr nativeList;  // the UL or OL the browser wrote the item in
  engine::ElementPtr li;
};

// A child of the parent as the gathering sees it: an item, white space between blocks,
// or other content, which ends the lists open before it.
struct Entry {
  enum class Kind { Item, Blank, Other } kind;
  engine::NodePtr node;
  std::optional<PlacedItem> item;
};

// The item's marker read as its list numbered that level before, or as the document's
// list definition says; the list then notes the level's type.
ListMarker ReadItemMarker(const ItemInfo& info, std::u16string_view markerText, bool hasMarker,
                          Numbering& numbering) {
  const std::u16string key = info.id + u'/' + text::FromUtf8(std::to_string(info.level));
  const std::size_t space = info.id.find(u' ');
  const auto format =
      numbering.formats.find(LevelKey(std::u16string_view(info.id).substr(0, space), info.level));
  const char16_t defined = format == numbering.formats.end() ? u'\0' : format->second;
  if (defined == u'b') return {};
  ListMarker marker;
  if (hasMarker) {
    const auto it = numbering.known.find(key);
    marker = ReadListMarker(markerText, defined != u'\0'              ? defined
                                        : it == numbering.known.end() ? u'\0'
                                                                      : it->second);
  } else if (defined != u'\0') {
    marker.ordered = true;
    marker.type = defined;
  }
  if (marker.ordered) numbering.known[key] = marker.type;
  return marker;
}

PlacedItem PlaceParagraph(engine::NodePtr node, ListItem& item, Numbering& numbering) {
  PlacedItem placed;
  placed.info = item.info;
  const std::u16string markerText = item.marker ? TakeMarker(*item.marker) : u"";
  placed.marker = ReadItemMarker(item.info, markerText, item.marker.has_value(), numbering);
  placed.numbered = item.marker.has_value();
  const auto& paragraph = static_cast<const engine::Element&>(*node);
  placed.hidden = IsHidden(paragraph);
  placed.li = NewItem(std::move(node));
  return placed;
}

// The mso-list of an LI the browser wrote, or of the list paragraph it holds.
std::optional<ItemInfo> NativeItemInfo(const engine::Element& li) {
  const auto read = [](const engine::Element& e) -> std::optional<ItemInfo> {
    const auto style = e.getAttribute(u"style");
    if (!style) return std::nullopt;
    const std::u16string value = StyleDeclarationValue(*style, u"mso-list");
    return value.empty() ? std::nullopt : ReadMsoList(value);
  };
  if (auto info = read(li)) return info;
  for (const auto& node : li.childNodes()) {
    const engine::Element* child = node->asElement();
    if (child != nullptr && child->tagId() == engine::TagId::P) return read(*child);
  }
  return std::nullopt;
}

bool IsList(const engine::Element& e) {
  return e.tagId() == engine::TagId::UL || e.tagId() == engine::TagId::OL;
}

// Whether the browser wrote Word's items as a real list: only LI items and lists in it
// (also directly inside it, as Word's HTML nests them), at least one carrying an mso-list.
bool HoldsWordItems(const engine::Element& list) {
  bool word = false;
  std::vector<std::pair<const engine::Element*, std::size_t>> pending{{&list, 0}};
  while (!pending.empty()) {
    const auto [e, depth] = pending.back();
    pending.pop_back();
    for (const auto& node : e->childNodes()) {
      if (IsBlank(*node)) continue;
      const engine::Element* child = node->asElement();
      if (child == nullptr) return false;
      if (IsList(*child)) {
        if (depth >= kMaxPassDepth) return false;
        pending.push_back({child, depth + 1});
      } else if (child->tagId() == engine::TagId::LI) {
        word = word || NativeItemInfo(*child).has_value();
        for (const auto& inner : child->childNodes()) {
          const engine::Element* sub = inner->asElement();
          if (sub != nullptr && IsList(*sub) && depth < kMaxPassDepth) {
            pending.push_back({sub, depth + 1});
          }
        }
      } else {
        return false;
      }
    }
  }
  return word;
}

// The numbering a list the browser wrote gives its first item.
ListMarker NativeMarker(const engine::Element& list) {
  ListMarker marker;
  if (list.tagId() != engine::TagId::OL) return marker;
  marker.ordered = true;
  const auto style = list.getAttribute(u"style");
  const std::u16string styleType = style ? StyleDeclarationValue(*style, u"list-style-type") : u"";
  const std::pair<std::u16string_view, char16_t> styles[] = {
      {u"lower-alpha", u'a'}, {u"lower-latin", u'a'}, {u"upper-alpha", u'A'},
      {u"upper-latin", u'A'}, {u"lower-roman", u'i'}, {u"upper-roman", u'I'},
  };
  for (const auto& [name, type] : styles) {
    if (text::EqualsIgnoreCase(styleType, name)) marker.type = type;
  }
  if (const auto type = list.getAttribute(u"type"); type && type->size() == 1) {
    marker.type = (*type)[0];
  }
  if (const auto start = list.getAttribute(u"start")) {
    long n = 0;
    for (char16_t c : *start) {
      if (!IsDigit(c)) break;
      n = CappedAdd(n, c - u'0', 10);
    }
    marker.start = n;
  }
  return marker;
}

// An LI that holds only a list paragraph (and lists) takes the paragraph's content and
// style; its marker, where the capture kept one, goes.
void UnwrapListParagraph(engine::Element& li) {
  engine::Element* paragraph = nullptr;
  for (const auto& node : li.childNodes()) {
    if (IsBlankText(*node)) continue;
    engine::Element* child = node->asElement();
    if (child == nullptr) return;
    if (IsList(*child)) continue;
    if (child->tagId() != engine::TagId::P || paragraph != nullptr) return;
    paragraph = child;
  }
  if (paragraph == nullptr) return;
  if (const auto marker = FindMarker(*paragraph)) TakeMarker(*marker);
  // The paragraph's declarations come after the item's, which give way where both say.
  std::u16string style = li.getAttribute(u"style").value_or(u"");
  if (const auto own = paragraph->getAttribute(u"style")) {
    RemoveStyleDeclarations(style, [&](std::u16string_view property) {
      return !StyleDeclarationValue(*own, property).empty();
    });
    if (!TrimMarker(style).empty() && style.back() != u';') style += u';';
    style += *own;
  }
  SetStyle(li, WithoutIndentation(std::move(style)));
  if (!li.hasAttribute(u"class")) {
    if (const auto classes = paragraph->getAttribute(u"class")) li.setAttribute(u"class", *classes);
  }
  const std::size_t at = paragraph->indexInParent();
  engine::NodePtr held = li.removeChildAt(at);
  std::size_t index = at;
  for (auto& child : static_cast<engine::Element&>(*held).takeChildren()) {
    li.insertChildAt(index++, std::move(child));
  }
}

// The items of a list the browser wrote, in order: each LI at the level its mso-list
// gives (or its depth), the lists inside it or after it one level deeper.
void FlattenNativeList(const engine::ElementPtr& list, std::vector<Entry>& entries,
                       Numbering& numbering) {
  struct Frame {
    engine::ElementPtr list;
    std::vector<engine::NodePtr> children;
    std::size_t next;
    long depth;
  };
  std::vector<Frame> frames;
  frames.push_back({list, list->takeChildren(), 0, 1});
  ItemInfo last{u"native", 1};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.children.size()) {
      frames.pop_back();
      continue;
    }
    engine::NodePtr node = std::move(frame.children[frame.next++]);
    engine::Element* e = node->asElement();
    if (IsBlank(*node) || e == nullptr) continue;  // white space between the items
    const long depth = frame.depth;
    if (IsList(*e)) {
      auto sub = std::static_pointer_cast<engine::Element>(node);
      frames.push_back({sub, sub->takeChildren(), 0, depth + 1});
      continue;
    }
    PlacedItem item;
    if (auto info = NativeItemInfo(*e)) {
      item.info = std::move(*info);
    } else {
      item.info = {last.id, std::min(depth, kMaxListLevel)};
    }
    last = item.info;
    item.nativeList = frame.list;
    item.hidden = IsHidden(*e);
    std::vector<engine::NodePtr> inner;
    for (auto& child : e->takeChildren()) {
      const engine::Element* element = child->asElement();
      if (element != nullptr && IsList(*element)) {
        inner.push_back(std::move(child));
      } else {
        e->appendChild(std::move(child));
      }
    }
    UnwrapListParagraph(*e);
    item.marker = NativeMarker(*frame.list);
    const std::u16string key =
        item.info.id + u'/' + text::FromUtf8(std::to_string(item.info.level));
    if (item.marker.ordered) numbering.known[key] = item.marker.type;
    item.li = std::static_pointer_cast<engine::Element>(node);
    entries.push_back({Entry::Kind::Item, nullptr, std::move(item)});
    if (!inner.empty()) frames.push_back({frame.list, std::move(inner), 0, depth + 1});
  }
}

engine::ElementPtr NewList(const PlacedItem& item, long start) {
  const ListMarker& marker = item.marker;
  engine::ElementPtr list =
      engine::CreateElement(marker.ordered ? engine::TagId::OL : engine::TagId::UL);
  // A list the browser wrote keeps its attributes (its start may be corrected below).
  if (item.nativeList && item.nativeList->tagId() == list->tagId()) {
    list->mutableAttributes() = item.nativeList->attributes();
    if (marker.ordered && marker.type != u'1' && !list->hasAttribute(u"type")) {
      list->setAttribute(u"type", std::u16string(1, marker.type));
    }
  } else if (marker.ordered) {
    list->setAttribute(u"type", std::u16string(1, marker.type));
  }
  if (marker.ordered && start != 1) {
    list->setAttribute(u"start", text::FromUtf8(std::to_string(start)));
  }
  return list;
}

// Places the items into nested lists: a deeper level nests in the last item of the list
// above it; another list, or another kind, at the same level starts a list of its own;
// a number that does not follow the one shown before is given as the item's value.
class ListBuilder {
 public:
  explicit ListBuilder(engine::Element& parent) : parent_(parent) {}

  void Add(Entry entry) {
    switch (entry.kind) {
      case Entry::Kind::Blank:
        if (open_.empty()) {
          parent_.appendChild(std::move(entry.node));
        } else {
          pendingBlanks_.push_back(std::move(entry.node));
        }
        return;
      case Entry::Kind::Other:
        Close();
        parent_.appendChild(std::move(entry.node));
        return;
      case Entry::Kind::Item:
        // White space between two items of one list stood between their paragraphs.
        pendingBlanks_.clear();
        Place(std::move(*entry.item));
        return;
    }
  }

  void Close() {
    open_.clear();
    for (auto& blank : pendingBlanks_)
      parent_.appendChild(std::move(blank));
    pendingBlanks_.clear();
  }

 private:
  struct Open {
    long level;
    std::u16string id;
    bool ordered;
    engine::ElementPtr list;
    long last;   // the number of the last item
    long shown;  // the number of the last item shown
  };

  void Place(PlacedItem item) {
    const long level = item.info.level;
    while (!open_.empty() && open_.back().level > level)
      open_.pop_back();
    if (!open_.empty() && open_.back().level == level &&
        (open_.back().id != item.info.id || open_.back().ordered != item.marker.ordered)) {
      open_.pop_back();
    }
    const bool opens = open_.empty() || open_.back().level < level;
    long number = item.marker.start;
    if (!item.numbered && !opens) number = open_.back().last + 1;
    if (opens) {
      engine::ElementPtr list = NewList(item, number);
      if (open_.empty()) {
        parent_.appendChild(list);
      } else {
        open_.back().list->lastChild()->asElement()->appendChild(list);
      }
      open_.push_back({level, item.info.id, item.marker.ordered, list, number - 1, number - 1});
    }
    Open& list = open_.back();
    if (item.marker.ordered) {
      if (!item.hidden) {
        if (number != list.shown + 1 && !item.marker.severalParts) {
          item.li->setAttribute(u"value", text::FromUtf8(std::to_string(number)));
        }
        list.shown = number;
      }
      list.last = number;
    }
    list.list->appendChild(std::move(item.li));
  }

  engine::Element& parent_;
  std::vector<Open> open_;
  std::vector<engine::NodePtr> pendingBlanks_;
};

// What a child of an element is to the gathering: a list paragraph, or a list the
// browser wrote around Word's items (or neither).
struct Candidate {
  std::optional<ListItem> paragraph;
  bool nativeList = false;
};

// The first pass over the element's children: whether any is a list item, or a list the
// browser wrote around Word's items.
// A list paragraph inside an LI (the browser wrote the list) is no list of its own: only
// its marker goes.
bool HoldsListItems(engine::Element& e, std::vector<Candidate>& candidates) {
  bool any = false;
  const bool inItem = e.tagId() == engine::TagId::LI;
  for (const auto& node : e.childNodes()) {
    engine::Element* child = node->asElement();
    Candidate& candidate = candidates.emplace_back();
    if (child != nullptr) {
      candidate.paragraph = ReadListParagraph(*child);
      if (inItem && candidate.paragraph) {
        if (candidate.paragraph->marker) TakeMarker(*candidate.paragraph->marker);
        candidate.paragraph.reset();
        continue;
      }
      candidate.nativeList = !candidate.paragraph && IsList(*child) && HoldsWordItems(*child);
    }
    any = any || candidate.paragraph || candidate.nativeList;
  }
  return any;
}

void GatherLists(engine::Element& parent, std::vector<Candidate>& candidates,
                 Numbering& numbering) {
  std::vector<engine::NodePtr> children = parent.takeChildren();
  ListBuilder builder(parent);
  std::vector<Entry> entries;
  for (std::size_t n = 0; n < children.size(); ++n) {
    engine::NodePtr& node = children[n];
    if (candidates[n].paragraph) {
      builder.Add({Entry::Kind::Item, nullptr,
                   PlaceParagraph(std::move(node), *candidates[n].paragraph, numbering)});
    } else if (candidates[n].nativeList) {
      entries.clear();
      FlattenNativeList(std::static_pointer_cast<engine::Element>(node), entries, numbering);
      for (auto& entry : entries)
        builder.Add(std::move(entry));
    } else {
      builder.Add({IsBlank(*node) ? Entry::Kind::Blank : Entry::Kind::Other, std::move(node), {}});
    }
  }
  builder.Close();
}

}  // namespace

ListMarker ReadListMarker(std::u16string_view markerText, char16_t expectedType) {
  std::u16string_view s = TrimMarker(markerText);
  bool punctuated = false;
  if (!s.empty() && s.front() == u'(') {
    s.remove_prefix(1);
    punctuated = true;
  }
  if (!s.empty() && (s.back() == u'.' || s.back() == u')')) {
    s.remove_suffix(1);
    punctuated = true;
  }
  ListMarker marker;
  if (s.empty()) return marker;
  // Numbers, also of several levels ("2.1.3"): the last one counts.
  if (IsDigit(s.front())) {
    long n = 0;
    for (char16_t c : s) {
      if (c == u'.') {
        n = 0;
      } else if (IsDigit(c)) {
        n = CappedAdd(n, c - u'0', 10);
      } else {
        return marker;
      }
    }
    marker.ordered = true;
    marker.type = u'1';
    marker.start = n;
    marker.severalParts = s.find(u'.') != std::u16string_view::npos;
    return marker;
  }
  // A bare letter counts only alone, and not one of those that bullet fonts draw as a
  // circle, square, diamond or tick ("o" in Courier New, "l", "n", "q", "v" in Wingdings).
  constexpr std::u16string_view kBulletLetters = u"olnquvwxz";
  if (!punctuated && (s.size() != 1 || kBulletLetters.find(s.front()) != kNotFound)) {
    return marker;
  }
  const bool lower = IsLower(s.front());
  const bool upper = IsUpper(s.front());
  if (!lower && !upper) return marker;
  for (char16_t c : s) {
    if (lower ? !IsLower(c) : !IsUpper(c)) return marker;
  }
  marker.ordered = true;
  // A Roman numeral needs more than one letter (or is "i"); the same letter repeated is
  // the letters' own second round ("bb"), except where Roman numerals repeat it too.
  const bool repeated = s.find_first_not_of(s.front()) == std::u16string_view::npos;
  const bool romanRepeat = std::u16string_view(u"ixcmIXCM").find(s.front()) != kNotFound;
  const auto roman = RomanValue(s);
  const bool romanLooking =
      s.front() == u'i' || s.front() == u'I' || (s.size() > 1 && (!repeated || romanRepeat));
  // Where the same list numbered this level before, its kind decides ("v." after "iv.").
  const bool asRoman = (expectedType == u'i' || expectedType == u'I')   ? true
                       : (expectedType == u'a' || expectedType == u'A') ? false
                                                                        : romanLooking;
  if (roman && asRoman) {
    marker.type = lower ? u'i' : u'I';
    marker.start = *roman;
    return marker;
  }
  // Letters count a, b, ... z, then aa, bb, ... as the word processor writes them.
  marker.type = lower ? u'a' : u'A';
  const long letter = (s.front() | 0x20) - u'a' + 1;
  marker.start = static_cast<long>(s.size() - 1) * 26 + letter;
  return marker;
}

void ConvertOfficeLists(engine::Element& root, const PassProgress& progress) {
  struct Item {
    engine::Element* element;
    std::size_t depth;
  };
  const LevelFormats formats = ReadDocumentListFormats(root);
  Numbering numbering{formats, {}};
  std::vector<Item> stack{{&root, 0}};
  while (!stack.empty()) {
    const Item at = stack.back();
    stack.pop_back();
    engine::Element& e = *at.element;
    Tick(progress);
    if (e.isMarkup()) continue;
    std::vector<Candidate> candidates;
    if (HoldsListItems(e, candidates)) GatherLists(e, candidates, numbering);
    if (at.depth >= kMaxPassDepth) continue;
    const auto& children = e.childNodes();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (engine::Element* child = (*it)->asElement()) stack.push_back({child, at.depth + 1});
    }
  }
}

}  // namespace quillet::html
