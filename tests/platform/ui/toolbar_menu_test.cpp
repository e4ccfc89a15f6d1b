/*
 * Tests the toolbar and the popup menu. ToolbarTest sets up seven buttons in SetUp: two
 * separators, Cut, a Bold check button and a Left, Center, Right group. Its tests cover key lookup
 * and errors, saving and restoring the arrangement as text, customizing, clicks by style, and
 * horizontal layout. MenuTest builds four menu items by loading items after the first, and checks
 * that the scripted user's popup answer arrives as a Click on that index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/user_actions.h"
#include "ui_fixture.h"

namespace quillet::ui {
namespace {

// Only key and style are set; a separator gets an empty key.
ToolbarButton Button(std::u16string key, ButtonStyle style = ButtonStyle::Default) {
  ToolbarButton button;
  button.key = std::move(key);
  button.style = style;
  return button;
}

ToolbarButton Separator() {
  return Button(u"", ButtonStyle::Separator);
}

class ToolbarTest : public UiTest {
 protected:
  void SetUp() override {
    toolbar_.Add(Separator());
    toolbar_.Add(Button(u"Cut"));
    toolbar_.Add(Button(u"Bold", ButtonStyle::Check));
    toolbar_.Add(Separator());
    toolbar_.Add(Button(u"Left", ButtonStyle::ButtonGroup));
    toolbar_.Add(Button(u"Center", ButtonStyle::ButtonGroup));
    toolbar_.Add(Button(u"Right", ButtonStyle::ButtonGroup));
  }

  std::vector<std::u16string> Keys() const {
    std::vector<std::u16string> keys;
    for (std::size_t i = 0; i < toolbar_.Count(); ++i) {
      keys.push_back(toolbar_.At(i).IsSeparator() ? u"|" : toolbar_.At(i).key);
    }
    return keys;
  }

  Toolbar toolbar_{u"Toolbar1"};
};

// After Cut is removed, Bold moves to index 1 behind the leading separator. Removing or looking up
// a missing key throws ToolbarError.
TEST_F(ToolbarTest, RemovingAMissingKeyRaisesTheToolbarError) {
  toolbar_.Remove(u"Cut");
  EXPECT_THROW(toolbar_.Remove(u"Cut"), ToolbarError);
  EXPECT_THROW(toolbar_.Remove(u"bold"), ToolbarError);  // keys are case-sensitive
  EXPECT_THROW(toolbar_.Item(u"Cut"), ToolbarError);
  EXPECT_EQ(toolbar_.IndexOf(u"Bold"), 1u);
  EXPECT_THROW(toolbar_.Add(Button(u"Bold")), ToolbarError);  // keys are unique
}

// One customizing session raises Change once. The saved order is Right, separator, Bold,
// separator, Left, Center. On restore, Center is skipped because fresh lacks it, separators come
// from the saved text, and Cut and About, which the text does not name, are not in the result, so
// Count is 5.
TEST_F(ToolbarTest, ArrangementRoundTripsThroughText) {
  toolbar_.SetAllowCustomize(true);
  int changes = 0;
  toolbar_.Change = [&] { ++changes; };
  user::Customize(toolbar_, [](Toolbar& bar) {
    bar.Move(bar.IndexOf(u"Right"), 0);
    bar.Remove(u"Cut");
  });
  EXPECT_EQ(changes, 1);
  const std::u16string saved = toolbar_.SaveArrangement();

  Toolbar fresh(u"Toolbar1");
  fresh.Add(Separator());
  for (const char16_t* key : {u"Cut", u"Bold", u"Left", u"Center", u"Right", u"About"}) {
    fresh.Add(Button(key));
  }
  fresh.Remove(u"Center");  // a key saved but no longer on the toolbar is skipped
  ASSERT_TRUE(fresh.RestoreArrangement(saved));
  std::vector<std::u16string> keys;
  for (std::size_t i = 0; i < fresh.Count(); ++i) {
    keys.push_back(fresh.At(i).IsSeparator() ? u"|" : fresh.At(i).key);
  }
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"Right", u"|", u"Bold", u"|", u"Left"}));

  // A failed restore returns false and leaves the toolbar as it was (still 5).
  EXPECT_FALSE(fresh.RestoreArrangement(u"garbage"));
  EXPECT_FALSE(fresh.RestoreArrangement(u""));
  EXPECT_EQ(fresh.Count(), 5u);
}

// Without SetAllowCustomize(true), Customize throws logic_error.
TEST_F(ToolbarTest, CustomizingNeedsTheSwitch) {
  EXPECT_THROW(user::Customize(toolbar_, [](Toolbar&) {}), std::logic_error);
}

// A check button toggles, and the value reported is the one after the toggle. Pressing a group
// button unpresses the others, so Left is unpressed once Right is clicked. Clicking a disabled
// button throws.
TEST_F(ToolbarTest, ClicksToggleCheckButtonsAndPressOneOfAGroup) {
  std::vector<std::u16string> clicked;
  toolbar_.ButtonClick = [&](ToolbarButton& button) {
    clicked.push_back(button.key + (button.value == ButtonValue::Pressed ? u"+" : u"-"));
  };
  user::ClickButton(toolbar_, u"Bold");
  user::ClickButton(toolbar_, u"Bold");
  user::ClickButton(toolbar_, u"Left");
  user::ClickButton(toolbar_, u"Right");
  EXPECT_EQ(clicked, (std::vector<std::u16string>{u"Bold+", u"Bold-", u"Left+", u"Right+"}));
  EXPECT_EQ(toolbar_.Item(u"Left").value, ButtonValue::Unpressed);

  toolbar_.Item(u"Cut").enabled = false;
  EXPECT_THROW(user::ClickButton(toolbar_, u"Cut"), std::logic_error);
}

// Index 0 is the separator at the toolbar's left. Bold, at index 2, starts after the separator
// width plus Cut's button width, and hiding Cut removes its width.
TEST_F(ToolbarTest, ButtonsAreLaidOutLeftToRight) {
  toolbar_.SetLeft(100);
  EXPECT_EQ(toolbar_.ButtonLeft(0), 100);
  EXPECT_EQ(toolbar_.ButtonLeft(2), 100 + Toolbar::kSeparatorWidth + Toolbar::kButtonWidth);
  toolbar_.At(1).visible = false;
  EXPECT_EQ(toolbar_.ButtonLeft(2), 100 + Toolbar::kSeparatorWidth);
}

class MenuTest : public UiTest {
 protected:
  // The menu starts with item 0 only, so loading starts at 1. Item 1 has caption "-", which makes
  // it the separator the later test refuses to choose.
  MenuTest() {
    const std::vector<std::u16string> captions = {u"Insert Table...", u"-", u"Insert Row",
                                                  u"Table Properties..."};
    for (std::size_t i = 0; i < captions.size(); ++i) {
      if (i > 0) menu_.Load(i);
      menu_.Item(i).caption = captions[i];
    }
    menu_.Click = [this](std::size_t index) { clicks_.push_back(index); };
  }

  Menu menu_{u"mnuPopupTable", u"Table", u"mnuTable"};
  std::vector<std::size_t> clicks_;
};

// Popup returns the chosen index, raises Click with it, and records the menu's first name and the
// coordinates. A dismissed popup returns nullopt with no Click.
TEST_F(MenuTest, ChoiceArrivesAsClickOnTheItem) {
  user_.AnswerPopupMenu(2);
  EXPECT_EQ(menu_.Popup(120, 360), std::optional<std::size_t>(2));
  EXPECT_EQ(clicks_, (std::vector<std::size_t>{2}));
  ASSERT_EQ(user_.Popups().size(), 1u);
  EXPECT_EQ(user_.Popups()[0].menu, u"mnuPopupTable");
  EXPECT_EQ(user_.Popups()[0].y, 360);

  user_.AnswerPopupMenu(std::nullopt);  // dismissed
  EXPECT_EQ(menu_.Popup(0, 0), std::nullopt);
  EXPECT_EQ(clicks_.size(), 1u);
}

// Choosing the disabled item 3 or the separator item 1 throws logic_error, and no Click is raised.
TEST_F(MenuTest, DisabledOrSeparatorItemsCannotBeChosen) {
  menu_.Item(3).enabled = false;
  user_.AnswerPopupMenu(3);
  EXPECT_THROW(menu_.Popup(0, 0), std::logic_error);
  user_.AnswerPopupMenu(1);
  EXPECT_THROW(menu_.Popup(0, 0), std::logic_error);
  EXPECT_TRUE(clicks_.empty());
}

// Load accepts only the next index (7 throws while Count is 4), and Unload accepts only the last
// (3 throws while Count is 5). The menu built with a count of 8 refuses to unload its last item,
// so designed items cannot be unloaded.
TEST_F(MenuTest, ItemsLoadAndUnloadAtTheEnd) {
  EXPECT_THROW(menu_.Load(7), std::out_of_range);
  menu_.Load(4).caption = u"Cell Properties...";
  EXPECT_EQ(menu_.Count(), 5u);
  EXPECT_THROW(menu_.Unload(3), std::out_of_range);
  menu_.Unload(4);
  menu_.Unload(3);
  EXPECT_EQ(menu_.Count(), 3u);
  Menu designed(u"mnuPopupFontSize", u"Font Size", u"mnuFontSize", 8);
  EXPECT_THROW(designed.Unload(7), std::out_of_range);  // designed items stay
}

}  // namespace
}  // namespace quillet::ui
