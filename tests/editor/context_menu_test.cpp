/*
 * Checks the editor's context menu. It covers which entries CDhtmlEdit builds for a caret, a
 * selection, a table cell or the source view, the command and availability state each entry
 * carries, and what choosing an entry does to the body. ContextMenuTest wires a component to its
 * own clipboard, a virtual clock and a scripted user, then loads a body and opens or chooses
 * entries through the component. Its TearDown fails the test if the user met anything it was not
 * told to expect. MenuBuildTest drives ContextMenu and BuildContextMenu directly, passing the
 * spelling suggestions in.
 */
#include "editor/context_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/dhtml_edit.h"
#include "html/page_location.h"
#include "platform/engine/collection.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"

namespace quillet::editor {
namespace {

using Texts = std::vector<std::u16string>;
using editing::DECMD_COPY;
using editing::DECMD_CUT;
using editing::DECMD_PASTE;
using editing::DECMD_SELECTALL;

// A clipboard of the test's own, so that no other test's copy makes Paste available.
class TestClipboard : public editing::Clipboard {
 public:
  void Set(editing::ClipboardData data) override { data_ = std::move(data); }
  std::optional<editing::ClipboardData> Get() const override { return data_; }
  // Public so that a test can empty the clipboard between cases with reset().
  std::optional<editing::ClipboardData> data_;
};

class ContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops events posted by earlier tests so that none of them reach this component.
    ui::ThreadLoop().DiscardPosted();
    // Cleared again in TearDown so that this location does not carry into other tests on the
    // thread.
    html::ThreadPageLocation() = {u"http://host", u"http://host/pages/", u"host"};
    component.SetClipboard(&clipboard);
    // Attaches the wrapper after the clipboard is in place; AGoneWrapperLeavesTheMenuAlone shows
    // that this link ends when the wrapper is destroyed.
    edit.Init(component);
  }
  void TearDown() override {
    html::ThreadPageLocation() = {};
    EXPECT_TRUE(user.Unexpected().empty());
  }

  void Load(std::u16string_view html) {
    edit.SetBodyHTML(std::u16string(html));
    // Lets the loop process pending events so the new body is in place before a test selects text
    // in it.
    ui::DoEvents();
  }
  // A caret right after the first occurrence of text.
  void CaretAfter(std::u16string_view text) {
    ASSERT_TRUE(component.SelectText(text));
    // std::get throws if the selection gives a control range; after SelectText it holds a text
    // range.
    auto range = std::get<editing::TextRange>(component.DOM().selection().createRange());
    range.Collapse(false);
    range.select();
  }
  engine::ElementPtr ByTag(std::u16string_view tag) {
    for (const auto& e : component.DOM().all()) {
      if (e->TagName() == tag) return e;
    }
    return nullptr;
  }
  const Texts& OpenMenu() {
    component.OpenContextMenu();
    return component.ContextMenuTexts();
  }
  // Opens the menu and chooses the entry with that text.
  void Choose(std::u16string_view text) {
    const Texts& texts = OpenMenu();
    const auto at = std::find(texts.begin(), texts.end(), text);
    ASSERT_NE(at, texts.end()) << text::ToUtf8(text);
    ASSERT_TRUE(component.ChooseContextMenuEntry(static_cast<std::size_t>(at - texts.begin())));
  }
  // Returns -1 when no entry has that text, which lets tests check that an entry is absent.
  // Otherwise it returns the state at the same index, from the menu last opened, so OpenMenu or
  // Choose must come first.
  int StateOf(std::u16string_view text) {
    const Texts& texts = component.ContextMenuTexts();
    const auto at = std::find(texts.begin(), texts.end(), text);
    if (at == texts.end()) return -1;
    return component.ContextMenuStates()[static_cast<std::size_t>(at - texts.begin())];
  }

  // Members are built in this order and destroyed in reverse, so the clock, the user and the
  // clipboard outlive the component and the wrapper that use them.
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  TestClipboard clipboard;
  editing::EditingComponent component;
  CDhtmlEdit edit;
};

// Empty texts are separators. These three lists are the blocks that Join puts together in menu
// order.
const Texts kClipboardEntries = {u"Cut", u"Copy", u"Paste", u"", u"Select All"};
const Texts kTableEntries = {
    u"", u"Insert Row",  u"Insert Column", u"", u"Delete Rows",         u"Delete Columns",
    u"", u"Merge Cells", u"Split Cell",    u"", u"Table Properties...", u"Cell Properties..."};
