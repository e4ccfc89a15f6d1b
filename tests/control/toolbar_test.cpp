// The toolbar, its command dispatch and its popup menus, driven as a container and a
// person drive them: properties from a bag, the document completed by the loop, clicks
// on buttons and choices in menus answered by a scripted user.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../platform/registry/temp_dir.h"
#include "control/quillet_control.h"
#include "control/toolbar_arrangement.h"
#include "html/page_location.h"
#include "platform/registry/registry.h"
#include "platform/registry/settings.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::control {
namespace {

using ui::ButtonValue;

// Records every PropertyChanged name in order, so tests can check which properties notified and
// how often.
class FakeSite : public ControlSite {
 public:
  std::u16string ContainerTypeName() const override { return u"Form"; }
  void PropertyChanged(std::u16string_view name) override { changed.emplace_back(name); }
  std::vector<std::u16string> changed;
};

// The buttons in order, separators as "|".
std::u16string Layout(const ui::Toolbar& toolbar) {
  std::u16string layout;
  for (std::size_t i = 0; i < toolbar.Count(); ++i) {
    if (!layout.empty()) layout += u' ';
    layout += toolbar.At(i).IsSeparator() ? std::u16string(u"|") : toolbar.At(i).key;
  }
  return layout;
}

// The complete toolbar before any group is off. FontFace is listed even when it takes no room,
// since Layout walks every item.
constexpr std::u16string_view kFullLayout =
    u"| Cut Copy Paste Undo Find | Spelling SpellAYT | FontFace FontSize | Bold Italic "
    u"Underline FontColor | Numbered Bullets IndentLeft IndentRight | Left Center Right | "
    u"Bookmark Hyperlink Picture Table | About";

// A WDDX field FONT_FACE naming two fonts, Arial then Verdana, which fills the font face menu and
// lets FontFace take room on the toolbar.
constexpr std::u16string_view kTwoFonts =
    u"<field name='FONT_FACE'><array><string>Arial</string><string>Verdana</string></array>"
    u"</field>";

class ToolbarTest : public ::testing::Test {
 protected:
  // Each test starts with no posted work, no page location left by an earlier test and its own
  // registry database, so saved arrangements and settings never carry over.
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    html::ThreadPageLocation() = {};
    setenv("QUILLET_REGISTRY", db_.c_str(), 1);
  }
  void TearDown() override {
    ui::ThreadLoop().DiscardPosted();
    html::ThreadPageLocation() = {};
    unsetenv("QUILLET_REGISTRY");
    EXPECT_TRUE(user.Unexpected().empty());
  }
  // Reads the bag, lets the document complete and the start-up timer tick once.
  std::unique_ptr<Quillet> Load(MemoryPropertyBag& bag) {
    // Properties must be in before the loop advances, because the document-complete work that runs
    // during AdvanceBy reads them.
    auto control = std::make_unique<Quillet>(&site);
    control->ReadProperties(bag);
    control->Resize(12000, 6000);
    ui::ThreadLoop().AdvanceBy(400);
    return control;
  }
  std::unique_ptr<Quillet> LoadHtml(std::u16string_view html, MemoryPropertyBag bag = {}) {
    // The bag is taken by value, so each call sets TextHTML on its own copy.
    bag.Set(u"TextHTML", com::Variant(html));
    return Load(bag);
  }
  // Only the named groups get a false entry; groups not named are absent from the bag and stay on.
  static MemoryPropertyBag Groups(std::initializer_list<ButtonGroup> off) {
    MemoryPropertyBag bag;
    for (const ButtonGroup group : off)
      bag.Set(ButtonGroupName(group), com::Variant(false));
    return bag;
  }
  static std::u16string Body(Quillet& q) { return q.Component().DOM().body()->innerHTML(); }

  // dir_ is declared before db_ because db_ is built from it.
  quillet::testing::TempDir dir_;
  std::filesystem::path db_ = dir_ / "registry.db";
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  FakeSite site;
};

