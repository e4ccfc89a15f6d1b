#include "editor/dhtml_edit.h"

#include <gtest/gtest.h>

#include "html/page_location.h"
#include "html/string_functions.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"

namespace quillet::editor {
namespace {

class DhtmlEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    html::ThreadPageLocation() = {u"http://host", u"http://host/pages/", u"host"};
    edit.Init(component);
    edit.documentCompleted = [this] { ++completed; };
  }
  void TearDown() override { html::ThreadPageLocation() = {}; }

  void Load(std::u16string_view html) {
    edit.SetBodyHTML(std::u16string(html));
    ui::DoEvents();  // DocumentComplete arrives through the loop
  }
  void SetOptions(std::u16string_view xml) {
    auto options = std::make_shared<config::CXml>();
    ASSERT_TRUE(options->Load(xml));
    edit.SetOptions(options);
  }

  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  editing::EditingComponent component;
  CDhtmlEdit edit;
  int completed = 0;
};

TEST(BuildEditorDocument, PlacesTheStyleBlock) {
  const std::u16string style = u"<STYLE>r</STYLE>";
  EXPECT_EQ(BuildEditorDocument(u"<P>x</P>", style),
            u"<HEAD><STYLE>r</STYLE></HEAD><BODY><P>x</P></BODY>");
  EXPECT_EQ(BuildEditorDocument(u"<P>x</P>", u""), u"<HEAD></HEAD><BODY><P>x</P></BODY>");
  EXPECT_EQ(BuildEditorDocument(u"<html><head><title>t</title></head><body>b</body>", style),
            u"<html><head><STYLE>r</STYLE><title>t</title></head><body>b</body>");
  EXPECT_EQ(BuildEditorDocument(u"<Body bgcolor=red>b</body>", style),
            u"<HEAD><STYLE>r</STYLE></HEAD><Body bgcolor=red>b</body>");
}

// Only whole BODY and HEAD tags count, and a fragment ends before the body's end tag: no
// document comes back empty and the style block never lands in the body.
TEST(BuildEditorDocument, FindsWholeTagsAndEndsFragments) {
  struct Case {
    std::u16string html, document;
  };
  const Case cases[] = {
      {u"<p>my <bodyguard> two</p>", u"<H><BODY><p>my <bodyguard> two</p></BODY>"},
      {u"<body\nbgcolor=red>b", u"<H><body\nbgcolor=red>b"},
      {u"<header>h</header><body>b", u"<header>h</header><H><body>b"},
      {u"<!-- <body> --><p>x</p>", u"<H><BODY><!-- <body> --><p>x</p></BODY>"},
      {u"<!-- <head> --><body>b", u"<!-- <head> --><H><body>b"},
      {u"<!-- <body -->x", u"<H><BODY><!-- <body -->x</BODY>"},
      {u"<body>b</body><head", u"<H><body>b</body><head"},
      // A BODY tag that never ends is text, as is any tag that never ends.
      {u"<p>a</p><body", u"<H><BODY><p>a</p>&lt;body</BODY>"},
      {u"<head", u"<H><BODY>&lt;head</BODY>"},
      {u"<p>x</p><p title=\"a<b", u"<H><BODY><p>x</p>&lt;p title=\"a&lt;b</BODY>"},
      // An open raw-text element is closed before the body's end.
      {u"<p>x</p><script>var a=1;", u"<H><BODY><p>x</p><script>var a=1;</SCRIPT></BODY>"},
      {u"<style type=\"a>b\">p {}", u"<H><BODY><style type=\"a>b\">p {}</STYLE></BODY>"},
      {u"<textarea>a</textareax><b>", u"<H><BODY><textarea>a</textareax><b></TEXTAREA></BODY>"},
      {u"<xmp>a</XMP ><Title>t<p", u"<H><BODY><xmp>a</XMP ><Title>t<p</TITLE></BODY>"},
      {u"<xmp>a</xmp><!-- <script> --><p>b", u"<H><BODY><xmp>a</xmp><!-- <script> --><p>b</BODY>"},
      {u"<script>if (a<b) x();</script>", u"<H><BODY><script>if (a<b) x();</script></BODY>"},
  };
  for (const auto& c : cases) {
    std::u16string expected = c.document;
    html::ReplaceText(expected, u"<H>", u"<HEAD><STYLE>r</STYLE></HEAD>");
    EXPECT_EQ(BuildEditorDocument(c.html, u"<STYLE>r</STYLE>"), expected) << text::ToUtf8(c.html);
  }
}

