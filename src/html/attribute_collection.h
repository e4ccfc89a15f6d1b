// CAttribute and CAttributeCollection: HTML attributes read from tags and elements, keyed
// case-insensitively by name, compared, intersected, written back into elements and
// printed as HTML or XHTML attribute text.
//
// Attribute objects are shared: adding one to a collection never copies it, so a change of
// its value through one collection is seen through every other that holds it.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::engine {
class Element;
}

namespace quillet::html {

class CAttribute {
 public:
  CAttribute() = default;
  CAttribute(std::u16string name, std::u16string value, bool hasHtmlValue) {
    Init(std::move(name), std::move(value), hasHtmlValue);
  }

  void Init(std::u16string name, std::u16string value, bool hasHtmlValue);
  // True for name=value attributes, false for valueless ones such as NOWRAP.
  bool HasHtmlValue() const { return hasHtmlValue_; }
  // The value without quotes; "True" for a valueless attribute that is present.
  const std::u16string& nodeValue() const { return value_; }
  void setNodeValue(std::u16string value) { value_ = std::move(value); }
  // The name as written in the source.
  const std::u16string& NodeName() const { return name_; }

  // " name=value" with the name lower-cased and the value quoted, or " NAME" for a
  // valueless attribute; empty for an empty name or an empty value.
  std::u16string toHtml() const;
  // As toHtml, but a valueless attribute is written as name="name" in lower case.
  std::u16string toXhtml() const;

 private:
  std::u16string name_;
  std::u16string value_;
  bool hasHtmlValue_ = false;
};

using AttributePtr = std::shared_ptr<CAttribute>;

// An attribute value as written in HTML ("a &amp; b") as the value it stands for ("a & b").
std::u16string DecodeAttributeText(std::u16string_view written);
// Text with its character references read as the characters they stand for; inAttribute
// leaves a name without ";" that is followed by "=" alone, as attribute values do.
std::u16string DecodeCharacterReferences(std::u16string_view written, bool inAttribute);

// Raised by Remove for an index or key the collection does not have.
class AttributeNotFound : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class CAttributeCollection {
 public:
  // Adds attribute under key (case-insensitive); an empty key adds it without a key. A
  // null attribute, or a key already present, changes nothing.
  void Add(AttributePtr attribute, std::u16string_view key);
  // The attribute at a 0-based position or under a key, or null.
  AttributePtr Item(std::size_t index) const;
  AttributePtr Item(std::u16string_view key) const;
  std::size_t Count() const { return entries_.size(); }
  // Throws AttributeNotFound when there is no such entry.
  void Remove(std::size_t index);
  void Remove(std::u16string_view key);
  void Clear() {
    entries_.clear();
    byKey_.clear();
    indexed_ = 0;
  }

  // Iterates the attributes in order.
  class Iterator;
  Iterator begin() const;
  Iterator end() const;

  // A new collection holding the same attribute objects, each keyed by its name.
  CAttributeCollection duplicate() const;
  // "name(value) " for each attribute, for diagnostics.
  std::u16string DebugText() const;
  // The attributes that are written (a valued one with a non-empty value, a valueless one
  // whose value is "True"), each with its leading space.
  std::u16string toHtml() const;
  std::u16string toXhtml() const;

  // Parses the attribute text of an opening tag (the part after the tag name). A repeated
  // attribute replaces the earlier one and moves to the end.
  void AddFromHtml(std::u16string_view text);
  // Adds the attributes of the element's opening tag.
  void AddFromHTMLElement(const engine::Element& element);
  // Writes every attribute into the element: sets the written ones (their values read as
  // HTML, so "&amp;" stores "&") and removes the others.
  void UpdateHTMLElement(engine::Element& element) const;
  // Keeps only the attributes whose names other also has; with compareValues, only those
  // whose values also agree regardless of case.
  void Intersect(const CAttributeCollection& other, bool compareValues);

 private:
  struct Entry {
    std::u16string key;  // empty: added without a key
    AttributePtr attribute;
  };
  std::size_t IndexOf(std::u16string_view key) const;
  void Erase(std::size_t index);

  std::vector<Entry> entries_;
  // Folded key -> position for the first `indexed_` entries; built only for large
  // collections (one tag can carry thousands of attributes) and dropped on every erase.
  mutable std::unordered_map<std::u16string, std::size_t> byKey_;
  mutable std::size_t indexed_ = 0;
};

class CAttributeCollection::Iterator {
 public:
  using Base = std::vector<Entry>::const_iterator;
  explicit Iterator(Base it) : it_(it) {}
  const AttributePtr& operator*() const { return it_->attribute; }
  Iterator& operator++() {
    ++it_;
    return *this;
  }
  bool operator==(const Iterator&) const = default;

 private:
  Base it_;
};

inline CAttributeCollection::Iterator CAttributeCollection::begin() const {
  return Iterator(entries_.begin());
}
inline CAttributeCollection::Iterator CAttributeCollection::end() const {
  return Iterator(entries_.end());
}

}  // namespace quillet::html
