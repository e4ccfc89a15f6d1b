#include "html/office_lists.h"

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
  info.level = *level;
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
  };
  std::vector<Frame> stack{{&paragraph, 0}};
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
      for (std::size_t j = i + 1; j < children.size(); ++j) {
        const engine::Element* end = children[j]->asElement();
        if (end != nullptr && end->isMarkup() &&
            ClassifyConditional(end->markup()) == Conditional::End) {
          return MarkerRange{frame.element, i, j};
        }
      }
      continue;
    }
    if (IsIgnoredListSpan(*e)) return MarkerRange{frame.element, i, i};
    if (!e->isMarkup() && e->hasChildNodes() && stack.size() < kMaxPassDepth) {
      stack.push_back({e, 0});
    }
  }
  return std::nullopt;
}

struct ListItem {
  ItemInfo info;
  std::optional<MarkerRange> marker;
};

// A paragraph that is a list item: it carries an mso-list of a list and level, or (when
// its list comes from its class) holds a "supportLists" marker.
std::optional<ListItem> ReadListParagraph(engine::Element& p) {
  if (p.tagId() != engine::TagId::P) return std::nullopt;
  ListItem item;
  const auto style = p.getAttribute(u"style");
  const std::u16string msoList = style ? StyleDeclarationValue(*style, u"mso-list") : u"";
  if (!msoList.empty()) {
    auto info = ReadMsoList(msoList);
    if (!info) return std::nullopt;
    item.info = std::move(*info);
    item.marker = FindMarker(p);
    return item;
  }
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

engine::ElementPtr NewList(const ListMarker& marker) {
  engine::ElementPtr list =
      engine::CreateElement(marker.ordered ? engine::TagId::OL : engine::TagId::UL);
  if (marker.ordered) {
    list->setAttribute(u"type", std::u16string(1, marker.type));
    if (marker.start != 1)
      list->setAttribute(u"start", std::u16string(text::FromUtf8(std::to_string(marker.start))));
  }
  return list;
}

// The paragraph as a list item: its attributes and content, without the indentation and
// tab stops that placed its marker (the list's nesting places it now).
engine::ElementPtr NewItem(engine::Element& paragraph) {
  engine::ElementPtr item = engine::CreateElement(engine::TagId::LI);
  item->mutableAttributes() = paragraph.attributes();
  if (auto style = item->getAttribute(u"style")) {
    const auto indentation = [](std::u16string_view property) {
      return text::EqualsIgnoreCase(property, u"margin-left") ||
             text::EqualsIgnoreCase(property, u"text-indent") ||
             text::EqualsIgnoreCase(property, u"tab-stops");
    };
    if (RemoveStyleDeclarations(*style, indentation) > 0) {
      if (style->empty()) {
        item->removeAttribute(u"style");
      } else {
        item->setAttribute(u"style", *style);
      }
    }
  }
  for (auto& child : paragraph.takeChildren())
    item->appendChild(std::move(child));
  return item;
}

// White space that only separates blocks (a non-breaking space is text).
bool IsBlankText(const engine::Node& node) {
  const engine::Text* t = node.asText();
  return t != nullptr && t->data().find_first_not_of(u" \t\r\n\f") == std::u16string::npos;
}

// Rebuilds the element's child list with its list paragraphs gathered into lists.
// The numbering type each level of each list had so far ("l0 lfo1/2" → 'i').
using KnownTypes = std::unordered_map<std::u16string, char16_t>;

// The item's marker read as its list numbered that level before, which it then notes.
ListMarker ReadItemMarker(const ListItem& item, KnownTypes& known) {
  if (!item.marker) return {};
  std::u16string key = item.info.id;
  key += u'/';
  key += text::FromUtf8(std::to_string(item.info.level));
  const auto it = known.find(key);
  const ListMarker marker =
      ReadListMarker(TakeMarker(*item.marker), it == known.end() ? u'\0' : it->second);
  if (marker.ordered) known[key] = marker.type;
  return marker;
}

void GatherLists(engine::Element& parent, std::vector<std::optional<ListItem>>& items,
                 KnownTypes& known) {
  struct Open {
    long level;
    engine::ElementPtr list;
  };
  std::vector<Open> open;
  std::u16string openId;
  std::vector<engine::NodePtr> pendingBlanks;
  std::vector<engine::NodePtr> children = parent.takeChildren();
  for (std::size_t n = 0; n < children.size(); ++n) {
    engine::NodePtr& node = children[n];
    if (!items[n]) {
      if (!open.empty() && IsBlankText(*node)) {
        pendingBlanks.push_back(std::move(node));
        continue;
      }
      open.clear();
      for (auto& blank : pendingBlanks)
        parent.appendChild(std::move(blank));
      pendingBlanks.clear();
      parent.appendChild(std::move(node));
      continue;
    }
    ListItem& item = *items[n];
    if (!open.empty() && item.info.id != openId) {
      open.clear();
      for (auto& blank : pendingBlanks)
        parent.appendChild(std::move(blank));
    }
    // White space between two items of one list stood between their paragraphs; it goes.
    pendingBlanks.clear();
    openId = item.info.id;
    auto& paragraph = static_cast<engine::Element&>(*node);
    const ListMarker marker = ReadItemMarker(item, known);
    while (!open.empty() && open.back().level > item.info.level)
      open.pop_back();
    if (open.empty() || open.back().level < item.info.level) {
      engine::ElementPtr list = NewList(marker);
      if (open.empty()) {
        parent.appendChild(list);
      } else {
        // A deeper level nests in the last item of the list above it.
        open.back().list->lastChild()->asElement()->appendChild(list);
      }
      open.push_back({item.info.level, list});
    }
    open.back().list->appendChild(NewItem(paragraph));
  }
  for (auto& blank : pendingBlanks)
    parent.appendChild(std::move(blank));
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
  KnownTypes known;
  std::vector<Item> stack{{&root, 0}};
  while (!stack.empty()) {
    const Item at = stack.back();
    stack.pop_back();
    engine::Element& e = *at.element;
    Tick(progress);
    if (e.isMarkup()) continue;
    std::vector<std::optional<ListItem>> items;
    bool any = false;
    for (const auto& node : e.childNodes()) {
      engine::Element* child = node->asElement();
      items.push_back(child != nullptr ? ReadListParagraph(*child) : std::nullopt);
      any = any || items.back().has_value();
    }
    if (any) GatherLists(e, items, known);
    if (at.depth >= kMaxPassDepth) continue;
    const auto& children = e.childNodes();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (engine::Element* child = (*it)->asElement()) stack.push_back({child, at.depth + 1});
    }
  }
}

}  // namespace quillet::html