TEST_F(ToolbarTest, StartsWithTheWholeDesign) {
  // Built without ReadProperties or the loop, so this is the design itself, before any build step
  // has run.
  Quillet q(&site);
  const ui::Toolbar& toolbar = q.Surface().Toolbar1;
  EXPECT_EQ(Layout(toolbar), kFullLayout);
  struct Case {
    std::u16string_view key, tag, toolTip;
    ui::ButtonStyle style;
  };
  const Case cases[] = {
      {u"Copy", u"btnCp", u"Copy", ui::ButtonStyle::Default},
      {u"SpellAYT", u"btnSplAYT", u"Check Spelling As You Type", ui::ButtonStyle::Check},
      {u"IndentLeft", u"btnDeInd", u"Decrease Indentation", ui::ButtonStyle::Default},
      {u"Center", u"btnAC", u"Align Center", ui::ButtonStyle::ButtonGroup},
      {u"About", u"btnAbt", u"About Quillet", ui::ButtonStyle::Default},
  };
  for (const Case& c : cases) {
    const ui::ToolbarButton& button = toolbar.At(toolbar.IndexOf(c.key));
    EXPECT_EQ(button.tag, c.tag);
    EXPECT_EQ(button.toolTipText, c.toolTip);
    // Each description must equal its tooltip, and each image key must equal its button key.
    EXPECT_EQ(button.description, c.toolTip);
    EXPECT_EQ(button.style, c.style);
    EXPECT_EQ(button.image, c.key);
  }
}

TEST_F(ToolbarTest, CommandTable) {
  Quillet q(&site);
  const CommandTable& table = q.Commands();
  // 18 rows, Cut first and Right last; About has no row, so it is not dispatched through this
  // table.
  ASSERT_EQ(table.Count(), 18u);
  EXPECT_EQ(table.Row(0).key, u"Cut");
  EXPECT_EQ(table.Row(17).key, u"Right");
  ASSERT_NE(table.FindCommand(u"Find"), nullptr);
  EXPECT_EQ(table.FindCommand(u"Find")->command, editing::DECMD_FINDTEXT);
  EXPECT_FALSE(table.FindCommand(u"Find")->direct);
  EXPECT_TRUE(table.FindCommand(u"IndentLeft")->direct);
  EXPECT_EQ(table.FindCommand(u"IndentLeft")->command, editing::DECMD_OUTDENT);
  EXPECT_EQ(table.FindCommand(u"bold"), nullptr);  // keys compare with case
  EXPECT_EQ(table.FindCommand(u"About"), nullptr);

  // A fresh table shows the lookup rules: of two rows with the same key, the first one added is
  // found.
  CommandTable own;
  own.Add(u"A", 1, true);
  own.Add(u"A", 2, false);
  EXPECT_EQ(own.FindCommand(u"A")->command, 1);  // front to back
  // Adding a row with an empty key leaves the table with no rows at all, so A is no longer found.
  own.Add(u"", 0, false);
  EXPECT_EQ(own.Count(), 0u);
  EXPECT_EQ(own.FindCommand(u"A"), nullptr);
}

TEST_F(ToolbarTest, BuildRemovesTheGroupsThatAreOff) {
  struct Case {
    std::u16string name;
    std::initializer_list<ButtonGroup> off;
    std::u16string layout;
  };
  using G = ButtonGroup;
  // After a build, no two separators sit side by side. With Edit and Find off, the separator
  // before Cut and the one after Find become the single leading "|". The trailing separator stays
  // when About goes. With every group off, only FontFace, which no group covers, remains between
  // two separators.
  const Case cases[] = {
      {u"all on", {}, std::u16string(kFullLayout)},
      {u"edit and find off",
       {G::Edit, G::Find},
       u"| Spelling SpellAYT | FontFace FontSize | Bold Italic Underline FontColor | Numbered "
       u"Bullets IndentLeft IndentRight | Left Center Right | Bookmark Hyperlink Picture Table | "
       u"About"},
      {u"about off keeps the trailing separator",
       {G::About},
       u"| Cut Copy Paste Undo Find | Spelling SpellAYT | FontFace FontSize | Bold Italic "
       u"Underline FontColor | Numbered Bullets IndentLeft IndentRight | Left Center Right | "
       u"Bookmark Hyperlink Picture Table |"},
      {u"all off",
       {G::Edit, G::Spelling, G::FontSize, G::FontStyle, G::FontColor, G::Indent, G::Align,
        G::Bullets, G::Hyperlink, G::Picture, G::About, G::Table, G::Find},
       u"| FontFace |"},
  };
  for (const Case& c : cases) {
    MemoryPropertyBag bag = Groups(c.off);
    auto q = LoadHtml(u"<P>x</P>", bag);
    EXPECT_EQ(Layout(q->Surface().Toolbar1), c.layout) << text::ToUtf8(c.name);
  }
}