// A body that reads back, filtered, as the empty document's paragraph is emptied when the
// document completes, also when it is longer until the filter has removed the editor's
// protection wrappers; any other body stays, also one holding end tags that only look like
// a wrapper's closer (the filter removes whole wrappers only).
TEST_F(DhtmlEditTest, OnlyAnEmptyDocumentBodyIsEmptiedOnCompletion) {
  struct Case {
    std::u16string_view body;
    bool emptied;
  };
  const Case cases[] = {
      {u"<P>&nbsp;</P>", true},
      {u"<P>&nbsp;</COMMENT></DIV></P>", false},
      {u"<P>&nbsp;</P><P>x</P>", false},
      {u"<P>x</P>", false},
  };
  for (const Case& c : cases) {
    Load(c.body);
    EXPECT_EQ(edit.BodyHTML().empty(), c.emptied) << text::ToUtf8(c.body);
  }
}

// What the tester saw: the editor's style leaking into the body, markup swallowing the
// body's end, and documents coming back empty.
TEST_F(DhtmlEditTest, LoadedFragmentsComeBackWhole) {
  struct Case {
    std::u16string html, body;
  };
  const Case cases[] = {
      {u"<p>my <bodyguard> two</p>", u"\r\n<P>my <BODYGUARD> two</P>"},
      {u"<p>x</p><script>var a=1;", u"\r\n<P>x</P><SCRIPT>var a=1;</SCRIPT>"},
      {u"<p>a</p><p>b</p><body", u"\r\n<P>a</P>\r\n<P>b</P>&lt;body"},
      {u"<body><p>x</p></body><head", u"\r\n<P>x</P>&lt;head"},
  };
  for (const auto& c : cases) {
    Load(c.html);
    EXPECT_EQ(edit.BodyHTML(), c.body) << text::ToUtf8(c.html);
  }
}

TEST(MisspellingStyleRule, QualifiesThePicture) {
  html::ThreadPageLocation() = {u"http://host", u"http://host/pages/", u"host"};
  EXPECT_EQ(MisspellingStyleRule(u"wavyred.gif"),
            u"SPAN.ovMisspelled {BACKGROUND-IMAGE: url(http://host/pages/wavyred.gif);"
            u"BACKGROUND-POSITION: bottom left;BACKGROUND-REPEAT: repeat-x}");
  EXPECT_NE(MisspellingStyleRule(u"\\img\\w.gif").find(u"url(http://host/img/w.gif)"),
            std::u16string::npos);
  EXPECT_EQ(MisspellingStyleRule(u""), u"");
  html::ThreadPageLocation() = {};
}

TEST_F(DhtmlEditTest, LoadsBodiesAndReadsThemBack) {
  Load(u"<P>Hello <B>world</B></P>");
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>Hello <B>world</B></P>");
  const std::u16string head = component.DOM().document().head()->innerHTML();
  EXPECT_NE(head.find(u"SPAN.ovMisspelled"), std::u16string::npos);

  SetOptions(u"<o><spellcheck><as-you-type mark-misspelled-src=''/></spellcheck></o>");
  Load(u"<P>x</P>");
  EXPECT_EQ(component.DOM().document().head()->innerHTML().find(u"STYLE"), std::u16string::npos);
}

TEST_F(DhtmlEditTest, AnEmptyParagraphDocumentEndsUpEmpty) {
  Load(u"");
  EXPECT_EQ(edit.BodyHTML(), u"");
}

TEST_F(DhtmlEditTest, SourceViewShowsHtmlAsText) {
  Load(u"<P>a &amp; <I>b</I></P>");
  edit.SetViewAsHtml(true);
  EXPECT_TRUE(edit.ViewAsHtml());
  const auto body = component.DOM().body();
  EXPECT_EQ(body->innerText(), u"\r\n<P>a &amp; <I>b</I></P>");
  EXPECT_NE(body->getAttribute(u"style")->find(u"monospace"), std::u16string::npos);
  EXPECT_EQ(edit.CheckHtml(), kNotAsked);  // never asks in source view
  // Reading goes through the visual view, where a space before a tag is kept as &nbsp;.
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>a &amp;&nbsp;<I>b</I></P>");
  EXPECT_TRUE(edit.ViewAsHtml());
  Load(u"<P>c</P>");  // loading returns to the visual view
  EXPECT_FALSE(edit.ViewAsHtml());
  EXPECT_FALSE(body->hasAttribute(u"style"));
}

