/*
 * Implements an in-memory property bag and the conversions the control applies to bag values. The
 * bag keeps values in a map keyed by case-folded names, plus a separate list of the names as first
 * written. Each conversion first dereferences the variant; it returns nullopt when the value
 * cannot be converted, so the caller can keep its current setting.
 */
#include "control/property_bag.h"

#include <cmath>
#include <limits>

#include "platform/text/number.h"
#include "platform/text/text.h"

namespace quillet::control {

std::optional<com::Variant> MemoryPropertyBag::Read(std::u16string_view name) {
  if (const com::Variant* v = Find(name)) return *v;
  return std::nullopt;
}

void MemoryPropertyBag::Write(std::u16string_view name, const com::Variant& value,
                              const com::Variant& /*defaultValue*/) {
  Set(name, value);
}

void MemoryPropertyBag::Set(std::u16string_view name, com::Variant value) {
  // Folding the name makes "FontSize" and "fontsize" the same entry.
  const std::u16string key = text::Fold(name);
  // Only the first spelling is recorded in order_; a later write under another case updates the
  // value without adding a second name.
  if (!values_.contains(key)) order_.emplace_back(name);
  values_[key] = std::move(value);
}

bool MemoryPropertyBag::Has(std::u16string_view name) const {
  return Find(name) != nullptr;
}

const com::Variant* MemoryPropertyBag::Find(std::u16string_view name) const {
  const auto it = values_.find(text::Fold(name));
  return it == values_.end() ? nullptr : &it->second;
}

std::optional<bool> VariantToBool(const com::Variant& value) {
  // Deref reads through a by-reference variant, so a referenced value converts the same way as a
  // direct one.
  const com::Variant& v = value.Deref();
  if (const bool* b = v.Get<bool>()) return *b;
  if (const auto* i = v.Get<std::int16_t>()) return *i != 0;
  if (const auto* i = v.Get<std::int32_t>()) return *i != 0;
  if (const auto* d = v.Get<double>()) return *d != 0;
  if (const auto* s = v.Get<com::Bstr>()) {
    const std::u16string_view t = text::TrimSpaces(*s);
    if (text::EqualsIgnoreCase(t, u"true") || text::EqualsIgnoreCase(t, u"yes")) return true;
    if (text::EqualsIgnoreCase(t, u"false") || text::EqualsIgnoreCase(t, u"no")) return false;
    // Spaces are trimmed first, and only digits, signs, "." and "e" are allowed, so " 0 " gives
    // false, "2" gives true, and "2px" gives nullopt.
    const bool numeric = !t.empty() && t.find_first_not_of(u"0123456789+-.eE") == t.npos;
    if (auto n = text::LeadingNumber(t); n && numeric) return *n != 0;
  }
  return std::nullopt;
}

std::optional<std::u16string> VariantToText(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  // An empty variant counts as empty text, not as a failed conversion.
  if (v.IsEmpty()) return std::u16string();
  com::Variant text;
  if (com::Failed(v.ChangeType(com::VT_BSTR, text))) return std::nullopt;
  const com::Bstr* converted = text.Get<com::Bstr>();
  if (converted == nullptr) return std::nullopt;
  return *converted;
}

std::optional<std::int16_t> VariantToFontSize(const com::Variant& value) {
  const auto text = VariantToText(value);
  if (!text) return std::nullopt;
  // Text that does not start with a number becomes 0. With the default rounding mode, halves go to
  // the even neighbour: "12.5" gives 12 and "13.5" gives 14.
  const double n = std::nearbyint(text::LeadingNumber(*text).value_or(0.0));
  // Values outside -32768..32767 give nullopt instead of a wrapped number.
  if (n < std::numeric_limits<std::int16_t>::min() ||
      n > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(n);
}

}  // namespace quillet::control
