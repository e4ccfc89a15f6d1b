/*
 * Tests the editing control end to end: loading through a property bag, what TextHTML returns,
 * page locations, saved properties, start-up checks and layout. FakeSite stands in for the
 * container; it supplies the container type, page location and user mode, and it logs
 * property-change notices. The fixture's Load builds a control, reads the bag, and runs the thread
 * loop 400 units so the document completes and start-up runs. Posted events and page location are
 * thread-wide and are reset around each test, and the scripted user must end with no unexpected
 * calls.
 */
#include "control/quillet_control.h"

#include <gtest/gtest.h>

#include "html/do_command.h"
#include "html/page_location.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/scripted_user.h"

namespace quillet::control {
namespace {

// Every field is public so that a test can change it before it builds a control.
class FakeSite : public ControlSite {
 public:
  std::u16string ContainerTypeName() const override { return type; }
  std::optional<PageLocationInfo> Location() const override { return location; }
  bool UserMode() const override { return userMode; }
  void PropertyChanged(std::u16string_view name) override { changed.emplace_back(name); }

  std::u16string type = u"HTMLDocument";
  // The default location is an http page on port 8080 under /app/.
  std::optional<PageLocationInfo> location =
      PageLocationInfo{u"http://www.site.example:8080/app/page.htm", u"http:", u"www.site.example",
                       u"8080", u"/app/page.htm"};
  bool userMode = true;
  std::vector<std::u16string> changed;
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    html::ThreadPageLocation() = {};
  }
  void TearDown() override {
    ui::ThreadLoop().DiscardPosted();
    html::ThreadPageLocation() = {};
    EXPECT_TRUE(user.Unexpected().empty());
  }
  // Loads the control from a bag, lets the document complete and the start-up timer run.
  std::unique_ptr<Quillet> Load(MemoryPropertyBag& bag) {
    auto control = std::make_unique<Quillet>(&site);
    control->ReadProperties(bag);
    // Running 400 units of the virtual loop lets the posted document-complete and the start-up
    // timer's work happen before the test inspects anything.
    ui::ThreadLoop().AdvanceBy(400);
    return control;
  }
  std::unique_ptr<Quillet> LoadHtml(std::u16string_view html) {
    MemoryPropertyBag bag;
    bag.Set(u"TextHTML", com::Variant(html));
    return Load(bag);
  }

  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  FakeSite site;
};

// Returns the body markup as the component's DOM holds it, before TextHTML rewrites links or adds
// the version comment.
std::u16string Body(Quillet& q) {
  return q.Component().DOM().body()->innerHTML();
}

TEST_F(ControlTest, TextHtmlRoadWithDefaults) {
  struct Case {
    std::u16string name;
    std::u16string fontName, foreColor;
    std::int16_t size;
    std::u16string input;
    std::u16string output;  // after the version comment
  };
  const Case cases[] = {
      // The loaded FONT comes back as the engine writes it, and counts as wrapped.
      {u"face only on empty text", u"Arial", u"", 0, u"", u"<FONT face=Arial></FONT>"},
      // One wrapper: the component's commands at the caret leave the loaded text alone.
      {u"all defaults", u"Arial", u"#FF0000", 3, u"<P>x</P>",
       u"<FONT color=#FF0000 face=Arial size=3><P>x</P></FONT>"},
      {u"no defaults", u"", u"", 0, u"<P>x</P>", u"<P>x</P>"},
      // The document's own font stays.
      {u"comment then font is wrapped already", u"Arial", u"", 0,
       u"<!-- note --><FONT face=Verdana>x</FONT>", u"<!-- note --><FONT face=Verdana>x</FONT>"},
  };
  for (const auto& c : cases) {
    MemoryPropertyBag bag;
    bag.Set(u"FontName", com::Variant(c.fontName));
    bag.Set(u"ForeColor", com::Variant(c.foreColor));
    bag.Set(u"FontSize", com::Variant(std::int16_t{c.size}));
    // Every case uses the same on-get filter, so only the font and colour defaults differ between
    // them.
    bag.Set(u"Options", com::Variant(u"<o><filter on-get='minimal'/></o>"));
    bag.Set(u"TextHTML", com::Variant(c.input));
    auto q = Load(bag);
    // Each result is kVersionComment followed by the body, wrapped or not.
    EXPECT_EQ(q->TextHTML(), std::u16string(kVersionComment) + c.output) << text::ToUtf8(c.name);
  }
}

TEST_F(ControlTest, WholeDocumentsAreNotWrapped) {
  Quillet q(&site);
  q.SetFontName(u"Arial");
  // A document with its own html element, or text that opens with a font tag, comes back
  // unchanged.
  EXPECT_EQ(q.WrapInDefaultFont(u"<html><BODY>x</BODY></html>"), u"<html><BODY>x</BODY></html>");
  EXPECT_EQ(q.WrapInDefaultFont(u"<font size=2>x</FONT>"), u"<font size=2>x</FONT>");
  // After a comment, the lower-case font tag counts as already wrapped, but Font written in mixed
  // case is wrapped in a new font tag with the face in double quotes.
  EXPECT_EQ(q.WrapInDefaultFont(u"<!-- c --><font>x"), u"<!-- c --><font>x");
  EXPECT_EQ(q.WrapInDefaultFont(u"<!-- c --><Font>x"),
            u"<font face=\"Arial\"><!-- c --><Font>x</font>");
}

TEST_F(ControlTest, OneVersionCommentWhateverWasLoaded) {
  // Both the old and the newer version comments are removed and one current comment is placed
  // first. Reading twice, or writing the result back, gives the same text, so the comment never
  // doubles.
  auto q = LoadHtml(u"<!-- Quillet 1.6.0.1 --><P>a</P><!-- quillet 1.7.0.3 -->");
  const std::u16string first = q->TextHTML();
  EXPECT_EQ(first, u"<!-- Quillet 1.7.0.3 --><P>a</P>");
  EXPECT_EQ(q->TextHTML(), first);
  q->SetTextHTML(first);
  // DoEvents lets the reload started by SetTextHTML finish before the next read.
  ui::DoEvents();
  EXPECT_EQ(q->TextHTML(), first);
}

// An old version comment goes through its own end, also when it lacks the blank before
// "-->": what follows it stays.
TEST_F(ControlTest, VersionCommentsGoThroughTheirOwnEnd) {
  struct Case {
    std::u16string loaded, returned;
  };
  // In the first two cases the old comment is removed up to its own --> and any later comment
  // naming the control also goes. In the third, a comment with an inner -- is removed whole,
  // wherever it stands.
  const Case cases[] = {
      {u"<!-- Quillet 1.0--><P>keep</P><!-- note --><P>after</P>",
       u"<!-- Quillet 1.7.0.3 --><P>keep</P><!-- note --><P>after</P>"},
      {u"<!-- Quillet 1.0--><P>a</P><!-- Quillet 2-->", u"<!-- Quillet 1.7.0.3 --><P>a</P>"},
      {u"<P>a</P><!-- Quillet is -- here --><P>b</P>", u"<!-- Quillet 1.7.0.3 --><P>a</P><P>b</P>"},
  };
  for (const auto& c : cases) {
    auto q = LoadHtml(c.loaded);
    EXPECT_EQ(q->TextHTML(), c.returned) << text::ToUtf8(c.loaded);
  }
}

// While the component is busy, a write is dropped and a read gives only the version comment; once
// it is free, the earlier body is back.
TEST_F(ControlTest, BusyComponentDropsAndGivesNothing) {
  auto q = LoadHtml(u"<P>kept</P>");
  q->Component().SetBusy(true);
  q->SetTextHTML(u"<P>dropped</P>");
  EXPECT_EQ(q->TextHTML(), kVersionComment);
  q->Component().SetBusy(false);
  EXPECT_EQ(q->TextHTML(), u"<!-- Quillet 1.7.0.3 --><P>kept</P>");
}

// In design mode, reading TextHTML or SelectedText throws ControlError 394 and setting
// SelectedText throws 382. The lambda returns 0 when nothing is thrown.
TEST_F(ControlTest, DesignModeRaises) {
  Quillet q(&site);
  site.userMode = false;
  auto number = [](auto&& f) {
    try {
      f();
    } catch (const ControlError& e) {
      return e.Number();
    }
    return 0;
  };
  EXPECT_EQ(number([&] { q.TextHTML(); }), 394);
  EXPECT_EQ(number([&] { q.SelectedText(); }), 394);
  EXPECT_EQ(number([&] { q.SetSelectedText(u"x"); }), 382);
}

TEST_F(ControlTest, SelectedText) {
  auto q = LoadHtml(u"<P>one <IMG src=a.gif> two</P>");
  ASSERT_TRUE(q->Component().SelectText(u"two"));
  EXPECT_EQ(q->SelectedText(), u"two");
  q->SetSelectedText(u"<b>2</b>");
  // The inserted text is escaped as plain text, not parsed as markup.
  EXPECT_NE(Body(*q).find(u"&lt;b&gt;2&lt;/b&gt;"), std::u16string::npos);
  for (const auto& e : q->Component().DOM().all()) {
    // With the image selected as a control there is no text selection, so reading gives empty text
    // and setting changes nothing.
    if (e->TagName() == u"IMG") q->Component().SelectControl(e);
  }
  const std::u16string before = Body(*q);
  EXPECT_EQ(q->SelectedText(), u"");
  q->SetSelectedText(u"gone?");
  EXPECT_EQ(Body(*q), before);
}

TEST_F(ControlTest, PageLocationFromTheContainer) {
  struct Case {
    std::u16string type;
    std::optional<PageLocationInfo> location;
    std::u16string host, base, folder;
  };
  // Base is built from protocol, host and port; a port that already carries its colon gives h:443,
  // not h::443. A file page uses localhost as its host and its href's folder as base and folder. A
  // Form container uses the module folder, and any other type leaves all three empty.
  const Case cases[] = {
      {u"HTMLDocument",
       PageLocationInfo{u"", u"http:", u"www.site.example", u"8080", u"/app/page.htm"},
       u"www.site.example:8080", u"http://www.site.example:8080",
       u"http://www.site.example:8080/app/"},
      {u"HTMLDocument", PageLocationInfo{u"", u"https:", u"h", u":443", u"/page.htm"}, u"h:443",
       u"https://h:443", u"https://h:443/"},
      {u"HTMLDocument", PageLocationInfo{u"file:///C:/docs/page.htm", u"file:", u"", u"", u""},
       u"localhost", u"file:///C:/docs/", u"file:///C:/docs/"},
      {u"Form", std::nullopt, u"", u"file://" + Quillet::ModuleFolder() + u"/",
       u"file://" + Quillet::ModuleFolder() + u"/"},
      {u"IHTMLDocument", std::nullopt, u"", u"", u""},
  };
  for (const auto& c : cases) {
    site.type = c.type;
    site.location = c.location;
    Quillet q(&site);
    q.ComputePageLocation();
    EXPECT_EQ(q.PageHost(), c.host) << text::ToUtf8(c.type);
    EXPECT_EQ(html::ThreadPageLocation().baseUrl, c.base);
    EXPECT_EQ(html::ThreadPageLocation().folderUrl, c.folder);
  }
}

TEST_F(ControlTest, IncomingLinksAreMadeAbsoluteAndOutgoingRelative) {
  auto q = LoadHtml(u"<P><IMG src=\"pic.gif\"></P>");
  // On load, pic.gif is resolved against the base URL, which has no path, so /app/ plays no part.
  // On output it becomes root-relative again as /pic.gif.
  EXPECT_NE(Body(*q).find(u"src=\"http://www.site.example:8080/pic.gif\""), std::u16string::npos);
  EXPECT_EQ(q->TextHTML(), u"<!-- Quillet 1.7.0.3 --><P><IMG src=\"/pic.gif\"></P>");
}

TEST_F(ControlTest, PropertyBagReadAndWrite) {
  MemoryPropertyBag bag;
  bag.Set(u"ButtonsAbout", com::Variant(false));
  // Names match regardless of case and strings convert: buttonsfind 0 gives false, FontSize 3
  // gives 3, and backslashes in ImagesPath become slashes. An entry that cannot convert, such as
  // AllowCustomize here, is skipped and keeps its default.
  bag.Set(u"buttonsfind", com::Variant(u"0"));
  bag.Set(u"FontSize", com::Variant(u"3"));
  bag.Set(u"ImagesPath", com::Variant(u"\\images\\"));
  bag.Set(u"AllowCustomize", com::Variant(u"not a boolean"));
  bag.Set(u"TextHTML", com::Variant(u"<P>x</P>"));
  auto q = Load(bag);
  EXPECT_FALSE(q->Buttons(ButtonGroup::About));
  EXPECT_FALSE(q->Buttons(ButtonGroup::Find));
  EXPECT_TRUE(q->Buttons(ButtonGroup::Edit));
  EXPECT_EQ(q->FontSize(), 3);
  EXPECT_EQ(q->ImagesPath(), u"/images/");
  EXPECT_TRUE(q->AllowCustomize());  // the bad entry was skipped

  MemoryPropertyBag saved;
  // WriteProperties saves the properties in this fixed order and leaves the document text out of
  // the bag.
  q->WriteProperties(saved);
  const std::vector<std::u16string> order = {u"AllowCustomize",
                                             u"FontSize",
                                             u"FontName",
                                             u"ButtonsEdit",
                                             u"ButtonsSpelling",
                                             u"ButtonsFontSize",
                                             u"ButtonsFontStyle",
                                             u"ButtonsFontColor",
                                             u"ButtonsIndent",
                                             u"ButtonsAlign",
                                             u"ButtonsBullets",
                                             u"ButtonsHyperlink",
                                             u"ButtonsPicture",
                                             u"ButtonsAbout",
                                             u"ButtonsTable",
                                             u"ButtonsFind",
                                             u"WDDX",
                                             u"ForeColor",
                                             u"BackColor",
                                             u"FTPServer",
                                             u"FTPUsername",
                                             u"FTPPassword",
                                             u"ImagesPath",
                                             u"PostingAcceptor",
                                             u"Username",
                                             u"Password",
                                             u"Locale",
                                             u"Options"};
  EXPECT_EQ(saved.Names(), order);
  EXPECT_FALSE(saved.Has(u"TextHTML"));
  EXPECT_EQ(*saved.Find(u"ButtonsAbout"), com::Variant(false));
}

TEST_F(ControlTest, NewInstanceDefaults) {
  Quillet q(&site);
  q.SetFontName(u"Arial");
  // InitNewInstance clears the font name and size that were set before it and leaves the page
  // location empty.
  q.InitNewInstance();
  EXPECT_EQ(q.FontName(), u"");
  EXPECT_EQ(q.FontSize(), 0);
  EXPECT_TRUE(q.Buttons(ButtonGroup::Table));
  EXPECT_EQ(html::ThreadPageLocation().baseUrl, u"");
}

TEST_F(ControlTest, BadOptionsShowOneMessageAndLoadingGoesOn) {
  // A malformed Options value brings up one error box, yet it is kept exactly as given and the
  // text still loads.
  user.AnswerMessageBox(ui::msgbox::kOk);
  MemoryPropertyBag bag;
  bag.Set(u"Options", com::Variant(u"<options><filter></options>"));
  bag.Set(u"TextHTML", com::Variant(u"<P>still here</P>"));
  auto q = Load(bag);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].title, u"Error");
  EXPECT_EQ(user.Messages()[0].style, 48);
  EXPECT_TRUE(user.Messages()[0].prompt.starts_with(u"XML document failed to load."));
  EXPECT_EQ(q->Options(), u"<options><filter></options>");
  EXPECT_EQ(q->TextHTML(), u"<!-- Quillet 1.7.0.3 --><P>still here</P>");
}

