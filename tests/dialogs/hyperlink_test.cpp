/*
 * Tests the hyperlink dialog in two ways: through the InsertHyperlink editing action and by
 * driving a frmHyperlink directly. Through the action, each test loads a body and sets a
 * selection. It then queues the user's answers in a WhenShown callback, runs the action and
 * compares the body HTML that results. The direct tests call Load, then SetTxtURL or
 * SetTargetFrame, Init with the component, and sometimes a modeless Show, and end with Unload. The
 * cases cover how an address splits into link and bookmark, switching the type prefix, target
 * frames, quick links from the WDDX config and the page's anchors, and addresses ending as a
 * single attribute value.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "dialogs/editing_actions.h"
#include "dialogs/frm_hyperlink.h"

namespace quillet::dialogs {
namespace {

using ui::user::Choose;
using ui::user::Click;
using ui::user::ReplaceText;

// These helpers look controls up by name on whatever form the callback receives, so the test
// bodies read as user actions.
class HyperlinkTest : public DialogTest {
 protected:
  static ui::TextBox& Box(ui::Form& f, std::u16string_view name) {
    return f.Get<ui::TextBox>(name);
  }
  static ui::ComboBox& Combo(ui::Form& f, std::u16string_view name) {
    return f.Get<ui::ComboBox>(name);
  }
  static void Ok(ui::Form& f) { Click(f.Get<ui::CommandButton>(u"cmdOK")); }
};

// The selection lies in bold text inside a link with a bookmark part and the top target:
// the dialog shows the parts, and OK replaces the whole old link by one that still wraps
// the bold text.
TEST_F(HyperlinkTest, LinkAroundFormattingIsReplacedWholeAndKeepsIt) {
  Load(
      u"<P>go <A href=\"http://example.com/page.htm#part\" target=_top>see <B>bold text</B> "
      u"here</A> now</P>");
  ASSERT_TRUE(component.SelectText(u"bold"));
  // The callback runs while InsertHyperlink shows frmHyperlink, and the action returns only after
  // the callback clicks OK.
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    EXPECT_EQ(Box(f, u"txtLink").Text(), u"http://example.com/page.htm");
    EXPECT_EQ(Box(f, u"txtBookmark").Text(), u"part");
    // target=_top selects index 3, the fourth entry in the order _blank, _self, _parent, _top that
    // TargetFrames checks.
    EXPECT_EQ(Combo(f, u"cboTarget").ListIndex(), 3u);
    // The text box holds the whole bold element's text, "bold text", not just the selected word
    // "bold".
    EXPECT_EQ(Box(f, u"txtText").Text(), u"bold text");
    EXPECT_EQ(Combo(f, u"cboType").Text(), u"http:");
    ReplaceText(Box(f, u"txtLink"), u"http://example.org/other.htm");
    Ok(f);
  });
  InsertHyperlink(component);
  // The bookmark part "#part" and the target from the old link are joined onto the new address.
  EXPECT_EQ(Body(),
            u"<P>go <A href=\"http://example.org/other.htm#part\" target=_top>see <B>bold "
            u"text</B> here</A> now</P>");
}

TEST_F(HyperlinkTest, NewLinkOverPlainTextAndCancelLeavesTheDocument) {
  struct Case {
    const char* name;
    bool accept;
    std::u16string expected;
  };
  const Case cases[] = {
      {"OK", true, u"<P>one <A href=\"mailto:ann@example.com\">two</A> three</P>"},
      {"close box", false, u"<P>one two three</P>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>one two three</P>");
    ASSERT_TRUE(component.SelectText(u"two"));
    user.WhenShown(u"frmHyperlink", [&](ui::Form& f) {
      EXPECT_EQ(Box(f, u"txtText").Text(), u"two");
      EXPECT_EQ(Box(f, u"txtLink").Text(), u"http://");
      EXPECT_EQ(Box(f, u"txtLink").SelLength(), 7u);
      ReplaceText(Box(f, u"txtLink"), u"mailto:ann@example.com");
      if (c.accept) {
        Ok(f);
      } else {
        EXPECT_FALSE(ui::user::CloseBox(f));
      }
    });
    InsertHyperlink(component);
    // Leaving by the close box inserts nothing, even though an address was typed.
    EXPECT_EQ(Body(), c.expected);
  }
}

TEST_F(HyperlinkTest, EmptyAddressInsertsNothing) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(component.SelectText(u"two"));
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    ReplaceText(Box(f, u"txtLink"), u"");
    Ok(f);
  });
  InsertHyperlink(component);
  // OK with an empty address adds no anchor at all.
  EXPECT_EQ(Body(), u"<P>one two</P>");
}

// Choosing a type keeps the rest of the address; "//" goes for prefixes used without it
// and comes for the others when nothing follows.
TEST_F(HyperlinkTest, TypeSwitches) {
  struct Case {
    std::u16string link, type, expected;
  };
  const Case cases[] = {
      {u"http://host/path", u"ftp:", u"ftp://host/path"},
      {u"http://host/path", u"mailto:", u"mailto:host/path"},
      {u"http:", u"mailto:", u"mailto:"},
      {u"mailto:bob", u"http:", u"http:bob"},
      {u"mailto:", u"http:", u"http://"},
      {u"HTTPS://host", u"news:", u"news:host"},
      {u"news:group", u"ftp:", u"ftp:group"},
      {u"ftp:  //host ", u"mailto:", u"mailto:host"},
      {u"www.example.com", u"https:", u"www.example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.link.begin(), c.link.end()));
    frmHyperlink dialog;
    dialog.Load();
    // The URL is set before Init, and after Init the type combo matches that address.
    dialog.SetTxtURL(c.link);
    dialog.Init(component);
    // A modeless Show returns at once, so the test can work the open dialog's controls itself.
    dialog.Show(ui::ShowMode::Modeless);
    Choose(Combo(dialog, u"cboType"), c.type);
    EXPECT_EQ(Box(dialog, u"txtLink").Text(), c.expected);
    dialog.Unload();
  }
}

// The type follows the address given; an address with no listed prefix shows "(other)".
TEST_F(HyperlinkTest, TypeFollowsTheAddress) {
  struct Case {
    std::u16string url, type;
  };
  // An empty address shows "http:". Prefixes match whatever their case, as "MAILTO:" shows.
  const Case cases[] = {{u"", u"http:"},
                        {u"MAILTO:x@y", u"mailto:"},
                        {u"https://h", u"https:"},
                        {u"javascript:go()", u"(other)"}};
  for (const auto& c : cases) {
    frmHyperlink dialog;
    dialog.Load();
    dialog.SetTxtURL(c.url);
    dialog.Init(component);
    EXPECT_EQ(Combo(dialog, u"cboType").Text(), c.type);
    dialog.Unload();
  }
}

TEST_F(HyperlinkTest, AddressSplitsAtTheFirstHashAndBookmarksTakeIdentifierCharacters) {
  frmHyperlink dialog;
  dialog.Load();
  // The split is at the first '#': "page.htm" is the link. The rest, "my part#2", turns its blank
  // and '#' into '_', and txtURL joins the two parts again.
  dialog.SetTxtURL(u"page.htm#my part#2");
  EXPECT_EQ(Box(dialog, u"txtLink").Text(), u"page.htm");
  EXPECT_EQ(Box(dialog, u"txtBookmark").Text(), u"my_part_2");
  EXPECT_EQ(dialog.txtURL(), u"page.htm#my_part_2");
  // An address without '#' clears the bookmark that was set before.
  dialog.SetTxtURL(u"plain.htm");
  EXPECT_EQ(Box(dialog, u"txtBookmark").Text(), u"");
  EXPECT_EQ(dialog.txtURL(), u"plain.htm");
  dialog.Show(ui::ShowMode::Modeless);
  ui::TextBox& bookmark = Box(dialog, u"txtBookmark");
  ui::user::Type(bookmark, u"a b");
  // The blank is replaced as it is typed, and the caret stays at the end, at position 3.
  EXPECT_EQ(bookmark.Text(), u"a_b");
  EXPECT_EQ(bookmark.SelStart(), 3u);
  dialog.Unload();
}

TEST_F(HyperlinkTest, TargetFrames) {
  frmHyperlink dialog;
  dialog.Load();
  ui::ComboBox& target = Combo(dialog, u"cboTarget");
  ASSERT_EQ(target.ListCount(), 4u);
  EXPECT_EQ(target.List(0), u"New Window (_blank)");
  const std::u16string values[] = {u"_blank", u"_self", u"_parent", u"_top"};
  for (std::size_t i = 0; i < 4; ++i) {
    dialog.SetTargetFrame(values[i]);
    EXPECT_EQ(target.ListIndex(), i);
    EXPECT_EQ(dialog.TargetFrame(), values[i]);
  }
  // Known frame names match whatever their case and come back in lower case. An unknown name
  // selects no list entry, yet TargetFrame returns it as given.
  dialog.SetTargetFrame(u"_TOP");
  EXPECT_EQ(dialog.TargetFrame(), u"_top");
  dialog.SetTargetFrame(u"contents");
  EXPECT_EQ(target.ListIndex(), ui::kNoItem);
  EXPECT_EQ(dialog.TargetFrame(), u"contents");
  dialog.Unload();
}

// Quick links: the top of the page, its bookmarks, then the page's links; a page link
// fills the text only when the text was empty at the start.
TEST_F(HyperlinkTest, QuickLinks) {
  // Titles and locations are paired by position, and they follow the page's own entries in
  // cboLink.
  config::ParseWddx(
      u"<field name='HYPERLINK_TITLE'><string>Home</string><string>Mail us</string></field>"
      u"<field name='HYPERLINK_LOCATION'><string>http://example.com/</string>"
      u"<string>mailto:us@example.com</string></field>");
  Load(u"<P>Start <A name=intro>Intro</A> text <A name=end></A></P>");
  component.DOM().selection().empty();
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    ui::ComboBox& links = Combo(f, u"cboLink");
    // 6 entries: the placeholder, Top, the two bookmarks "intro" and "end", and the two configured
    // links.
    ASSERT_EQ(links.ListCount(), 6u);
    EXPECT_EQ(links.List(0), u" (select link)");
    EXPECT_EQ(links.List(1), u"(this page) Top");
    EXPECT_EQ(links.List(2), u"(this page) intro");
    EXPECT_EQ(links.List(3), u"(this page) end");
    EXPECT_EQ(links.List(4), u"Home");
    // The second configured link, "Mail us", carries item data 2.
    EXPECT_EQ(links.ItemData(5), 2);
    Choose(links, 5);
    EXPECT_EQ(Box(f, u"txtLink").Text(), u"mailto:us@example.com");
    EXPECT_EQ(Box(f, u"txtText").Text(), u"Mail us");
    EXPECT_EQ(Combo(f, u"cboType").Text(), u"mailto:");
    Choose(links, 2);
    // Choosing a page bookmark empties the address and fills the bookmark. The text keeps "Mail
    // us" from the earlier choice.
    EXPECT_EQ(Box(f, u"txtLink").Text(), u"");
    EXPECT_EQ(Box(f, u"txtBookmark").Text(), u"intro");
    EXPECT_EQ(Box(f, u"txtText").Text(), u"Mail us");
    Choose(links, 4);
    // The text is replaced again because it was empty when the dialog opened, and the bookmark
    // left by the earlier choice is cleared.
    EXPECT_EQ(Box(f, u"txtText").Text(), u"Home");
    EXPECT_EQ(Box(f, u"txtBookmark").Text(), u"");
    Ok(f);
  });
  InsertHyperlink(component);
  // The selection was emptied, and the new anchor ends up before "Start".
  EXPECT_EQ(Body(),
            u"<P><A href=\"http://example.com/\">Home</A>Start <A name=intro>Intro</A> text <A "
            u"name=end></A></P>");

  // A text given beforehand stays when a page link is chosen.
  ASSERT_TRUE(component.SelectText(u"text"));
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    Choose(Combo(f, u"cboLink"), 4);
    // Here the selected word filled the text when the dialog opened, so choosing a page link keeps
    // it.
    EXPECT_EQ(Box(f, u"txtText").Text(), u"text");
    EXPECT_EQ(Box(f, u"txtLink").Text(), u"http://example.com/");
    ui::user::CloseBox(f);
  });
  // This run leaves by the close box, so the document keeps the body checked above.
  InsertHyperlink(component);
}

// A selected picture becomes the link's content; the text field is disabled.
TEST_F(HyperlinkTest, SelectedPictureIsLinked) {
  Load(u"<P>a<IMG src=\"p.gif\">b</P>");
  component.SelectControl(ByTag(u"IMG"));
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    // With a picture selected, the text box is empty and disabled, and the IMG itself goes inside
    // the new anchor.
    EXPECT_FALSE(Box(f, u"txtText").Enabled());
    EXPECT_EQ(Box(f, u"txtText").Text(), u"");
    ReplaceText(Box(f, u"txtLink"), u"http://example.com/big.gif");
    Ok(f);
  });
  InsertHyperlink(component);
  EXPECT_EQ(Body(), u"<P>a<A href=\"http://example.com/big.gif\"><IMG src=p.gif></A>b</P>");
}

// A selected picture inside a link: the dialog shows that link's address and target, and
// the new link takes the old one's place rather than going inside it.
TEST_F(HyperlinkTest, SelectedPictureInsideALink) {
  Load(u"<P>a<A href=\"http://example.com/old.htm\" target=_blank><IMG src=\"p.gif\"></A>b</P>");
  component.SelectControl(ByTag(u"IMG"));
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    EXPECT_EQ(Box(f, u"txtLink").Text(), u"http://example.com/old.htm");
    // target=_blank is index 0 in the target list.
    EXPECT_EQ(Combo(f, u"cboTarget").ListIndex(), 0u);
    ReplaceText(Box(f, u"txtLink"), u"http://example.com/new.htm");
    Ok(f);
  });
  InsertHyperlink(component);
  // One anchor with the old target replaces the old one. No anchor is nested inside another.
  EXPECT_EQ(Body(),
            u"<P>a<A href=\"http://example.com/new.htm\" target=_blank><IMG src=p.gif></A>b</P>");
}

TEST_F(HyperlinkTest, BackslashesBecomeSlashes) {
  Load(u"<P>one two</P>");
  ASSERT_TRUE(component.SelectText(u"two"));
  user.WhenShown(u"frmHyperlink", [](ui::Form& f) {
    ReplaceText(Box(f, u"txtLink"), u"file:\\\\server\\share\\a.htm");
    ReplaceText(Box(f, u"txtText"), u"c:\\docs");
    Ok(f);
  });
  InsertHyperlink(component);
  EXPECT_EQ(Body(), u"<P>one <A href=\"file://server/share/a.htm\">c:/docs</A></P>");
}

// Hostile addresses end as one attribute value holding exactly what was typed (quotes of
// both kinds, "&" and markup too); the markup around it stays sound.
TEST_F(HyperlinkTest, BadAddressesEndAsTypedInOneAttributeValue) {
  struct Case {
    const char* name;
    std::u16string address;
  };
  const Case cases[] = {
      {"100,000 characters", u"http://example.com/" + std::u16string(100000 - 19, u'x')},
      {"quotes and markup", u"http://e.com/?a=\"1\"&b='2'<script>x</script>"},
      {"tag end", u"x\"><b>y</b"},
      {"character reference", u"http://e.com/?a=&quot;1&amp;b=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(u"<P>one two</P>");
    ASSERT_TRUE(component.SelectText(u"two"));
    user.WhenShown(u"frmHyperlink", [&](ui::Form& f) {
      f.Get<ui::TextBox>(u"txtLink").SetText(c.address);
      Ok(f);
    });
    InsertHyperlink(component);
    const auto anchor = ByTag(u"A");
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(html::GetInnerHtml(*anchor), u"two");
    // A single attribute and no B or SCRIPT element show that nothing in the address turned into
    // markup.
    EXPECT_EQ(anchor->attributes().size(), 1u);
    // value_or makes a missing href compare as "(none)", so the check fails rather than
    // dereferencing an empty optional.
    EXPECT_EQ(anchor->getAttribute(u"href").value_or(u"(none)"), c.address);
    EXPECT_EQ(ByTag(u"B"), nullptr);
    EXPECT_EQ(ByTag(u"SCRIPT"), nullptr);
    // Parsing the body again must give the same HTML back.
    ExpectStableBody();
  }
}

}  // namespace
}  // namespace quillet::dialogs
