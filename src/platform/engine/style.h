// The style object of an element: CSS declarations read from and written to its style
// attribute ("name: value; name: value").
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/node.h"

namespace quillet::engine {

class Style {
 public:
  explicit Style(ElementPtr element) : element_(std::move(element)) {}

  // Value of the last declaration of that property (case-insensitive), or empty.
  std::u16string getPropertyValue(std::u16string_view property) const;
  // Sets or replaces the declaration; an empty value removes it, and the style
  // attribute goes when no declaration is left.
  void setProperty(std::u16string_view property, std::u16string_view value);

  std::u16string fontFamily() const { return getPropertyValue(u"font-family"); }
  void setFontFamily(std::u16string_view v) { setProperty(u"font-family", v); }
  std::u16string fontSize() const { return getPropertyValue(u"font-size"); }
  void setFontSize(std::u16string_view v) { setProperty(u"font-size", v); }
  std::u16string backgroundColor() const { return getPropertyValue(u"background-color"); }
  void setBackgroundColor(std::u16string_view v) { setProperty(u"background-color", v); }
  std::u16string color() const { return getPropertyValue(u"color"); }
  void setColor(std::u16string_view v) { setProperty(u"color", v); }
  std::u16string width() const { return getPropertyValue(u"width"); }
  void setWidth(std::u16string_view v) { setProperty(u"width", v); }
  std::u16string height() const { return getPropertyValue(u"height"); }
  void setHeight(std::u16string_view v) { setProperty(u"height", v); }
  std::u16string textAlign() const { return getPropertyValue(u"text-align"); }
  void setTextAlign(std::u16string_view v) { setProperty(u"text-align", v); }
  // The whole declaration text (the style attribute's value).
  std::u16string cssText() const;

 private:
  ElementPtr element_;
};

}  // namespace quillet::engine