const Texts kVisualTail = {u"",
                           u"Hyperlink...",
                           u"Picture...",
                           u"",
                           u"Clean HTML Code...",
                           u"Insert HTML",
                           u"View as HTML"};

Texts Join(std::initializer_list<Texts> parts) {
  Texts all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(ContextMenuTest, EntriesFollowTheSelectionAndTheView) {
  struct Case {
    const char* name;
    std::u16string caretAfter;
    bool sourceView;
    Texts texts;
  };
  const std::u16string document = u"<P>one two</P><TABLE><TR><TD>cell</TD></TR></TABLE>";
  // Outside a table, the clipboard entries are followed by the visual tail; in a cell, the table
  // block comes between them. The source view keeps the clipboard entries and adds only View
  // WYSIWYG.
  const Case cases[] = {
      {"outside a table", u"one", false, Join({kClipboardEntries, kVisualTail})},
      {"inside a table", u"cell", false, Join({kClipboardEntries, kTableEntries, kVisualTail})},
      {"source view",
       u"",
       true,
       {u"Cut", u"Copy", u"Paste", u"", u"Select All", u"", u"View WYSIWYG"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(document);
    if (!c.caretAfter.empty()) CaretAfter(c.caretAfter);
    edit.SetViewAsHtml(c.sourceView);
    EXPECT_EQ(OpenMenu(), c.texts);
    EXPECT_EQ(component.ContextMenuStates().size(), c.texts.size());
    // Texts, states and commands stay parallel, with one element per entry.
    EXPECT_EQ(edit.Menu().Commands().size(), c.texts.size());
  }
}

TEST_F(ContextMenuTest, EntriesCarryTheirCommands) {
  Load(u"<TABLE><TR><TD>cell</TD></TR></TABLE>");
  CaretAfter(u"cell");
  OpenMenu();
  // Separators carry command 0, the wrapper's own entries carry kMenu ids, and the two properties
  // entries carry 100 and 101.
  const std::vector<int> expected = {DECMD_CUT, DECMD_COPY, DECMD_PASTE, 0, DECMD_SELECTALL,
                                     // rows, columns and cells
                                     0, editing::DECMD_INSERTROW, editing::DECMD_INSERTCOL, 0,
                                     editing::DECMD_DELETEROWS, editing::DECMD_DELETECOLS, 0,
                                     editing::DECMD_MERGECELLS, editing::DECMD_SPLITCELL,
                                     // properties, dialogs, views
                                     0, 100, 101, 0, kMenuHyperlink, kMenuPicture, 0,
                                     kMenuCleanHtml, kMenuEditHtml, kMenuSwitchView};
  EXPECT_EQ(edit.Menu().Commands(), expected);
  // The component's own answer greys an entry; the wrapper's entries are always available.
  EXPECT_EQ(StateOf(u"Split Cell"), kMenuUnavailable);  // a single cell cannot split
  EXPECT_EQ(StateOf(u"Insert Row"), kMenuAvailable);
  EXPECT_EQ(StateOf(u"Table Properties..."), kMenuAvailable);
  EXPECT_EQ(StateOf(u"Cell Properties..."), kMenuAvailable);
  for (const auto* own :
       {u"Hyperlink...", u"Picture...", u"Clean HTML Code...", u"Insert HTML", u"View as HTML"}) {
    EXPECT_EQ(StateOf(own), kMenuAvailable) << text::ToUtf8(own);
  }
}

TEST_F(ContextMenuTest, ClipboardEntriesFollowSelectionAndClipboard) {
  struct Case {
    const char* name;
    bool selectWord;
    bool clipboardFull;
    int cut, paste;
  };
  // Cut and Copy need a selected word and Paste needs something in the clipboard, while Select All
  // is available in every case.
  const Case cases[] = {
      {"caret, empty clipboard", false, false, kMenuUnavailable, kMenuUnavailable},
      {"word, empty clipboard", true, false, kMenuAvailable, kMenuUnavailable},
      {"caret, clipboard holds text", false, true, kMenuUnavailable, kMenuAvailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>one two</P>");
    clipboard.data_.reset();
    if (c.clipboardFull) clipboard.Set({u"x", u"x"});
    if (c.selectWord) {
      ASSERT_TRUE(component.SelectText(u"two"));
    } else {
      CaretAfter(u"one");
    }
    OpenMenu();
    EXPECT_EQ(StateOf(u"Cut"), c.cut);
    EXPECT_EQ(StateOf(u"Copy"), c.cut);
    EXPECT_EQ(StateOf(u"Paste"), c.paste);
    EXPECT_EQ(StateOf(u"Select All"), kMenuAvailable);
  }
}

TEST_F(ContextMenuTest, InsertHtmlWithACaretEditHtmlWithASelection) {
  Load(u"<P>one <IMG src=p.gif> two</P>");
  CaretAfter(u"one");
  OpenMenu();
  // A caret offers Insert HTML, while a text selection or a control selection offers Edit HTML
  // instead.
  EXPECT_NE(StateOf(u"Insert HTML"), -1);
  EXPECT_EQ(StateOf(u"Edit HTML"), -1);

  ASSERT_TRUE(component.SelectText(u"two"));
  OpenMenu();
  EXPECT_EQ(StateOf(u"Insert HTML"), -1);
  EXPECT_NE(StateOf(u"Edit HTML"), -1);

  component.SelectControl(ByTag(u"IMG"));
  OpenMenu();
  EXPECT_NE(StateOf(u"Edit HTML"), -1);
}

TEST_F(ContextMenuTest, ViewEntriesSwitchTheView) {
  Load(u"<P>one<B>two</B></P>");
  Choose(u"View as HTML");
  EXPECT_TRUE(edit.ViewAsHtml());
  // In source view, the body's text is the HTML itself, starting with CRLF, and switching back
  // restores the same markup.
  EXPECT_EQ(component.DOM().body()->innerText(), u"\r\n<P>one<B>two</B></P>");
  Choose(u"View WYSIWYG");
  EXPECT_FALSE(edit.ViewAsHtml());
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>one<B>two</B></P>");
}

TEST_F(ContextMenuTest, CleanUpEntryAsksWithTheMenuTexts) {
  Load(u"<P class=MsoNormal>a<o:p></o:p></P>");
  // A No answer leaves the markup untouched; the later Yes strips the class attribute and the o:p
  // element.
  user.AnswerMessageBox(ui::msgbox::kNo);
  Choose(u"Clean HTML Code...");
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].prompt,
            u"Copying and pasting can result in HTML code that is unnecessary or incompatible."
            u"\r\n\r\nDo you want to clean the HTML code now?");
  EXPECT_EQ(user.Messages()[0].title, u"Clean HTML Code");
  EXPECT_EQ(user.Messages()[0].style, 36);
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P class=MsoNormal>a<o:p></o:p></P>");

  user.AnswerMessageBox(ui::msgbox::kYes);
  Choose(u"Clean HTML Code...");
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>a</P>");
}

TEST_F(ContextMenuTest, ComponentCommandsRunFromTheMenu) {
  Load(u"<P>one<B>two</B></P>");
  ASSERT_TRUE(component.SelectText(u"one"));
  Choose(u"Cut");
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P><B>two</B></P>");
  ASSERT_TRUE(clipboard.Get().has_value());
  // Cut puts the text on the test's clipboard, and Paste at the caret after two puts it inside the
  // B element.
  EXPECT_EQ(clipboard.Get()->text, u"one");

  CaretAfter(u"two");
  Choose(u"Paste");
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P><B>twoone</B></P>");
  EXPECT_TRUE(user.Messages().empty());  // nothing asked, nothing reported
}

TEST_F(ContextMenuTest, InsertHtmlOpensTheDialogEmptyAndInsertsAtTheCaret) {
  Load(u"<P>one two</P>");
  CaretAfter(u"one ");
  std::optional<std::u16string> shown;
  user.WhenShown(u"frmHtml", [&](ui::Form& form) {
    auto& box = form.Get<ui::TextBox>(u"TextHTML");
    shown = box.Text();
    ui::user::Type(box, u"<b>x</b>");
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdOK"));
  });
  Choose(u"Insert HTML");
  // The optional tells an empty field apart from a handler that never ran.
  EXPECT_EQ(shown, u"");
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>one <B>x</B>two</P>");
}

TEST_F(ContextMenuTest, CancelledHtmlDialogChangesNothing) {
  Load(u"<P>one two</P>");
  CaretAfter(u"one");
  user.WhenShown(u"frmHtml", [](ui::Form& form) {
    ui::user::Type(form.Get<ui::TextBox>(u"TextHTML"), u"<b>x</b>");
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdCancel"));
  });
  Choose(u"Insert HTML");
  // Only the HTML dialog was shown, and Cancel discarded the typed markup.
  EXPECT_EQ(user.FormsShown(), Texts{u"frmHtml"});
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>one two</P>");
}

// Once the wrapper is gone the component's menu events reach nothing.
TEST_F(ContextMenuTest, AGoneWrapperLeavesTheMenuAlone) {
  // The component outlives the wrapper, whose scope ends before the menu is opened; after that,
  // the component's menu hooks are empty.
  editing::EditingComponent other;
  {
    CDhtmlEdit shortLived;
    shortLived.Init(other);
  }
  other.OpenContextMenu();
  EXPECT_TRUE(other.ContextMenuTexts().empty());
  EXPECT_FALSE(other.ShowContextMenu);
  EXPECT_FALSE(other.ContextMenuAction);
}

// The menu arrays and their filling, without a spelling service: suggestions come in
// directly here.
class MenuBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    component.SetClipboard(&clipboard);
    component.DocumentHTML(u"<BODY><P>one two</P></BODY>");
    ui::DoEvents();
  }
  TestClipboard clipboard;
  editing::EditingComponent component;
  ContextMenu menu;
};

