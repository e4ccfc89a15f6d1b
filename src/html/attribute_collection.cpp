/*
 * Holds HTML attributes as shared CAttribute objects in an ordered vector of entries, each under a
 * key matched case-insensitively. AddFromHtml parses opening-tag text and replaces repeats.
 * IndexOf scans small collections; for larger ones it lazily builds a folded-key hash index that
 * grows on appends and is discarded on every Erase. The collection is written out as text by
 * toHtml and toXhtml or back into an element by UpdateHTMLElement, and Intersect prunes it against
 * another collection.
 */
#include "html/attribute_collection.h"

#include "html/element_access.h"
#include "html/parse_html.h"
#include "platform/engine/entities.h"
#include "platform/engine/node.h"
#include "platform/engine/serializer.h"
#include "platform/text/text.h"

namespace quillet::html {
namespace {

// Value stored for a present valueless attribute; a valueless attribute holding anything else is
// treated as absent when written.
constexpr std::u16string_view kPresent = u"True";

bool OnlySpaces(std::u16string_view s) {
  return s.find_first_not_of(u' ') == kNotFound;
}

std::u16string TrimTrailingSpaces(std::u16string_view s) {
  const std::size_t end = s.find_last_not_of(u' ');
  return std::u16string(end == kNotFound ? std::u16string_view() : s.substr(0, end + 1));
}

// Collections up to this size are searched entry by entry; larger ones through an index.
constexpr std::size_t kLinearSearchLimit = 16;

// The key as EqualsIgnoreCase compares it: each unit folded on its own.
std::u16string FoldUnits(std::u16string_view key) {
  // Both lookup paths must agree: keys that EqualsIgnoreCase calls equal must fold to the same
  // string, or a 17-entry collection would miss a key that a 16-entry one finds.
  std::u16string folded(key);
  for (char16_t& c : folded)
    c = text::FoldChar(c);
  return folded;
}

bool IsWritten(const CAttribute& a) {
  return a.HasHtmlValue() ? !a.nodeValue().empty() : a.nodeValue() == kPresent;
}

}  // namespace

std::u16string DecodeAttributeText(std::u16string_view written) {
  return DecodeCharacterReferences(written, true);
}

std::u16string DecodeCharacterReferences(std::u16string_view written, bool inAttribute) {
  std::u16string value;
  value.reserve(written.size());
  for (std::size_t i = 0; i < written.size();) {
    if (written[i] == u'&') {
      // DecodeReference yields the code point and how many units it consumed; when it finds no
      // reference, the '&' is copied as plain text.
      if (auto ref = engine::DecodeReference(written, i, inAttribute)) {
        engine::AppendCodePoint(value, ref->codePoint);
        i += ref->length;
        continue;
      }
    }
    value.push_back(written[i++]);
  }
  return value;
}

void CAttribute::Init(std::u16string name, std::u16string value, bool hasHtmlValue) {
  name_ = std::move(name);
  value_ = std::move(value);
  hasHtmlValue_ = hasHtmlValue;
}

std::u16string CAttribute::toHtml() const {
  if (name_.empty() || (hasHtmlValue_ && value_.empty())) return {};
  if (hasHtmlValue_) return FormatAttr(name_, value_);
  return u" " + name_;
}

std::u16string CAttribute::toXhtml() const {
  if (name_.empty() || (hasHtmlValue_ && value_.empty())) return {};
  if (hasHtmlValue_) return FormatAttr(name_, value_);
  const std::u16string lower = text::ToLower(name_);
  return FormatAttr(lower, lower);
}

std::size_t CAttributeCollection::IndexOf(std::u16string_view key) const {
  // An empty key never matches, so entries added without a key are reachable only by position.
  if (key.empty()) return kNotFound;
  if (entries_.size() <= kLinearSearchLimit) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (text::EqualsIgnoreCase(entries_[i].key, key)) return i;
    }
    return kNotFound;
  }
  // Entries are only ever appended between erases, so the index grows at its end.
  for (; indexed_ < entries_.size(); ++indexed_) {
    const std::u16string& k = entries_[indexed_].key;
    // emplace keeps the first position for a repeated folded key, like the linear scan returning
    // its first match; keyless entries stay out of the index.
    if (!k.empty()) byKey_.emplace(FoldUnits(k), indexed_);
  }
  const auto it = byKey_.find(FoldUnits(key));
  return it == byKey_.end() ? kNotFound : it->second;
}