// A group switched off by script before the document completes has its buttons gone
// already: the build stops at that group, so later groups, the collapse and the user's
// arrangement are skipped, while the rest of the document-complete work goes on.
TEST_F(ToolbarTest, AFailingRemovalEndsTheBuild) {
  {
    // A throwaway control saves an arrangement with About first, so the build would move About to
    // the front if it reached that step.
    Quillet other(&site);
    other.Surface().Toolbar1.Move(other.Surface().Toolbar1.IndexOf(u"About"), 0);
    ASSERT_TRUE(SaveToolbarArrangement(other.Surface().Toolbar1));
  }
  MemoryPropertyBag bag =
      Groups({ButtonGroup::Hyperlink, ButtonGroup::Picture, ButtonGroup::About});
  bag.Set(u"TextHTML", com::Variant(u"<P>x</P>"));
  Quillet q(&site);
  q.ReadProperties(bag);
  // Switched off before AdvanceBy, so Table's buttons are already gone when the document-complete
  // build tries to remove them again.
  q.SetButtons(ButtonGroup::Table, false);
  ui::ThreadLoop().AdvanceBy(400);
  // Read against that setup: Hyperlink and Picture were removed before the build stopped at Table.
  // About stays last, neither moved nor removed. The two adjacent separators show the collapse
  // never ran.
  EXPECT_EQ(Layout(q.Surface().Toolbar1),
            u"| Cut Copy Paste Undo Find | Spelling SpellAYT | FontFace FontSize | Bold Italic "
            u"Underline FontColor | Numbered Bullets IndentLeft IndentRight | Left Center Right | "
            u"| About");
  // Timer1 running with a 5000 interval shows the work after the build still happened.
  EXPECT_TRUE(q.Timer1().Enabled());
  EXPECT_EQ(q.Timer1().Interval(), 5000);
}

TEST_F(ToolbarTest, GroupPropertiesOnlyEverRemove) {
  auto q = LoadHtml(u"<P>x</P>");
  // Clears the notifications from loading, so only the ones below count.
  site.changed.clear();
  q->SetButtons(ButtonGroup::Table, false);
  q->SetButtons(ButtonGroup::Table, true);
  q->SetButtons(ButtonGroup::Table, false);
  EXPECT_FALSE(q->Buttons(ButtonGroup::Table));
  // Only the first false notifies; true changes nothing, and the repeated false finds the flag
  // already off.
  EXPECT_EQ(site.changed, std::vector<std::u16string>{u"ButtonsTable"});
  q->SetButtons(ButtonGroup::Hyperlink, false);
  q->SetButtons(ButtonGroup::Picture, false);
  q->SetButtons(ButtonGroup::About, false);
  // With Hyperlink, Picture, About and Table off, the toolbar ends at the alignment group and its
  // trailing separator.
  EXPECT_TRUE(Layout(q->Surface().Toolbar1).ends_with(u"Left Center Right |"));
  q->SetButtons(ButtonGroup::About, true);
  // Turning a group back on never restores its buttons.
  EXPECT_EQ(q->Surface().Toolbar1.IndexOf(u"About"), ui::Toolbar::kNoButton);
}

TEST_F(ToolbarTest, RemovingAMissingButtonReachesTheCaller) {
  auto q = LoadHtml(u"<P>x</P>");
  ui::Toolbar& toolbar = q->Surface().Toolbar1;
  toolbar.Remove(u"Italic");  // as the user's customizing may leave it
  int number = 0;
  try {
    // The FontStyle removal meets the missing Italic and throws a ControlError carrying 35601.
    q->SetButtons(ButtonGroup::FontStyle, false);
  } catch (const ControlError& e) {
    number = e.Number();
  }
  EXPECT_EQ(number, 35601);
  // The flag was cleared and the change notified before the throw; Bold, ahead of Italic, was
  // already removed and Underline, after it, was untouched.
  EXPECT_FALSE(q->Buttons(ButtonGroup::FontStyle));
  EXPECT_EQ(site.changed.back(), u"ButtonsFontStyle");
  EXPECT_EQ(toolbar.IndexOf(u"Bold"), ui::Toolbar::kNoButton);       // went before the error
  EXPECT_NE(toolbar.IndexOf(u"Underline"), ui::Toolbar::kNoButton);  // the rest stayed
}

