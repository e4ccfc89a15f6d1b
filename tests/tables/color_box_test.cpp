// The colour box as a person uses it: a swatch with the check box that says whether a
// colour is given, colour names and texts written to it, and the colour chooser.
#include "tables/color_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../platform/registry/temp_dir.h"
#include "platform/text/text.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::tables {
namespace {

// A swatch, a check box and a text box to serve as validation objects, and a picture box whose
// picture is the one the constructor sets as the sign of an unassigned colour.
class frmSwatches : public ui::Form {
 public:
  frmSwatches() : Form(u"frmSwatches") { picNone.SetPicture(ui::Picture{u"none.bmp"}); }
  ui::PictureBox& boxColor = Add<ui::PictureBox>(u"boxColor");
  ui::CheckBox& chkDefault = Add<ui::CheckBox>(u"chkDefault");
  ui::TextBox& txtGiven = Add<ui::TextBox>(u"txtGiven");
  ui::PictureBox& picNone = Add<ui::PictureBox>(u"picNone");
};

class ColorBoxTest : public ::testing::Test {
 protected:
  ColorBoxTest() {
    // The settings store is pointed at a file in this test's own temporary directory; dir is
    // declared first, so it exists before this runs.
    setenv("QUILLET_REGISTRY", (dir / "registry.db").c_str(), 1);
    form.Show();
  }
  ~ColorBoxTest() override {
    form.Unload();
    unsetenv("QUILLET_REGISTRY");
    // Any prompt the scripted user was not told to expect fails the test here.
    EXPECT_TRUE(user.Unexpected().empty());
  }
  quillet::testing::TempDir dir;
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  frmSwatches form;
};

TEST_F(ColorBoxTest, WrittenColoursReadBackAsColourTexts) {
  struct Case {
    std::u16string written, read;
  };
  // Names match in any case, and six hex digits with or without "#" read back upper case. The
  // three-digit form and unknown text read as black, the spelling "fuchia" reads as fuchsia, and
  // only empty text means no colour.
  const Case cases[] = {
      {u"navy", u"#000080"},     {u"NaVy", u"#000080"},
      {u"#a0b1c2", u"#A0B1C2"},  {u"a0b1c2", u"#A0B1C2"},
      {u"#abc", u"#000000"},     {u"fuchia", u"#FF00FF"},
      {u"nonsense", u"#000000"}, {u"", u""},
  };
  CColorBox box;
  box.Init(form.boxColor, nullptr);
  // The second argument is the check box value that means a colour is given, so a colour leaves it
  // at 0 and empty text ticks it (1).
  box.AssignValidationObject(&form.chkDefault, ui::CheckBox::kUnchecked);
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.written));
    box.SetText(c.written);
    EXPECT_EQ(box.Text(), c.read);
    EXPECT_EQ(form.boxColor.ShowsNoneSign(), c.read.empty());
    EXPECT_EQ(form.chkDefault.Value(), c.read.empty() ? 1 : 0);
  }
}

TEST_F(ColorBoxTest, TickingTheDefaultBoxHidesTheColourAndUntickingShowsItAgain) {
  CColorBox box;
  box.Init(form.boxColor, nullptr);
  box.AssignValidationObject(&form.chkDefault, ui::CheckBox::kUnchecked);
  box.SetText(u"#336699");
  // Ticking hides the colour, but the box keeps it, so the second click brings back "#336699".
  ui::user::Click(form.chkDefault);
  EXPECT_EQ(box.Text(), u"");
  EXPECT_TRUE(form.boxColor.ShowsNoneSign());
  EXPECT_EQ(form.boxColor.BackColor(), ui::kButtonFaceColor);
  ui::user::Click(form.chkDefault);
  EXPECT_EQ(box.Text(), u"#336699");
  EXPECT_FALSE(form.boxColor.ShowsNoneSign());
}

TEST_F(ColorBoxTest, UnassignedPictureStandsForNoColour) {
  CColorBox box;
  // With picNone given, an unassigned colour shows that picture instead of the none sign, and a
  // given colour clears it; the text box shows 1 while a colour is given.
  box.Init(form.boxColor, &form.picNone);
  box.AssignValidationObject(&form.txtGiven, 1);
  box.SetText(u"");
  EXPECT_EQ(form.boxColor.GetPicture(), form.picNone.GetPicture());
  EXPECT_FALSE(form.boxColor.ShowsNoneSign());
  box.SetText(u"red");
  EXPECT_EQ(form.txtGiven.Text(), u"1");
  EXPECT_TRUE(form.boxColor.GetPicture().IsNone());
  EXPECT_EQ(box.Text(), u"#FF0000");
  ui::user::ReplaceText(form.txtGiven, u"");
  EXPECT_EQ(box.Text(), u"");
}

TEST_F(ColorBoxTest, WithoutValidationObjectAColourIsAlwaysGiven) {
  // 0x00112233 reads as "#332211" because red is the low byte; with no validation object the box
  // reports its back colour as given.
  form.boxColor.SetBackColor(0x00112233);
  CColorBox box;
  box.Init(form.boxColor, nullptr);
  EXPECT_EQ(box.Text(), u"#332211");
}

TEST_F(ColorBoxTest, ClickingTheSwatchChoosesAColour) {
  CColorBox box;
  box.Init(form.boxColor, nullptr);
  box.AssignValidationObject(&form.chkDefault, ui::CheckBox::kUnchecked);
  box.SetText(u"");
  // A cancelled chooser leaves the colour unassigned; 0x00FF0000 is blue, written "#0000FF", and
  // choosing it unticks the default box. Both clicks reach the chooser.
  user.AnswerColor(std::nullopt);
  ui::user::Click(form.boxColor);
  EXPECT_EQ(box.Text(), u"");
  user.AnswerColor(0x00FF0000);
  ui::user::Click(form.boxColor);
  EXPECT_EQ(box.Text(), u"#0000FF");
  EXPECT_EQ(form.chkDefault.Value(), ui::CheckBox::kUnchecked);
  EXPECT_EQ(user.ColorRequests().size(), 2u);
}

}  // namespace
}  // namespace quillet::tables
