/*
 * Tests the conversions between ColorRef values and "#RRGGBB" texts, the lookup of colour names,
 * and the sixteen custom colours, which are kept in settings as one text of "#"-prefixed parts.
 * CustomColorsTest points the settings store at a temporary database and calls InitCustomColors in
 * SetUp and in TearDown, so each test starts from, and leaves behind, the same array.
 * EditingChooser records the custom colours that the chooser receives and changes entry 15, so a
 * test can see what is saved afterwards.
 */
#include "tables/color_lib.h"

#include <gtest/gtest.h>

#include <string>

#include "../platform/registry/temp_dir.h"
#include "platform/registry/settings.h"
#include "platform/text/text.h"
#include "platform/ui/scripted_user.h"

namespace quillet::tables {
namespace {

TEST(ColorLib, ColourValuesAndTexts) {
  struct Case {
    ui::ColorRef color;
    std::u16string text;
  };
  // In 0x00336699 red is 0x99, green 0x66 and blue 0x33, hence "#996633"; each pair converts both
  // ways.
  const Case cases[] = {
      {0x00000000, u"#000000"}, {0x000000FF, u"#FF0000"},  // red is the low byte
      {0x00FF0000, u"#0000FF"}, {0x00336699, u"#996633"},
      {0x000A0B0C, u"#0C0B0A"},  // every byte keeps two digits
      {0x00FFFFFF, u"#FFFFFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToHtml(c.color), c.text);
    EXPECT_EQ(HtmlToColor(c.text), c.color) << text::ToUtf8(c.text);
  }
}

TEST(ColorLib, TextsThatAreNotSixDigitsAreBlack) {
  struct Case {
    std::u16string text;
    ui::ColorRef color;
  };
  // Only exactly six hex digits, after at most one "#", give a colour; any other text gives 0.
  const Case cases[] = {
      {u"996633", 0x00336699},   // the "#" is optional
      {u"#abcdef", 0x00EFCDAB},  // lower case reads too
      {u"#FFF", 0},
      {u"##996633", 0},  // only one "#" is dropped
      {u"#9966331", 0},
      {u"#99663G", 0},
      {u"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HtmlToColor(c.text), c.color) << text::ToUtf8(c.text);
}

TEST(ColorLib, ColourNames) {
  struct Case {
    std::u16string name, text;
  };
  // Lookup ignores case. A miss ("grey", "navyblue") returns the text unchanged, and a hex text
  // passes through as it is.
  const Case cases[] = {
      {u"navy", u"#000080"},
      {u"NaVy", u"#000080"},
      {u"AQUA", u"#00FFFF"},
      {u"fuchia", u"#FF00FF"},
      {u"Fuchsia", u"#FF00FF"},
      {u"lightgrey", u"#D3D3D3"},
      {u"yellow", u"#FFFF00"},
      {u"darkgray", u"#A9A9A9"},
      {u"grey", u"grey"},
      {u"#123456", u"#123456"},
      {u"", u""},
      {u"navyblue", u"navyblue"},
      {u"AQUA(#00FFFF)BLACK", u"#000000"},  // the table is searched as one text
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorNameToHex(c.name), c.text) << text::ToUtf8(c.name);
  // The table holds each name between ")" and "(", followed by its hex value and ")".
  EXPECT_TRUE(ColorNames().starts_with(u")AQUA(#00FFFF)"));
  EXPECT_TRUE(ColorNames().ends_with(u")YELLOW(#FFFF00))"));
}

// The chooser of a person who also edits the custom colours.
class EditingChooser : public ui::ScriptedUser {
 public:
  // The buffer is copied before the edit, so seen holds what the dialog was given; the write to
  // entry 15 stands for a person editing a custom colour.
  std::optional<ui::ColorRef> ChooseColor(const ui::ColorRequest& request) override {
    seen = *request.customColors;
    (*request.customColors)[15] = 0x00112233;
    return ScriptedUser::ChooseColor(request);
  }
  CustomColorBuffer seen{};
};

class CustomColorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUILLET_REGISTRY", db_.c_str(), 1);
    InitCustomColors();
  }
  void TearDown() override {
    unsetenv("QUILLET_REGISTRY");
    // Resets the custom colours again so that values set here do not carry into later tests.
    InitCustomColors();
    EXPECT_TRUE(chooser.Unexpected().empty());
  }
  static std::u16string Setting() {
    return registry::GetSetting(u"Quillet", u"Defaults", u"CustomColors");
  }
  static void Store(std::u16string_view value) {
    registry::SaveSetting(u"Quillet", u"Defaults", u"CustomColors", value);
  }

  quillet::testing::TempDir dir_;
  std::filesystem::path db_ = dir_ / "registry.db";
  EditingChooser chooser;
  ui::ScopedThreadHost host{chooser};
};

TEST_F(CustomColorsTest, SavedAsSixteenTextsAndLoadedBack) {
  CustomColors()[0] = 0x000000FF;
  CustomColors()[1] = 0x00336699;
  SaveCustomColors();
  // Sixteen parts of "#RRGGBB": the two set entries, then fourteen black ones.
  std::u16string expected = u"#FF0000#996633";
  for (int i = 2; i < 16; ++i)
    expected += u"#000000";
  EXPECT_EQ(Setting(), expected);
  // InitCustomColors runs before loading, so the value checked can only have come from the
  // setting.
  InitCustomColors();
  LoadCustomColors();
  EXPECT_EQ(CustomColors()[1], 0x00336699u);
}

TEST_F(CustomColorsTest, UnusableSettingsChangeNothing) {
  struct Case {
    std::u16string name, saved;
    ui::ColorRef first, second;
  };
  std::u16string seventeen;
  for (int i = 0; i < 17; ++i)
    seventeen += u"#FF0000";
  // Every entry is first set to 0x00ABCDEF. More than sixteen parts, or a text that does not start
  // with "#", leaves all of them unchanged. Fewer parts fill entries from the front, and a part
  // that is not six digits loads as 0.
  const Case cases[] = {
      {u"seventeen colours", seventeen, 0x00ABCDEF, 0x00ABCDEF},
      {u"no leading hash", u"FF0000#00FF00", 0x00ABCDEF, 0x00ABCDEF},
      {u"fewer colours fill the first entries", u"#FF0000", 0x000000FF, 0x00ABCDEF},
      {u"a short part is black", u"#FF0000#FFF", 0x000000FF, 0},
  };
  for (const Case& c : cases) {
    CustomColors().fill(0x00ABCDEF);
    Store(c.saved);
    LoadCustomColors();
    EXPECT_EQ(CustomColors()[0], c.first) << text::ToUtf8(c.name);
    EXPECT_EQ(CustomColors()[1], c.second) << text::ToUtf8(c.name);
  }
}

TEST_F(CustomColorsTest, TheChooserWorksOnTheSavedCustomColours) {
  Store(u"#996633");
  chooser.AnswerColor(std::nullopt);
  EXPECT_EQ(ChooseColorDialog(), std::nullopt);
  // Entry 0 is loaded from the stored "#996633" as 0x00336699 before the chooser sees it.
  EXPECT_EQ(chooser.seen[0], 0x00336699u);
  EXPECT_EQ(Setting(), u"#996633");  // cancelled: nothing saved

  chooser.AnswerColor(0x00FF0000);
  EXPECT_EQ(ChooseColorDialog(), 0x00FF0000u);
  // After OK all sixteen are saved: entry 1 comes out black, and the last part is entry 15 as the
  // chooser edited it, 0x00112233 written "#332211".
  EXPECT_TRUE(Setting().starts_with(u"#996633#000000"));
  EXPECT_TRUE(Setting().ends_with(u"#332211"));
  // Two requests were made, each starting from colour 0.
  EXPECT_EQ(chooser.ColorRequests(), (std::vector<ui::ColorRef>{0, 0}));
}

}  // namespace
}  // namespace quillet::tables