TEST_F(MenuBuildTest, AddMenuItemResetsAddsSeparatorsAndAsksForStates) {
  // An empty text clears the menu and drops the stale entry, while - adds a separator stored as an
  // empty text with command 0. Entries without a state ask the component, so Cut with nothing
  // selected is unavailable, but a given state is kept as passed.
  menu.AddMenuItem(component, u"stale", 7, 0);
  menu.AddMenuItem(component, u"", 0);
  EXPECT_EQ(menu.Count(), 0u);

  menu.AddMenuItem(component, u"-", 0);
  menu.AddMenuItem(component, u"Cut", DECMD_CUT);  // nothing selected
  menu.AddMenuItem(component, u"Select All", DECMD_SELECTALL);
  menu.AddMenuItem(component, u"Given", DECMD_CUT, kMenuAvailable);
  EXPECT_EQ(menu.Texts(), (Texts{u"", u"Cut", u"Select All", u"Given"}));
  EXPECT_EQ(menu.Commands(), (std::vector<int>{0, DECMD_CUT, DECMD_SELECTALL, DECMD_CUT}));
  EXPECT_EQ(menu.States(),
            (std::vector<int>{kMenuAvailable, kMenuUnavailable, kMenuAvailable, kMenuAvailable}));
}

TEST_F(MenuBuildTest, AtMostFourSuggestionsOpenTheMenu) {
  struct Case {
    Texts suggestions;
    Texts opening;  // the entries before "Cut"
  };
  // Up to four suggestions head the menu, followed by a separator. No suggestions means no
  // separator, and six suggestions are cut to the first four.
  const Case cases[] = {
      {{}, {}},
      {{u"two"}, {u"two", u""}},
      {{u"a", u"b", u"c", u"d", u"e", u"f"}, {u"a", u"b", u"c", u"d", u""}},
  };
  for (const auto& c : cases) {
    BuildContextMenu(menu, component, c.suggestions, false);
    const Texts expected = Join({c.opening, kClipboardEntries, kVisualTail});
    EXPECT_EQ(menu.Texts(), expected) << c.suggestions.size() << " suggestions";
    // Stops before the separator that ends the opening, so only the suggestion entries are checked
    // for kMenuReplaceSpelling.
    for (std::size_t i = 0; i + 1 < c.opening.size(); ++i) {
      EXPECT_EQ(menu.Commands()[i], kMenuReplaceSpelling);
      EXPECT_EQ(menu.States()[i], kMenuAvailable);
    }
    EXPECT_EQ(menu.States().size(), expected.size());
  }
}

}  // namespace
}  // namespace quillet::editor