TEST_F(ToolbarTest, TheUsersArrangementComesBack) {
  {
    auto first = LoadHtml(u"<P>x</P>");
    ui::Toolbar& toolbar = first->Surface().Toolbar1;
    toolbar.Move(toolbar.IndexOf(u"About"), 0);
    toolbar.RemoveAt(toolbar.IndexOf(u"Table"));
    // Change stores the arrangement, so the Toolbar value under the current user must exist once
    // this control is gone.
    toolbar.Change();
  }
  // Opens the registry database selected through QUILLET_REGISTRY in SetUp.
  registry::Registry store = registry::Registry::OpenDefault();
  const auto saved =
      store.GetString(registry::Root::CurrentUser, u"Software\\Corvil\\Quillet\\Toolbar", u"");
  ASSERT_TRUE(saved.has_value());

  MemoryPropertyBag bag = Groups({ButtonGroup::Edit});
  auto second = LoadHtml(u"<P>x</P>", bag);
  // The saved order returns with About first and Table still absent. Edit off then removes Cut,
  // Copy, Paste and Undo, leaving Find alone between separators.
  EXPECT_EQ(Layout(second->Surface().Toolbar1),
            u"About | Find | Spelling SpellAYT | FontFace FontSize | Bold Italic Underline "
            u"FontColor | Numbered Bullets IndentLeft IndentRight | Left Center Right | Bookmark "
            u"Hyperlink Picture |");

  // With AllowCustomize false, the saved arrangement is not applied and the whole design appears.
  MemoryPropertyBag fixed;
  fixed.Set(u"AllowCustomize", com::Variant(false));
  auto third = LoadHtml(u"<P>x</P>", fixed);
  EXPECT_EQ(Layout(third->Surface().Toolbar1), kFullLayout);
}

TEST_F(ToolbarTest, ButtonStatesFollowTheDocument) {
  MemoryPropertyBag bag = Groups({ButtonGroup::Indent});
  auto q = LoadHtml(u"<P><B>heavy</B> plain <IMG src=a.gif></P>", bag);
  ui::Toolbar& toolbar = q->Surface().Toolbar1;
  // Button state tracks the selection: bold text presses Bold, and plain text releases it.
  ASSERT_TRUE(q->Component().SelectText(u"heavy"));
  EXPECT_EQ(toolbar.Item(u"Bold").value, ButtonValue::Pressed);
  EXPECT_EQ(toolbar.Item(u"Italic").value, ButtonValue::Unpressed);
  EXPECT_TRUE(toolbar.Item(u"Cut").enabled);
  ASSERT_TRUE(q->Component().SelectText(u"plain"));
  EXPECT_EQ(toolbar.Item(u"Bold").value, ButtonValue::Unpressed);
  // Selecting the image as a control greys Bold and FontSize while Cut stays enabled.
  for (const auto& e : q->Component().DOM().all()) {
    if (e->TagName() == u"IMG") q->Component().SelectControl(e);
  }
  EXPECT_FALSE(toolbar.Item(u"Bold").enabled);
  EXPECT_FALSE(toolbar.Item(u"FontSize").enabled);
  EXPECT_TRUE(toolbar.Item(u"Cut").enabled);
}

TEST_F(ToolbarTest, DirectButtonsSendTheirCommand) {
  auto q = LoadHtml(u"<P>one two</P>");
  ASSERT_TRUE(q->Component().SelectText(u"two"));
  // Bold is a direct button: the click applies its command to the selection, and the button then
  // shows pressed.
  ASSERT_TRUE(q->ClickButton(u"Bold"));
  EXPECT_NE(Body(*q).find(u"<B>two</B>"), std::u16string::npos) << text::ToUtf8(Body(*q));
  EXPECT_EQ(q->Surface().Toolbar1.Item(u"Bold").value, ButtonValue::Pressed);
  ASSERT_TRUE(q->ClickButton(u"Center"));
  EXPECT_NE(Body(*q).find(u"align=center"), std::u16string::npos) << text::ToUtf8(Body(*q));
  // An unknown key returns false, and none of these clicks raises a message box.
  EXPECT_FALSE(q->ClickButton(u"Nothing"));
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(ToolbarTest, AnUnavailableCommandIsRefused) {
  auto q = LoadHtml(u"<P>a <IMG src=a.gif></P>");
  for (const auto& e : q->Component().DOM().all()) {
    if (e->TagName() == u"IMG") q->Component().SelectControl(e);
  }
  ui::Toolbar& toolbar = q->Surface().Toolbar1;
  // ClickButton refuses a disabled button outright.
  EXPECT_FALSE(q->ClickButton(u"Bold"));  // a person cannot click the greyed button
  EXPECT_TRUE(user.Messages().empty());
  // A click that arrives before the button greyed finds the command unavailable.
  user.AnswerMessageBox(ui::msgbox::kOk);
  // ButtonClick goes past that check to the dispatch, which reports the command as not enabled.
  // The OK answer is queued first, and the prompt, style 0 and empty title are compared exactly.
  toolbar.ButtonClick(toolbar.Item(u"Bold"));
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].prompt, u"Command is not enabled at this time: 5000");
  EXPECT_EQ(user.Messages()[0].style, 0);
  EXPECT_EQ(user.Messages()[0].title, u"");
}