void CAttributeCollection::Erase(std::size_t index) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  // Every later position shifts down by one, so the index is dropped and rebuilt on the next large
  // lookup.
  byKey_.clear();
  indexed_ = 0;
}

void CAttributeCollection::Add(AttributePtr attribute, std::u16string_view key) {
  if (!attribute || IndexOf(key) != kNotFound) return;
  entries_.push_back(Entry{std::u16string(key), std::move(attribute)});
}

AttributePtr CAttributeCollection::Item(std::size_t index) const {
  return index < entries_.size() ? entries_[index].attribute : nullptr;
}

AttributePtr CAttributeCollection::Item(std::u16string_view key) const {
  const std::size_t i = IndexOf(key);
  return i == kNotFound ? nullptr : entries_[i].attribute;
}

void CAttributeCollection::Remove(std::size_t index) {
  if (index >= entries_.size()) throw AttributeNotFound("no attribute at that position");
  Erase(index);
}

void CAttributeCollection::Remove(std::u16string_view key) {
  const std::size_t i = IndexOf(key);
  if (i == kNotFound) throw AttributeNotFound("no attribute under that name");
  Remove(i);
}

CAttributeCollection CAttributeCollection::duplicate() const {
  CAttributeCollection copy;
  // Entries are re-keyed by name, and a later attribute whose name is already present is dropped.
  for (const auto& entry : entries_)
    copy.Add(entry.attribute, entry.attribute->NodeName());
  return copy;
}

std::u16string CAttributeCollection::DebugText() const {
  std::u16string out;
  for (const auto& entry : entries_) {
    out += entry.attribute->NodeName() + u"(" + entry.attribute->nodeValue() + u") ";
  }
  return out;
}

std::u16string CAttributeCollection::toHtml() const {
  std::u16string out;
  for (const auto& entry : entries_) {
    if (IsWritten(*entry.attribute)) out += entry.attribute->toHtml();
  }
  return out;
}

std::u16string CAttributeCollection::toXhtml() const {
  std::u16string out;
  for (const auto& entry : entries_) {
    if (IsWritten(*entry.attribute)) out += entry.attribute->toXhtml();
  }
  return out;
}

void CAttributeCollection::AddFromHtml(std::u16string_view s) {
  const std::size_t n = s.size();
  std::size_t pos = 0;
  // The first "=" at or after pos, looked for again only once pos has passed it, so that
  // many valueless attributes do not each search the rest of the text.
  std::size_t nextEquals = s.find(u'=');
  while (pos < n) {
    while (pos < n && IsWhitespace(s[pos]))
      ++pos;
    if (pos >= n) break;
    if (nextEquals != kNotFound && nextEquals < pos) nextEquals = s.find(u'=', pos);
    const std::size_t q = nextEquals;
    const std::size_t b = s.find(u' ', pos);
    std::u16string name;
    bool valued = false;
    // Example: for "b c = x" the first pass has pos 0, q 4 and b 1; the text from b to q, " c ",
    // is not all spaces, so b becomes valueless. The next pass has pos 2, q 4 and b 3; " " is all
    // spaces, so "c " trimmed to c takes the value after q.
    if (q != kNotFound && (b == kNotFound || q < b)) {
      name = s.substr(pos, q - pos);
      valued = true;
    } else if (q != kNotFound && OnlySpaces(s.substr(b, q - b))) {
      name = TrimTrailingSpaces(s.substr(pos, q - pos));  // spaces around "="
      valued = true;
    } else if (b != kNotFound) {
      name = s.substr(pos, b - pos);
    } else {
      name = s.substr(pos);
    }

    std::u16string value;
    if (valued) {
      // ParseAttributeValue starts just past "="; pos moves to the end of the value including any
      // quotes, and a quoted value then loses its first and last units.
      AttributeValue v = ParseAttributeValue(q + 1, s);
      pos = v.start + v.length;
      if (v.quoted) {
        v.start += 1;
        v.length -= 2;
      }
      value = s.substr(v.start, v.length);
    } else {
      value = kPresent;
      pos = b == kNotFound ? n : b;
    }

    auto attribute = std::make_shared<CAttribute>(std::move(name), std::move(value), valued);
    // A repeat removes the earlier entry before adding, so the new object lands at the end and the
    // index is rebuilt on the next large lookup.
    const std::size_t existing = IndexOf(attribute->NodeName());
    if (existing != kNotFound) Erase(existing);
    Add(attribute, attribute->NodeName());
    pos += 1;
  }
}

