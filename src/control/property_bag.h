// The container's property bag: named values the control reads when it is loaded and writes
// when the container saves.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

namespace quillet::control {

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  // The stored value, or nullopt when the bag has no such entry.
  virtual std::optional<com::Variant> Read(std::u16string_view name) = 0;
  // Stores value; a container may leave out a value equal to its default.
  virtual void Write(std::u16string_view name, const com::Variant& value,
                     const com::Variant& defaultValue) = 0;
};

// A bag in memory, for tests and command-line containers. Names compare without case.
class MemoryPropertyBag : public PropertyBag {
 public:
  std::optional<com::Variant> Read(std::u16string_view name) override;
  void Write(std::u16string_view name, const com::Variant& value,
             const com::Variant& defaultValue) override;
  void Set(std::u16string_view name, com::Variant value);
  bool Has(std::u16string_view name) const;
  const com::Variant* Find(std::u16string_view name) const;
  // Names in the order they were first written or set.
  const std::vector<std::u16string>& Names() const { return order_; }

 private:
  std::map<std::u16string, com::Variant> values_;  // keyed by folded name
  std::vector<std::u16string> order_;
};

// Conversions the control applies to bag values; nullopt when the value does not convert.
std::optional<bool> VariantToBool(const com::Variant& value);
std::optional<std::u16string> VariantToText(const com::Variant& value);
// The value as text read back as a number, rounded to a 16-bit integer.
std::optional<std::int16_t> VariantToFontSize(const com::Variant& value);

}  // namespace quillet::control