TEST_F(ToolbarTest, MenusOpenUnderTheirButtons) {
  struct Case {
    std::u16string key, menu;
    std::u16string wddx;
    int x;
  };
  // Buttons are 23 pixels wide and separators 8, in twips (15 a pixel); a hidden button
  // takes no room. The menu's top is the button's bottom (22 pixels) plus 2 pixels.
  const Case cases[] = {
      {u"FontSize", u"mnuPopupFontSize", u"", (7 * 23 + 3 * 8) * 15},
      {u"FontSize", u"mnuPopupFontSize", std::u16string(kTwoFonts), (8 * 23 + 3 * 8) * 15},
      {u"FontFace", u"mnuPopupFontFace", std::u16string(kTwoFonts), (7 * 23 + 3 * 8) * 15},
      {u"Table", u"mnuPopupTable", u"", (22 * 23 + 7 * 8) * 15},
  };
  // Worked numbers: FontSize without fonts sits after seven visible buttons and three separators,
  // (161 + 24) × 15 = 2775 twips. With kTwoFonts, FontFace takes room and moves it 23 pixels
  // right. Table sits after 22 buttons and 7 separators, 562 × 15 = 8430. Every menu top is 24 ×
  // 15 = 360.
  for (const Case& c : cases) {
    MemoryPropertyBag bag;
    bag.Set(u"WDDX", com::Variant(c.wddx));
    auto q = LoadHtml(u"<P>x</P>", bag);
    // A null answer dismisses the menu, so only its position is recorded.
    user.AnswerPopupMenu(std::nullopt);
    ASSERT_TRUE(q->ClickButton(c.key));
    ASSERT_FALSE(user.Popups().empty());
    EXPECT_EQ(user.Popups().back().menu, c.menu) << text::ToUtf8(c.key);
    EXPECT_EQ(user.Popups().back().x, c.x) << text::ToUtf8(c.key);
    EXPECT_EQ(user.Popups().back().y, (22 + 2) * 15) << text::ToUtf8(c.key);
  }
}

TEST_F(ToolbarTest, MenuItemsCarryTheirLocalizationKeys) {
  Quillet q(&site);
  // Item 0 of both font menus carries mnuNorm; the size menu runs Normal then sizes 1 to 7, eight
  // items in all.
  EXPECT_EQ(q.FontFaceMenu().Item(0).tag, u"mnuNorm");
  ASSERT_EQ(q.FontSizeMenu().Count(), 8u);
  EXPECT_EQ(q.FontSizeMenu().Item(0).caption, u"Normal");
  EXPECT_EQ(q.FontSizeMenu().Item(0).tag, u"mnuNorm");
  EXPECT_EQ(q.FontSizeMenu().Item(7).caption, u"7 (36 pt)");
  EXPECT_EQ(q.FontSizeMenu().Item(7).tag, u"mnuPt");
  ASSERT_EQ(q.TableMenu().Count(), 15u);
  struct Item {
    std::size_t index;
    std::u16string_view caption, tag;
  };
  // Separators have caption "-" and no tag.
  const Item items[] = {
      {0, u"Insert Table...", u"mnuITbl"}, {1, u"-", u""},
      {4, u"Insert Cell", u"mnuICell"},    {9, u"-", u""},
      {11, u"Split Cell", u"mnuSC"},       {14, u"Cell Properties...", u"mnuCProp"}};
  for (const Item& item : items) {
    EXPECT_EQ(q.TableMenu().Item(item.index).caption, item.caption);
    EXPECT_EQ(q.TableMenu().Item(item.index).tag, item.tag);
  }
}

