/*
 * Reads the number at the start of a text by copying only its accepted ASCII characters into a
 * narrow string for strtod. Writes doubles with printf's %.15g and widens the result to UTF-16.
 */
#include "platform/text/number.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillet::text {
namespace {

bool IsDigit(std::u16string_view s, std::size_t i) {
  return i < s.size() && s[i] >= u'0' && s[i] <= u'9';
}

void TakeDigits(std::u16string_view s, std::size_t& i, std::string& out) {
  while (IsDigit(s, i))
    out.push_back(static_cast<char>(s[i++]));
}

}  // namespace

std::optional<double> LeadingNumber(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
    ++i;
  std::string number;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) number.push_back(static_cast<char>(s[i++]));
  const std::size_t before = number.size();
  TakeDigits(s, i, number);
  bool any = number.size() > before;
  if (i < s.size() && s[i] == u'.') {
    number.push_back('.');
    const std::size_t dot = number.size();
    ++i;
    TakeDigits(s, i, number);
    any = any || number.size() > dot;
  }
  // At least one digit must appear before or after the point: "." and "-" give nullopt, while
  // "+.5" gives 0.5.
  if (!any) return std::nullopt;
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    std::size_t k = i + 1;
    std::string exponent = "e";
    if (k < s.size() && (s[k] == u'-' || s[k] == u'+'))
      exponent.push_back(static_cast<char>(s[k++]));
    // The exponent is kept only when digits follow it: "3e+" reads as 3, and "-12.5e3x" reads as
    // -12500.
    if (IsDigit(s, k)) {
      TakeDigits(s, k, exponent);
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

std::u16string FormatGeneralNumber(double value) {
  char buffer[64];
  // With %.15g, magnitudes of 1e15 and above switch to exponent form, so 1e20 gives "1e+20", while
  // 1.0/3 gives "0.333333333333333".
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::u16string out;
  for (const char* p = buffer; *p != '\0'; ++p)
    out.push_back(static_cast<char16_t>(*p));
  return out;
}

}  // namespace quillet::text
