/*
 * Looks up the elements of a fixed list by index, or by an id or name attribute value.
 */
#include "platform/engine/collection.h"

namespace quillet::engine {
namespace {

// Both the attribute's name and its value are compared ignoring ASCII case.
bool Matches(const Element& e, std::u16string_view idOrName) {
  for (const Attribute& a : e.attributes()) {
    if ((EqualsAsciiIgnoreCase(a.name, u"id") || EqualsAsciiIgnoreCase(a.name, u"name")) &&
        EqualsAsciiIgnoreCase(a.value, idOrName)) {
      return true;
    }
  }
  return false;
}

}  // namespace

ElementPtr ElementCollection::item(std::size_t index) const {
  // An index past the end gives null.
  return index < items_.size() ? items_[index] : nullptr;
}

ElementCollection ElementCollection::namedItems(std::u16string_view idOrName) const {
  std::vector<ElementPtr> found;
  for (const ElementPtr& e : items_) {
    if (Matches(*e, idOrName)) found.push_back(e);
  }
  return ElementCollection(std::move(found));
}

ElementPtr ElementCollection::namedItem(std::u16string_view idOrName) const {
  for (const ElementPtr& e : items_) {
    // The first match in list order wins.
    if (Matches(*e, idOrName)) return e;
  }
  return nullptr;
}

}  // namespace quillet::engine