TEST_F(ToolbarTest, FontSizeMenu) {
  struct Case {
    std::u16string name;
    std::int16_t defaultSize;
    std::u16string html;
    std::size_t checked;  // the item checked when the menu opens
    std::size_t choice;
    std::u16string body;
  };
  const Case cases[] = {
      // "Normal" sends the default size as text: "0" is no size, and nothing changes.
      {u"normal without a default", 0, u"<P>one two</P>", 0, 0, u"<P>one two</P>"},
      {u"normal with a default", 2, u"<P>one <FONT size=5>two</FONT></P>", 5, 0,
       u"<FONT size=2><P>one <FONT size=2>two</FONT></P></FONT>"},
      {u"a size", 0, u"<P>one <FONT size=4>two</FONT></P>", 4, 6,
       u"<P>one <FONT size=6>two</FONT></P>"},
  };
  // The checked index is the size number, with 0 for Normal: size 5 checks item 5 and size 4
  // checks item 4. For example, with default 2, choosing Normal sends "2", so both the new outer
  // FONT and the existing one read size=2.
  for (const Case& c : cases) {
    MemoryPropertyBag bag;
    bag.Set(u"FontSize", com::Variant(c.defaultSize));
    bag.Set(u"Options", com::Variant(u"<o><filter on-get='minimal'/></o>"));
    auto q = LoadHtml(c.html, bag);
    ASSERT_TRUE(q->Component().SelectText(u"two"));
    // The choice is queued before the click that opens the menu.
    user.AnswerPopupMenu(c.choice);
    ASSERT_TRUE(q->ClickButton(u"FontSize"));
    for (std::size_t i = 0; i < q->FontSizeMenu().Count(); ++i) {
      EXPECT_EQ(q->FontSizeMenu().Item(i).checked, i == c.checked) << text::ToUtf8(c.name) << i;
    }
    // Matched with find on TextHTML, so only the expected fragment has to appear.
    EXPECT_NE(q->TextHTML().find(c.body), std::u16string::npos)
        << text::ToUtf8(c.name) << ": " << text::ToUtf8(q->TextHTML());
  }
  EXPECT_TRUE(user.Messages().empty());
}

TEST_F(ToolbarTest, FontFaceMenu) {
  MemoryPropertyBag bag;
  bag.Set(u"WDDX", com::Variant(kTwoFonts));
  bag.Set(u"FontName", com::Variant(u"Courier"));
  auto q = LoadHtml(u"<P>one <FONT face=Verdana>two</FONT> three</P>", bag);
  ui::Menu& menu = q->FontFaceMenu();
  ASSERT_TRUE(q->Component().SelectText(u"two"));
  // With kTwoFonts and FontName Courier, choice 1 applies Arial, the first listed font.
  user.AnswerPopupMenu(1);
  ASSERT_TRUE(q->ClickButton(u"FontFace"));
  // The checks show the state when the menu opened: Verdana, item 2, was checked for the selected
  // text, and item 1 was not.
  EXPECT_FALSE(menu.Item(1).checked);
  EXPECT_TRUE(menu.Item(2).checked);
  EXPECT_NE(Body(*q).find(u"face=Arial>two"), std::u16string::npos) << text::ToUtf8(Body(*q));

  ASSERT_TRUE(q->Component().SelectText(u"three"));
  // Choice 0 applies the FontName default, Courier.
  user.AnswerPopupMenu(0);
  ASSERT_TRUE(q->ClickButton(u"FontFace"));
  // "three" has no face, so Verdana's item is no longer checked.
  EXPECT_FALSE(menu.Item(2).checked);
  EXPECT_NE(Body(*q).find(u"face=Courier>three"), std::u16string::npos) << text::ToUtf8(Body(*q));
}