TEST_F(DhtmlEditTest, OutgoingHtmlFollowsTheMode) {
  struct Case {
    std::u16string options;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"<o><filter on-get='Minimal'/></o>", u"<P class=MsoNormal>a<o:p></o:p></P><UL><LI>b</UL>"},
      {u"<o/>", u"<P>a</P><UL><LI>b</LI></UL>"},
      {u"<o><filter on-get='xhtml'><remove><end-tag>LI</end-tag><attribute>class</attribute>"
       u"</remove></filter></o>",
       u"<p>a</p><ul><li>b</li></ul>"},
      {u"<o><filter on-get='minimal'><remove><end-tag>P</end-tag><attribute>class</attribute>"
       u"</remove></filter></o>",
       u"<P >a<o:p></o:p><UL><LI>b</UL>"},
  };
  for (const auto& c : cases) {
    SetOptions(c.options);
    Load(u"<P class=MsoNormal>a<o:p></o:p></P><UL><LI>b</UL>");
    EXPECT_EQ(edit.OutgoingBodyHtml(), c.expected) << text::ToUtf8(c.options);
    EXPECT_EQ(edit.OutgoingBodyHtml(), c.expected);  // the working HTML was handed out
  }
  EXPECT_TRUE(user.Unexpected().empty());
}

TEST_F(DhtmlEditTest, LongBodiesRunUnderTheProgressDialog) {
  SetOptions(u"<o><filter on-get='minimal'><show-on-size>10</show-on-size></filter></o>");
  Load(u"<P>a long enough body</P>");
  EXPECT_EQ(edit.OutgoingBodyHtml(), u"<P>a long enough body</P>");
  EXPECT_EQ(edit.PendingTask(), CDhtmlEdit::Task::PrepareOutgoingHtml);

  SetOptions(u"<o><filter on-get='minimal'><show-on-size>many</show-on-size></filter></o>");
  Load(u"<P>x</P>");
  EXPECT_EQ(edit.OutgoingBodyHtml(), u"<P>x</P>");
  EXPECT_EQ(edit.PendingTask(), CDhtmlEdit::Task::PrepareOutgoingHtml);  // threshold 0
}

// The body is searched as it is written, in pieces: the office marker is found wherever
// it stands in a long body, also across the pieces' boundaries.
TEST_F(DhtmlEditTest, FindsOfficeMarkupAnywhereInALongBody) {
  const std::size_t lengths[] = {0, 4085, 4088, 4091, 4094, 9000, 32760, 32763, 32766};
  for (const std::size_t before : lengths) {
    Load(u"<P>" + std::u16string(before, u'a') + u"<o:p></o:p>b</P>");
    user.AnswerMessageBox(ui::msgbox::kNo);
    EXPECT_EQ(edit.CheckHtml(), ui::msgbox::kNo) << before;
    Load(u"<P>" + std::u16string(before, u'a') + u"<o:q></o:p>b</P>");
    EXPECT_EQ(edit.CheckHtml(), kNotAsked) << before;
  }
}

TEST_F(DhtmlEditTest, OffersToCleanOfficeMarkup) {
  Load(u"<P>plain</P>");
  EXPECT_EQ(edit.CheckHtml(), kNotAsked);
  EXPECT_TRUE(user.Messages().empty());

  Load(u"<P class=MsoNormal>a<o:p></o:p></P>");
  user.AnswerMessageBox(ui::msgbox::kNo);
  EXPECT_EQ(edit.CheckHtml(), ui::msgbox::kNo);
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P class=MsoNormal>a<o:p></o:p></P>");

  user.AnswerMessageBox(ui::msgbox::kYes);
  EXPECT_EQ(edit.CheckHtml(), ui::msgbox::kYes);
  EXPECT_EQ(edit.BodyHTML(), u"\r\n<P>a</P>");

  ASSERT_EQ(user.Messages().size(), 2u);
  const auto& asked = user.Messages()[0];
  EXPECT_EQ(asked.style, 36);
  EXPECT_EQ(asked.title, u"Clean HTML Code");
  EXPECT_EQ(asked.prompt,
            u"HTML code generated by Office 2000 has been detected.\r\nThere is excessive HTML "
            u"code that may prevent you from changing text format.\r\n\r\nYou may clean the HTML "
            u"code later by right-clicking and selecting \"Clean HTML Code\".\r\n\r\nDo you want "
            u"to clean the HTML code now?");
  user.AnswerMessageBox(ui::msgbox::kNo);
  edit.AskCleanHtml(true);
  EXPECT_EQ(user.Messages()[2].prompt,
            u"Copying and pasting can result in HTML code that is unnecessary or incompatible."
            u"\r\n\r\nDo you want to clean the HTML code now?");
}

}  // namespace
}  // namespace quillet::editor
