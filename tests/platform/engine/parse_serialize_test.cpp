#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/text/text.h"

namespace quillet::engine {
namespace {

std::string BodyHtml(std::u16string_view html) {
  auto body = CreateElement(TagId::BODY);
  ParseFragmentInto(*body, html);
  return text::ToUtf8(body->innerHTML());
}

TEST(Smoke, Basic) {
  EXPECT_EQ(BodyHtml(u"<p class=\"MsoNormal\">Hi<o:p></o:p></p>"),
            "\r\n<P class=MsoNormal>Hi<o:p></o:p></P>");
}

}  // namespace
}  // namespace quillet::engine
