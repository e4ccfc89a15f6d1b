// Spaces the person types: ordinary ones once something follows them, no-break ones only
// where a reload would drop them, and no-break spaces of the loaded document left alone.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

// Keys besides text; each other entry is typed as one key.
constexpr std::u16string_view kBackspace = u"\b";
constexpr std::u16string_view kDelete = u"\x7f";

struct SpacesCase {
  const char16_t* body;
  const char16_t* at;  // the caret starts after this text (before it when `before`)
  std::vector<std::u16string_view> keys;
  const char16_t* after;
  bool before = false;
};

class TypedSpacesTest : public ::testing::Test {
 protected:
  void Load(std::u16string_view body) {
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
  }
  std::u16string Body() const { return editor.DOM().body()->innerHTML(); }
  void Press(std::u16string_view key) {
    if (key == kBackspace) return editor.PressBackspace();
    if (key == kDelete) return editor.PressDelete();
    editor.TypeText(key);
  }
  EditingComponent editor{[](std::function<void()>) {}};
};

TEST_F(TypedSpacesTest, TypingSequences) {
  const SpacesCase cases[] = {
      // A space at the end of the paragraph shows as a no-break space until text follows.
      {u"<P>x</P><P>&nbsp;</P>", nullptr, {u"a", u" "}, u"\r\n<P>x</P>\r\n<P>a&nbsp;</P>"},
      {u"<P>x</P><P>&nbsp;</P>", nullptr, {u"a", u" ", u"b"}, u"\r\n<P>x</P>\r\n<P>a b</P>"},
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"s", u"t", u"a", u"r", u"t", u" ", u"H", u"e", u"l", u"l", u"o", u" ", u"w", u"o", u"r",
        u"l", u"d"},
       u"\r\n<P>x</P>\r\n<P>start Hello world</P>"},
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"start Hello world"},
       u"\r\n<P>x</P>\r\n<P>start Hello world</P>"},
      // Spaces in a row alternate, starting with an ordinary one.
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"a", u" ", u" ", u"b"},
       u"\r\n<P>x</P>\r\n<P>a &nbsp;b</P>"},
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"a", u" ", u" ", u" "},
       u"\r\n<P>x</P>\r\n<P>a &nbsp;&nbsp;</P>"},
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"a", u" ", u" ", u" ", u"b"},
       u"\r\n<P>x</P>\r\n<P>a &nbsp; b</P>"},
      {u"<P>a b</P>", u"a", {u" "}, u"\r\n<P>a &nbsp;b</P>"},
      // At a paragraph's start.
      {u"<P>x</P><P>&nbsp;</P>", nullptr, {u" ", u"a"}, u"\r\n<P>x</P>\r\n<P>&nbsp;a</P>"},
      {u"<P>Hello</P>", u"Hello", {u" "}, u"\r\n<P>&nbsp;Hello</P>", true},
      {u"<P>Hello</P>", u"Hello", {u"A", u" "}, u"\r\n<P>A Hello</P>", true},
      // Backspace and Delete leave the spaces they uncover as a reload shows them.
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"a", u" ", u"b", kBackspace},
       u"\r\n<P>x</P>\r\n<P>a&nbsp;</P>"},
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"a", u" ", u"b", kBackspace, u"c"},
       u"\r\n<P>x</P>\r\n<P>a c</P>"},
      {u"<P>x</P><P>&nbsp;</P>",
       nullptr,
       {u"a", u" ", u" ", kBackspace, u"b"},
       u"\r\n<P>x</P>\r\n<P>a b</P>"},
      {u"<P>ab c</P>", u"ab ", {kDelete}, u"\r\n<P>ab&nbsp;</P>"},
      {u"<P>a b c</P>", u"a ", {kDelete}, u"\r\n<P>a &nbsp;c</P>"},
      // No-break spaces of the document stay where the typing does not reach them.
      {u"<P>a&nbsp;b</P><P>c</P>", u"c", {u" ", u"d"}, u"\r\n<P>a&nbsp;b</P>\r\n<P>c d</P>"},
      {u"<P>x&nbsp;y end</P>", u"end", {u" ", u"z"}, u"\r\n<P>x&nbsp;y end z</P>"},
      // Preformatted text keeps its spaces as typed.
      {u"<PRE>a</PRE>", u"a", {u" ", u" ", u"b"}, u"\r\n<PRE>a  b</PRE>"},
  };
  for (const SpacesCase& c : cases) {
    Load(c.body);
    if (c.at != nullptr) {
      ASSERT_TRUE(editor.SelectText(c.at));
      const TextRange range = editor.SelectionRange();
      const Boundary caret = c.before ? range.start() : range.end();
      editor.SelectRange(caret, caret);
    } else {
      // The caret goes into the last paragraph.
      const Element& body = *editor.DOM().body();
      const Boundary caret{body.childNodes().back()->asElement()->childNodes().back(), 0};
      editor.SelectRange(caret, caret);
    }
    std::u16string keys;
    for (std::u16string_view key : c.keys)
      keys += key == kBackspace ? u"<BS>" : key == kDelete ? u"<DEL>" : std::u16string(key) + u"|";
    SCOPED_TRACE(text::ToUtf8(std::u16string(c.body) + u" typing " + keys));
    for (std::u16string_view key : c.keys)
      Press(key);
    EXPECT_EQ(Body(), c.after) << text::ToUtf8(Body());
  }
}

}  // namespace
}  // namespace quillet::editing