TEST_F(ControlTest, StartUpOffersToCleanOfficeMarkup) {
  const std::u16string office = u"<P class=MsoNormal>a<o:p></o:p></P>";
  {
    MemoryPropertyBag bag;
    // The options root may have any name. With auto-detect='NO', office markup asks nothing and
    // the timer keeps running at 5000 units.
    bag.Set(u"Options", com::Variant(u"<anything><filter auto-detect='NO'/></anything>"));
    bag.Set(u"TextHTML", com::Variant(office));
    auto q = Load(bag);
    EXPECT_TRUE(user.Messages().empty());
    EXPECT_TRUE(q->Timer1().Enabled());
    EXPECT_EQ(q->Timer1().Interval(), 5000);
  }
  // Declining stops the timer. FirstRun then reads true once Options has been set to empty.
  user.AnswerMessageBox(ui::msgbox::kNo);
  auto q = LoadHtml(office);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].style, 36);
  EXPECT_FALSE(q->Timer1().Enabled());  // declined: no more ticks
  q->SetOptions(u"");
  EXPECT_TRUE(q->FirstRun());

  // Accepting removes the class and the o:p element. Later ticks find nothing to ask, so the
  // message count stays at two, one for each question.
  user.AnswerMessageBox(ui::msgbox::kYes);
  auto cleaned = LoadHtml(office);
  EXPECT_EQ(Body(*cleaned), u"\r\n<P>a</P>");
  ui::ThreadLoop().AdvanceBy(5000);  // later ticks find nothing to do
  EXPECT_EQ(user.Messages().size(), 2u);
}

