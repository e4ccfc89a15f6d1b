/*
 * Formats a Guid as braced upper-case hex: data1 in 8 digits, data2 and data3 in 4 each, and each
 * data4 byte in 2.
 */
#include "platform/com/guid.h"

namespace quillet::com {
namespace {

void AppendHex(std::u16string& out, std::uint32_t value, int digits) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::u16string FormatGuid(const Guid& guid) {
  std::u16string out = u"{";
  AppendHex(out, guid.data1, 8);
  out += u'-';
  AppendHex(out, guid.data2, 4);
  out += u'-';
  AppendHex(out, guid.data3, 4);
  out += u'-';
  for (std::size_t i = 0; i < 8; ++i) {
    // Splits data4 into a 4-digit group and a 12-digit group.
    if (i == 2) out += u'-';
    AppendHex(out, guid.data4[i], 2);
  }
  out += u'}';
  return out;
}

}  // namespace quillet::com
