// The dialog field helpers as a person uses them: typing into a number box, attribute
// values through option boxes and check boxes, and the indeterminate state.
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "platform/ui/form.h"
#include "platform/ui/user_actions.h"
#include "tables/num_box.h"
#include "tables/option_box.h"
#include "tables/visual_attribute.h"

namespace quillet::tables {
namespace {

// cboList is a drop-down list that takes no typed text; cboEdit, with the default style, does.
class frmFields : public ui::Form {
 public:
  frmFields() : Form(u"frmFields") {}
  ui::TextBox& txtNumber = Add<ui::TextBox>(u"txtNumber");
  ui::TextBox& txtOther = Add<ui::TextBox>(u"txtOther");
  ui::ComboBox& cboList = Add<ui::ComboBox>(u"cboList", ui::ComboBox::Style::DropDownList);
  ui::ComboBox& cboEdit = Add<ui::ComboBox>(u"cboEdit");
  ui::CheckBox& chkWrap = Add<ui::CheckBox>(u"chkWrap");
};

class FieldHelpersTest : public ::testing::Test {
 protected:
  FieldHelpersTest() { form.Show(); }
  ~FieldHelpersTest() override { form.Unload(); }
  frmFields form;
};

// With limits 1 to 25, a number above the maximum is held to 25 and one below the minimum to 1. A
// minus sign, trailing letters and leading zeros are dropped, text with no digits shows the
// minimum, and empty text stays empty.
TEST_F(FieldHelpersTest, NumberBoxHoldsTypedNumbersWithinItsLimits) {
  struct Case {
    std::u16string typed;
    std::u16string shown;
  } cases[] = {
      {u"30", u"25"}, {u"0", u"1"},   {u"12", u"12"}, {u"-7", u"7"},
      {u"8px", u"8"}, {u"007", u"7"}, {u"abc", u"1"}, {u"", u""},
  };
  CNumBox box;
  box.Init(form.txtNumber);
  box.SetLimits(1, 25);
  for (const auto& c : cases) {
    form.txtNumber.SetText(c.typed);  // pasted whole
    EXPECT_EQ(box.Text(), c.shown) << std::string(c.typed.begin(), c.typed.end());
  }
  // Typed a character at a time, the box is rewritten as the text grows and the caret
  // stays at the end.
  ui::user::ReplaceText(form.txtNumber, u"30");
  EXPECT_EQ(box.Text(), u"25");
  ui::user::ReplaceText(form.txtNumber, u"0");
  EXPECT_EQ(box.Text(), u"1");
  // Typed one character at a time, "2x" is cut back to "2" before the "0" arrives, giving "20".
  ui::user::ReplaceText(form.txtNumber, u"2x0");
  EXPECT_EQ(box.Text(), u"20");
}

TEST_F(FieldHelpersTest, NumberBoxLimitsTypingToTheMaximumsLengthAndSelectsOnFocus) {
  int changes = 0;
  form.txtNumber.Change = [&] { ++changes; };
  CNumBox box;
  // The maximum 999 has three digits, so the box takes at most three characters.
  box.Init(form.txtNumber, 999.0f);
  EXPECT_EQ(form.txtNumber.MaxLength(), 3u);
  ui::user::Type(form.txtNumber, u"12345");
  EXPECT_EQ(box.Text(), u"123");
  EXPECT_GT(changes, 0) << "the dialog's own handler still runs";
  form.txtOther.SetFocus();
  // Moving the focus away and back selects the whole text, all three characters.
  form.txtNumber.SetFocus();
  EXPECT_EQ(form.txtNumber.SelLength(), 3u);
  // Text set by the program keeps its decimal point.
  box.SetText(u"2.5");
  EXPECT_EQ(box.Text(), u"2.5");
}

TEST_F(FieldHelpersTest, OptionBoxMatchesValuesByMode) {
  // Entry 0 is blank. The value list given to Init, ",top,middle,bottom,baseline", lines up with
  // the entries position by position.
  for (const auto* entry : {u"", u"Top", u"Middle", u"Bottom", u"Baseline"})
    form.cboList.AddItem(entry);
  struct Case {
    int mode;
    std::u16string written;
    std::size_t selected;
    std::u16string read;
  } cases[] = {
      {COptionBox::kValueList, u"Bottom", 3, u"bottom"},
      {COptionBox::kValueList, u"center", 0, u""},
      {COptionBox::kValueList, u"", 0, u""},
      {COptionBox::kValueStartsWithEntry, u"middle-ish", 2, u"Middle"},
      {COptionBox::kEntryStartsWithValue, u"base", 4, u"Baseline"},
      {COptionBox::kEntryEqualsValue, u"base", 0, u""},
      {COptionBox::kEntryEqualsValue, u"TOP", 1, u"Top"},
  };
  for (const auto& c : cases) {
    COptionBox box;
    box.Init(form.cboList, c.mode, u",top,middle,bottom,baseline");
    box.SetText(c.written);
    EXPECT_EQ(form.cboList.ListIndex(), c.selected) << c.mode;
    EXPECT_EQ(box.Text(), c.read) << c.mode;
  }
}

TEST_F(FieldHelpersTest, EditableOptionBoxShowsAnUnmatchedValueAsItsText) {
  form.cboEdit.AddItem(u"(none)");
  form.cboEdit.AddItem(u"_blank");
  COptionBox box;
  // With no value list and no matching entry, nothing is selected and the text is kept; a match in
  // another case shows the entry's spelling.
  box.Init(form.cboEdit, COptionBox::kEntryEqualsValue);
  box.SetText(u"myframe");
  EXPECT_EQ(form.cboEdit.ListIndex(), ui::kNoItem);
  EXPECT_EQ(box.Text(), u"myframe");
  box.SetText(u"_BLANK");
  EXPECT_EQ(box.Text(), u"_blank");
}

TEST_F(FieldHelpersTest, CheckBoxAttributeMapsTrueAndFalseToItsCheckedValue) {
  struct Case {
    int checkedValue;
    std::u16string written;
    int shown;
  } cases[] = {
      {0, u"False", 1}, {0, u"True", 0}, {0, u"", 2},
      {1, u"False", 0}, {1, u"True", 1}, {1, u"yes", 1},
  };
  for (const auto& c : cases) {
    CVisualAttribute attribute;
    attribute.Init(&form.chkWrap, u"noWrap", c.written, false, c.checkedValue);
    EXPECT_EQ(form.chkWrap.Value(), c.shown) << c.checkedValue << " " << c.shown;
  }
  CVisualAttribute noWrap;
  noWrap.Init(&form.chkWrap, u"noWrap", u"", false, 0);
  EXPECT_TRUE(noWrap.IsIndeterminate());
  ui::user::Click(form.chkWrap);  // grey becomes ticked: not "no wrap"
  EXPECT_EQ(noWrap.Value(), u"False");
  ui::user::Click(form.chkWrap);
  EXPECT_EQ(noWrap.Value(), u"True") << "an unticked box with checked value 0 reads True";
  EXPECT_FALSE(noWrap.IsIndeterminate());
  // The attribute node follows the box's state.
  EXPECT_EQ(noWrap.Attr().nodeValue(), u"True");
}

TEST_F(FieldHelpersTest, TextAttributeStaysIndeterminateUntilItHoldsAValue) {
  CVisualAttribute width;
  // Started empty, the text attribute is indeterminate and writes no HTML. A typed value makes it
  // determinate for good, until SetIndeterminate(true), which also empties the box.
  width.Init(&form.txtNumber, u"width", u"", true);
  EXPECT_TRUE(width.IsIndeterminate());
  EXPECT_EQ(width.Attr().toHtml(), u"");
  ui::user::Type(form.txtNumber, u"50%");
  EXPECT_FALSE(width.IsIndeterminate());
  ui::user::ReplaceText(form.txtNumber, u"");
  EXPECT_FALSE(width.IsIndeterminate()) << "once given, a value stays determinate";
  width.SetIndeterminate(true);
  EXPECT_TRUE(width.IsIndeterminate());
  EXPECT_EQ(form.txtNumber.Text(), u"");
}

// A field the person leaves alone writes back the value it was given, also when it shows
// that value another way or cannot show it at all, so that OK without a change keeps the
// document as it was. What the person chooses or types instead is read as shown; made
// indeterminate, the field forgets the value it was given.
TEST_F(FieldHelpersTest, UntouchedTextAttributeWritesBackTheValueItWasGiven) {
  for (const auto* entry : {u"", u"Left", u"Center", u"Right"})
    form.cboList.AddItem(entry);
  CNumBox number;
  number.Init(form.txtNumber);
  struct Case {
    const char* name;
    CVisualAttribute::Field field;
    std::u16string given, shown;
    std::function<void()> change;
    std::u16string changed;
  };
  // The combo shows "Center" for "cent", and nothing for "justify", and the number box shows "8"
  // for "08". In each case Value still returns the given text until the person changes the field.
  const Case cases[] = {
      {"a plain combo shows the entry starting with the value", &form.cboList, u"cent", u"Center",
       [&] { ui::user::Choose(form.cboList, u"Right"); }, u"Right"},
      {"no entry matches", &form.cboList, u"justify", u"",
       [&] { ui::user::Choose(form.cboList, u"Left"); }, u"Left"},
      {"a number box rewrites the number", static_cast<TextField*>(&number), u"08", u"8",
       [&] { ui::user::ReplaceText(form.txtNumber, u"12"); }, u"12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVisualAttribute attribute;
    attribute.Init(c.field, u"align", c.given, true);
    // A field holds either a combo box or a text field, so this picks which control shows the
    // text.
    const bool isCombo = std::holds_alternative<ui::ComboBox*>(c.field);
    EXPECT_EQ(isCombo ? form.cboList.Text() : form.txtNumber.Text(), c.shown);
    EXPECT_EQ(attribute.Value(), c.given);
    EXPECT_FALSE(attribute.IsIndeterminate());
    c.change();
    EXPECT_EQ(attribute.Value(), c.changed);
    attribute.SetIndeterminate(true);
    EXPECT_TRUE(attribute.IsIndeterminate());
    EXPECT_EQ(attribute.Value(), u"");
  }
}

}  // namespace
}  // namespace quillet::tables
