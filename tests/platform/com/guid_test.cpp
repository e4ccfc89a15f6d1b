/*
 * Checks that MakeGuid, FormatGuid and ParseGuid agree. Fields are read from lowercase text,
 * output is uppercase with braces, a formatted GUID parses back to the same value, and braces are
 * optional on input. Text with a wrong length, a wrong separator, a non-hex digit or wrong
 * brackets does not parse.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

namespace quillet::com {
namespace {

TEST(Guid, FormatsWhatItParses) {
  constexpr Guid g = MakeGuid("{81e1e81f-4998-11d3-8117-004033a00444}");
  EXPECT_EQ(g.data1, 0x81E1E81Fu);
  EXPECT_EQ(g.data2, 0x4998u);
  EXPECT_EQ(g.data3, 0x11D3u);
  // data4 holds the last eight bytes, "8117" followed by "004033a00444", so the first byte is 0x81
  // and the last is 0x44.
  EXPECT_EQ(g.data4[0], 0x81u);
  EXPECT_EQ(g.data4[7], 0x44u);
  EXPECT_EQ(FormatGuid(g), u"{81E1E81F-4998-11D3-8117-004033A00444}");
  EXPECT_EQ(ParseGuid(FormatGuid(g)), g);
  EXPECT_EQ(ParseGuid(u"81E1E81F-4998-11D3-8117-004033A00444"), g);  // braces optional
}

TEST(Guid, RejectsMalformedText) {
  for (std::u16string_view bad :
       {u"", u"{}", u"{81E1E81F-4998-11D3-8117-004033A0044}",
        u"{81E1E81F-4998-11D3-8117-004033A004445}", u"{81E1E81F 4998-11D3-8117-004033A00444}",
        u"{81E1E81G-4998-11D3-8117-004033A00444}", u"(81E1E81F-4998-11D3-8117-004033A00444)"}) {
    // ParseGuid's result is tested as a bool, and false means the text was rejected.
    EXPECT_FALSE(ParseGuid(bad)) << std::string(bad.begin(), bad.end());
  }
}

}  // namespace
}  // namespace quillet::com