TEST_F(ToolbarTest, TableMenuFollowsTheSelection) {
  auto q = LoadHtml(u"<TABLE><TR><TD>cell</TD></TR></TABLE><P>outside</P>");
  struct Case {
    std::u16string select;
    bool inTable;
  };
  // Row, table and cell items follow whether the selection is inside a table; item 0 and the
  // separator at 5 stay enabled either way.
  for (const Case& c : {Case{u"cell", true}, Case{u"outside", false}}) {
    ASSERT_TRUE(q->Component().SelectText(c.select));
    user.AnswerPopupMenu(std::nullopt);
    ASSERT_TRUE(q->ClickButton(u"Table"));
    const ui::Menu& menu = q->TableMenu();
    EXPECT_TRUE(menu.Item(0).enabled);
    EXPECT_EQ(menu.Item(2).enabled, c.inTable) << text::ToUtf8(c.select);   // Insert Row
    EXPECT_EQ(menu.Item(13).enabled, c.inTable) << text::ToUtf8(c.select);  // Table Properties
    EXPECT_EQ(menu.Item(14).enabled, c.inTable) << text::ToUtf8(c.select);  // Cell Properties
    EXPECT_TRUE(menu.Item(5).enabled);  // separators are left alone
  }
  ASSERT_TRUE(q->Component().SelectText(u"cell"));
  // Choice 2 is Insert Row, so the one-row table gains a row.
  user.AnswerPopupMenu(2);
  ASSERT_TRUE(q->ClickButton(u"Table"));
  std::size_t rows = 0;
  for (const auto& e : q->Component().DOM().all())
    rows += e->TagName() == u"TR" ? 1 : 0;
  EXPECT_EQ(rows, 2u);
}

TEST_F(ToolbarTest, FontColourFromTheChooser) {
  auto q = LoadHtml(u"<P>one two</P>");
  ASSERT_TRUE(q->Component().SelectText(u"two"));
  const std::u16string before = Body(*q);
  // A cancelled chooser changes neither the body nor the saved custom colours.
  user.AnswerColor(std::nullopt);
  ASSERT_TRUE(q->ClickButton(u"FontColor"));
  EXPECT_EQ(Body(*q), before);
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"Defaults", u"CustomColors"), u"");

  // The chooser value holds blue, green and red from high byte to low and is written as #RRGGBB,
  // so 0x00336699 becomes #996633.
  user.AnswerColor(0x00336699);  // blue 33, green 66, red 99
  ASSERT_TRUE(q->ClickButton(u"FontColor"));
  EXPECT_NE(Body(*q).find(u"color=#996633>two"), std::u16string::npos) << text::ToUtf8(Body(*q));
  // Once a colour is chosen, the custom colour setting is saved at 16 × 7 = 112 characters.
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"Defaults", u"CustomColors").size(), 16u * 7u);
}

TEST_F(ToolbarTest, DialogButtons) {
  auto q = LoadHtml(u"<P>find me</P>");
  // Handlers are registered before the clicks, because each form is shown during ClickButton and
  // must be answered there. About closes through cmdOK and Find through its close box.
  user.WhenShown(u"frmAbout",
                 [](ui::Form& form) { ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK")); });
  ASSERT_TRUE(q->ClickButton(u"About"));
  user.WhenShown(u"frmFind", [](ui::Form& form) { ui::user::CloseBox(form); });
  ASSERT_TRUE(q->ClickButton(u"Find"));
  EXPECT_EQ(user.FormsShown(), (std::vector<std::u16string>{u"frmAbout", u"frmFind"}));
  // Both forms were shown in click order, and no queued form action is left unused.
  EXPECT_EQ(user.PendingFormActions(), 0u);
}

TEST_F(ToolbarTest, SpellingAsYouTypeStartsPressed) {
  // Any message box raised while spelling starts is answered OK.
  user.SetDefaultMessageAnswer(ui::msgbox::kOk);  // whatever the spelling service says
  const std::u16string options = u"<o><spellcheck><as-you-type auto-start='YES'/></spellcheck></o>";
  MemoryPropertyBag bag;
  bag.Set(u"Options", com::Variant(options));
  auto q = LoadHtml(u"<P>x</P>", bag);
  // auto-start YES in Options leaves SpellAYT pressed after load.
  EXPECT_EQ(q->Surface().Toolbar1.Item(u"SpellAYT").value, ButtonValue::Pressed);

  MemoryPropertyBag without = Groups({ButtonGroup::Spelling});
  without.Set(u"Options", com::Variant(options));
  auto bare = LoadHtml(u"<P>x</P>", without);
  // With Spelling off, the same option leaves no SpellAYT button at all.
  EXPECT_EQ(bare->Surface().Toolbar1.IndexOf(u"SpellAYT"), ui::Toolbar::kNoButton);
}

}  // namespace
}  // namespace quillet::control