void CAttributeCollection::AddFromHTMLElement(const engine::Element& element) {
  if (element.isMarkup()) return;
  const std::u16string outer = GetOpeningTag(element);
  // An opening tag without attributes has no space after its name, so this case-insensitive search
  // fails and nothing is added.
  const std::u16string look = u"<" + std::u16string(element.TagName()) + u" ";
  const std::size_t s = text::FindIgnoreCase(outer, look);
  if (s == kNotFound) return;
  const TagEnd e = FindTagEnd(s, outer);
  if (e.position == kNotFound) return;
  const std::size_t from = s + look.size();
  if (e.position > from) AddFromHtml(std::u16string_view(outer).substr(from, e.position - from));
}

void CAttributeCollection::UpdateHTMLElement(engine::Element& element) const {
  for (const auto& entry : entries_) {
    const CAttribute& a = *entry.attribute;
    if (a.NodeName().empty()) continue;
    if (a.HasHtmlValue()) {
      if (!a.nodeValue().empty()) {
        element.setAttribute(a.NodeName(), DecodeAttributeText(a.nodeValue()), engine::kIgnoreCase);
      } else {
        element.removeAttribute(a.NodeName(), engine::kIgnoreCase);
      }
    } else if (a.nodeValue() == kPresent) {
      // A boolean attribute: present without a value.
      auto& attributes = element.mutableAttributes();
      // The element's list is edited directly, so a matching attribute keeps its place and only
      // loses its value; a missing one is appended.
      bool found = false;
      for (auto& existing : attributes) {
        if (text::EqualsIgnoreCase(existing.name, a.NodeName())) {
          existing.value.clear();
          existing.hasValue = false;
          found = true;
          break;
        }
      }
      if (!found) attributes.push_back(engine::Attribute{a.NodeName(), u"", false});
    } else {
      // A valueless attribute holding anything other than True, such as False, is removed.
      element.removeAttribute(a.NodeName(), engine::kIgnoreCase);
    }
  }
}

void CAttributeCollection::Intersect(const CAttributeCollection& other, bool compareValues) {
  if (compareValues) {
    for (const auto& o : other.entries_) {
      const std::size_t i = IndexOf(o.attribute->NodeName());
      if (i == kNotFound) continue;
      if (text::ToLower(entries_[i].attribute->nodeValue()) !=
          text::ToLower(o.attribute->nodeValue())) {
        Erase(i);
      }
    }
  }
  // i advances only when the entry stays, because Erase moves the next entry into position i;
  // names are compared, not the stored keys.
  for (std::size_t i = 0; i < entries_.size();) {
    if (other.IndexOf(entries_[i].attribute->NodeName()) != kNotFound) {
      ++i;
    } else {
      Erase(i);
    }
  }
}

}  // namespace quillet::html