TEST_F(ControlTest, ColoursAndFontApplyAtEveryDocumentComplete) {
  MemoryPropertyBag bag;
  bag.Set(u"ForeColor", com::Variant(u"#0000FF"));
  bag.Set(u"BackColor", com::Variant(u"#FFFFCC"));
  bag.Set(u"TextHTML", com::Variant(u"<P>x</P>"));
  auto q = Load(bag);
  // The colours are applied to the document once it completes, and the start-up timer is left
  // running.
  EXPECT_EQ(q->Component().DOM().document().fgColor(), u"#0000FF");
  EXPECT_EQ(q->Component().DOM().document().bgColor(), u"#FFFFCC");
  EXPECT_TRUE(q->Timer1().Enabled());
}

TEST_F(ControlTest, WddxFeedsTheFontMenu) {
  Quillet q(&site);
  // The font menu keeps Normal at index 0 and appends each face, so two faces make three items. An
  // empty packet leaves only Normal and an empty WDDX property.
  q.SetWDDX(
      u"<field name='FONT_FACE'><array><string>Arial</string><string>Verdana</string></array>"
      u"</field>");
  ASSERT_EQ(q.FontFaceMenu().Count(), 3u);
  EXPECT_EQ(q.FontFaceMenu().Item(2).caption, u"Verdana");
  q.SetWDDX(u"");
  EXPECT_EQ(q.FontFaceMenu().Count(), 1u);
  EXPECT_EQ(q.FontFaceMenu().Item(0).caption, u"Normal");
  EXPECT_EQ(q.WDDX(), u"");
}

TEST_F(ControlTest, LayoutNeverGoesNegative) {
  Quillet q(&site);
  const int toolbar = q.Surface().Toolbar1.Height();
  // Resize puts the editor just below the toolbar and gives it the remaining height and the full
  // width. With less height than the toolbar, the editor's height clamps at 0.
  q.Resize(6000, toolbar + 3000);
  EXPECT_EQ(q.Surface().DHTMLEdit1.Top(), toolbar);
  EXPECT_EQ(q.Surface().DHTMLEdit1.Height(), 3000);
  EXPECT_EQ(q.Surface().DHTMLEdit1.Width(), 6000);
  q.Resize(100, toolbar / 2);
  EXPECT_EQ(q.Surface().DHTMLEdit1.Height(), 0);
}

TEST_F(ControlTest, PropertyLetsTellTheContainer) {
  Quillet q(&site);
  // Each setter notifies the container with its property's name, in call order.
  q.SetForeColor(u"red");
  q.SetButtons(ButtonGroup::Table, false);
  q.SetOptions(u"");
  EXPECT_EQ(site.changed, (std::vector<std::u16string>{u"ForeColor", u"ButtonsTable", u"Options"}));
}

TEST_F(ControlTest, DoCommandRefusesADisabledCommand) {
  auto q = LoadHtml(u"<P>text</P>");
  user.AnswerMessageBox(ui::msgbox::kOk);
  // A command the component reports as disabled brings up a plain box with no title, with the
  // command number in the prompt.
  html::DoCommand(q->Component(), 100);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].prompt, u"Command is not enabled at this time: 100");
  EXPECT_EQ(user.Messages()[0].style, 0);
  EXPECT_EQ(user.Messages()[0].title, u"");
}

}  // namespace
}  // namespace quillet::control
