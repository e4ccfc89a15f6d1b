// A session as the page meets it, through an in-memory transport: one control on its own
// thread answering the page's messages, with menus and dialogs waiting for the page.
#include "web/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../platform/registry/temp_dir.h"
#include "control/quillet_object.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "web/uploads.h"
#include "web_fixture.h"

namespace quillet::web {
namespace {

using testing::Message;
using testing::PageModel;
using testing::Recorder;

// Builds the two-element [node id, offset] array that select and input messages use for anchor and
// focus. For example, Point(7, 3) gives [7, 3], which is offset 3 in the node the page model
// numbers 7.
json::Value Point(NodeId id, std::size_t offset) {
  json::Value point = json::Array();
  point.Push(id);
  point.Push(offset);
  return point;
}

// Only the haystack is lowered, so `what` must already be lower case to ever match. For example,
// Contains(u"<B>Hi</B>", u"<b>") is true, but a needle of u"<B>" never matches.
bool Contains(const std::u16string& text, std::u16string_view what) {
  return text::ToLower(text).find(what) != std::u16string::npos;
}

// Each test gets a fresh Recorder, the page end of the in-memory transport, and at most one open
// Session. The helpers send JSON through Deliver, then read the recorder's messages or wait on its
// PageModel, which mirrors what the page would show.
class SessionTest : public ::testing::Test {
 protected:
  // The testing module is registered before any session exists, so it is in place when Open's
  // factory runs.
  void SetUp() override { testing::RegisterModule(); }
  void TearDown() override {
    // Close is guarded because a test may end before any Start; tests that restart sessions in
    // loops close the old one themselves.
    if (session_) session_->Close();
  }

  // A session as the server makes it, with setup's configuration, folder and policy.
  void Open(SessionSetup setup = {}) {
    // Open overwrites factory, pageUrl and id whatever the caller set, so only the caller's other
    // fields, such as config and folder, reach the session. The id "sid" is what Start later
    // expects in the ready message.
    setup.factory = testing::MakeControl;
    setup.pageUrl = u"http://127.0.0.1:9/";
    setup.id = "sid";
    // The session is handed the shared recorder_. Loops that start over close the session before
    // they swap in a new recorder.
    session_ = std::make_unique<Session>(std::move(setup), recorder_);
  }

  // Opens the session, sends hello with the element's params and starting HTML, and checks that
  // ready names this session. It then waits until the page model has both toolbar items and
  // rendered children, so callers can look up text nodes at once.
  void Start(std::u16string_view value, json::Value params = json::Object(),
             SessionSetup setup = {}) {
    Open(std::move(setup));
    // params defaults to an empty object. Element attributes travel as strings, such as
    // "buttonsspelling": "false" in the first test.
    Send(Message({{"type", "hello"}, {"params", std::move(params)}, {"value", value}}));
    // Takes the next "ready" message from the recorder. Its session field must equal the id Open
    // set.
    const json::Value ready = recorder_->NextOfType("ready");
    EXPECT_EQ(ready["session"], json::Value("sid"));
    recorder_->Until([](const PageModel& page) {
      return !page.toolbar.Items().empty() && !page.view.children.empty();
    });
  }

  // Writes the JSON to text and hands it to Deliver, the same entry point the bad-message test
  // uses for raw strings.
  void Send(const json::Value& message) { session_->Deliver(json::Write(message)); }

  // Sends get-value with a fresh request number and skips every other message until the answer
  // carrying that number arrives. Pushed values, which carry no req, and answers to earlier
  // requests are passed over. For example, the third call sends req 3 and accepts only a value
  // whose req is 3. A missing html field yields an empty string.
  std::u16string Html() {
    Send(Message({{"type", "get-value"}, {"req", ++request_}}));
    const json::Value value = recorder_->Next([this](const json::Value& m) {
      return m["type"] == json::Value("value") && m["req"].Integer() == request_;
    });
    return value["html"].Text().value_or(u"");
  }

  // Selects the first occurrence of word inside the text node the page model names for it. For
  // "Hello world" and "Hello" the anchor is [id, 0] and the focus [id, 5]. The ASSERT_NE only
  // returns from this helper, so the calling test keeps running after a failed lookup.
  void SelectText(std::u16string_view word) {
    const NodeId id = recorder_->page.TextNode(word);
    ASSERT_NE(id, 0u);
    const std::u16string text = TextOf(id);
    const std::size_t at = text.find(word);
    Send(Message(
        {{"type", "select"}, {"anchor", Point(id, at)}, {"focus", Point(id, at + word.size())}}));
  }

  // Walks the whole view tree depth first and keeps the text of the last node with the id, or
  // returns empty when none matches. The lambda is a std::function so it can call itself on each
  // node's children.
  std::u16string TextOf(NodeId id) const {
    std::u16string found;
    const std::function<void(const std::vector<ViewNode>&)> walk =
        [&](const std::vector<ViewNode>& nodes) {
          for (const ViewNode& node : nodes) {
            if (node.id == id) found = node.text;
            walk(node.children);
          }
        };
    walk(recorder_->page.view.children);
    return found;
  }

  // A control of the open form (null when there is none).
  json::Value FormControl(std::string_view form, std::string_view name) const {
    // Returns a copy of the first control named `name` in the shown form, or a null value when
    // none has that name. Because it is a copy, it does not follow later changes to the page
    // model.
    const json::Value shown = recorder_->page.Form(form);
    for (const json::Value& control : shown["controls"].Items()) {
      if (control["name"] == json::Value(name)) return control;
    }
    return json::Value();
  }

  void FormAction(std::string_view form, std::string_view action, std::string_view name,
                  json::Value value = {}) {
    // Addresses the form by the id the page model shows now, so the form must already be on the
    // page, which WaitForForm ensures. The value field is left out when value is null, as click
    // and escape carry none.
    json::Value message = Message({{"type", "form"},
                                   {"form", recorder_->page.Form(form)["id"]},
                                   {"action", action},
                                   {"name", name}});
    if (!value.IsNull()) message.Set("value", std::move(value));
    Send(message);
  }

  void WaitForForm(std::string_view form) {
    // Waits until the page model lists a form with that name.
    recorder_->Until([form](const PageModel& page) { return !page.Form(form).IsNull(); });
  }

  // The page end of the transport. Tests that run several sessions in turn replace it after
  // closing the previous session.
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::unique_ptr<Session> session_;
  // Counts get-value requests so each answer can be told apart from earlier answers and from
  // pushed values.
  int request_ = 0;
};

TEST_F(SessionTest, HelloGivesTheToolbarAndTheDocument) {
  // The attribute arrives as the string "false", the way the page passes element attributes, and
  // it must still remove the spelling button.
  Start(u"<p>Start text</p>", Message({{"buttonsspelling", "false"}}));
  bool bold = false;
  bool spelling = false;
  // Scans every toolbar item without stopping early, so one pass sets both flags.
  for (const json::Value& button : recorder_->page.toolbar.Items()) {
    bold = bold || button["key"] == json::Value("Bold");
    spelling = spelling || button["key"] == json::Value("Spelling");
  }
  EXPECT_TRUE(bold);
  EXPECT_FALSE(spelling) << "the element's buttons-spelling attribute removes the button";
  EXPECT_NE(recorder_->page.Text().find(u"Start text"), std::u16string::npos);
}

TEST_F(SessionTest, TypingAndTheBoldButtonEditTheDocument) {
  Start(u"<p>Hello world</p>");
  // Selecting "Hello" first means the Bold click wraps just that word. The wait that follows
  // accepts either a strong or a b child of any top-level paragraph.
  SelectText(u"Hello");
  Send(Message({{"type", "click"}, {"key", "Bold"}}));
  recorder_->Until([](const PageModel& page) {
    for (const ViewNode& p : page.view.children) {
      for (const ViewNode& child : p.children) {
        if (child.tag == u"strong" || child.tag == u"b") return true;
      }
    }
    return false;
  });
  // The node is looked up again after the bold, so it is the one the page model shows now.
  const NodeId world = recorder_->page.TextNode(u"world");
  const std::size_t end = TextOf(world).size();
  // The input carries its own collapsed caret at the end of "world", so the insert does not depend
  // on the earlier selection of "Hello".
  Send(Message({{"type", "input"},
                {"op", "insertText"},
                {"text", " again"},
                {"anchor", Point(world, end)},
                {"focus", Point(world, end)}}));
  recorder_->Until([](const PageModel& page) {
    return page.Text().find(u"world again") != std::u16string::npos;
  });
  // This delete carries no points, so it acts at the caret the insert left and removes the final
  // "n" of "again".
  Send(Message({{"type", "input"}, {"op", "deleteContentBackward"}}));
  recorder_->Until([](const PageModel& page) {
    return page.Text().find(u"world agai") != std::u16string::npos &&
           page.Text().find(u"again") == std::u16string::npos;
  });
  const std::u16string html = Html();
  // The HTML is lowered before matching, so ">hello</" finds the bolded word whatever the tag name
  // or case.
  EXPECT_TRUE(Contains(html, u">hello</")) << text::ToUtf8(html);
  EXPECT_TRUE(Contains(html, u"world agai")) << text::ToUtf8(html);
}

TEST_F(SessionTest, WordDeletesAndTabInATableActOnTheServersDocument) {
  Start(u"<p>one two three</p><table><tr><td>a1</td><td>b1</td></tr></table>");
  // Places a collapsed caret just after word, in the text node the page model names for it. The
  // ASSERT_NE returns only from the lambda.
  const auto caretAfter = [this](std::u16string_view word) {
    const NodeId id = recorder_->page.TextNode(word);
    ASSERT_NE(id, 0u);
    const std::size_t at = TextOf(id).find(word) + word.size();
    Send(Message({{"type", "select"}, {"anchor", Point(id, at)}, {"focus", Point(id, at)}}));
  };
  caretAfter(u"three");
  // With the caret after "three", a backward word delete removes "three". The forward delete after
  // "one" then removes " two", leaving "one" and its trailing space.
  Send(Message({{"type", "input"}, {"op", "deleteWordBackward"}}));
  recorder_->Until(
      [](const PageModel& page) { return page.Text().find(u"three") == std::u16string::npos; });
  caretAfter(u"one");
  Send(Message({{"type", "input"}, {"op", "deleteWordForward"}}));
  recorder_->Until(
      [](const PageModel& page) { return page.Text().find(u"two") == std::u16string::npos; });
  // Tab selects the next cell (typing replaces it); in the last cell it adds a row.
  caretAfter(u"a1");
  // Traced: the caret is in a1, Tab selects b1 and "X" replaces it. Tab from that last cell adds a
  // row and "c" fills its first cell. Shift+Tab goes back to the previous cell, the one holding X,
  // and "Y" replaces it.
  Send(Message({{"type", "key"}, {"key", "Tab"}, {"shift", false}}));
  Send(Message({{"type", "input"}, {"op", "insertText"}, {"text", "X"}}));
  Send(Message({{"type", "key"}, {"key", "Tab"}, {"shift", false}}));
  Send(Message({{"type", "input"}, {"op", "insertText"}, {"text", "c"}}));
  Send(Message({{"type", "key"}, {"key", "Tab"}, {"shift", true}}));
  Send(Message({{"type", "input"}, {"op", "insertText"}, {"text", "Y"}}));
  const std::u16string html = Html();
  // The space left after "one" comes out as &nbsp;. The expectations are lower case because
  // Contains lowers the HTML, so "y" stands for the typed "Y" and the new row's empty second cell
  // holds &nbsp;.
  EXPECT_TRUE(Contains(html, u"<p>one&nbsp;</p>")) << text::ToUtf8(html);
  EXPECT_TRUE(Contains(html, u"<td>a1</td><td>y</td></tr><tr><td>c</td><td>&nbsp;</td></tr>"))
      << text::ToUtf8(html);
}

TEST_F(SessionTest, CtrlYAndCtrlShiftZRedoWhatCtrlZUndid) {
  struct Redo {
    const char* key;
    bool shift;
  };
  // Covers three redo keys: Ctrl+y, Ctrl+Shift+z and Ctrl+Shift+Z. Each round closes the previous
  // session and starts a fresh one with a new recorder, so no round sees another's messages or
  // undo history.
  for (const Redo& redo : {Redo{"y", false}, Redo{"z", true}, Redo{"Z", true}}) {
    SCOPED_TRACE(std::string(redo.key) + (redo.shift ? " with shift" : ""));
    if (session_) session_->Close();
    recorder_ = std::make_shared<Recorder>();
    Start(u"<p>Hello world</p>");
    const NodeId world = recorder_->page.TextNode(u"world");
    const std::size_t end = TextOf(world).size();
    Send(Message({{"type", "input"},
                  {"op", "insertText"},
                  {"text", " again"},
                  {"anchor", Point(world, end)},
                  {"focus", Point(world, end)}}));
    // Ctrl+Z undoes the one insert, so the get-value that follows no longer holds "again".
    Send(Message({{"type", "key"}, {"key", "z"}, {"ctrl", true}, {"shift", false}}));
    EXPECT_FALSE(Contains(Html(), u"again"));
    Send(Message({{"type", "key"}, {"key", redo.key}, {"ctrl", true}, {"shift", redo.shift}}));
    // The failure message calls Html() again, which sends one more get-value; it only runs when
    // the expectation fails.
    EXPECT_TRUE(Contains(Html(), u"hello world again")) << text::ToUtf8(Html());
    // Nothing is left to redo: a second redo changes nothing.
    Send(Message({{"type", "key"}, {"key", redo.key}, {"ctrl", true}, {"shift", redo.shift}}));
    // After the second redo, a single Ctrl+Z is enough to remove "again". This shows the extra
    // redo added no step to undo. The message leaves out shift, which stands for no shift.
    Send(Message({{"type", "key"}, {"key", "z"}, {"ctrl", true}}));
    EXPECT_FALSE(Contains(Html(), u"again"));
  }
}

TEST_F(SessionTest, AMenuUnderAButtonWaitsForThePage) {
  Start(u"<p>Size me</p>");
  SelectText(u"Size");
  Send(Message({{"type", "click"}, {"key", "FontSize"}}));
  // A button's menu appears in the page model and waits there until the page answers with a menu
  // message.
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  EXPECT_EQ(recorder_->page.menu["button"], json::Value("FontSize"));
  // Index 4 is the fifth item, so there must be more than four items before the test answers with
  // it.
  ASSERT_GT(recorder_->page.menu["items"].Items().size(), 4u);
  // The test checks only that some size attribute appears, not which size that entry stands for.
  Send(Message({{"type", "menu"}, {"index", 4}}));
  recorder_->Until([](const PageModel& page) { return page.menu.IsNull(); });
  EXPECT_TRUE(Contains(Html(), u"size=")) << "the size chosen in the menu applies";
}

TEST_F(SessionTest, AModalDialogIsFilledInThroughFormMessages) {
  Start(u"<p>Link here</p>");
  SelectText(u"Link");
  Send(Message({{"type", "click"}, {"key", "Hyperlink"}}));
  recorder_->Until([](const PageModel& page) { return !page.Form("frmHyperlink").IsNull(); });
  const json::Value form = recorder_->page.Form("frmHyperlink");
  // The hyperlink form is marked modal, and its txtLink control must be a text box. The loop keeps
  // the last control with that name.
  EXPECT_EQ(form["modal"], json::Value(true));
  bool hasLinkBox = false;
  for (const json::Value& control : form["controls"].Items()) {
    if (control["name"] == json::Value("txtLink")) {
      hasLinkBox = control["kind"] == json::Value("text");
    }
  }
  EXPECT_TRUE(hasLinkBox);
  const json::Value id = form["id"];
  // The editor takes no input while the dialog is open.
  Send(Message({{"type", "click"}, {"key", "Bold"}}));
  EXPECT_FALSE(recorder_->NextOfType("error").IsNull());
  // The link text is set first, then OK is clicked in a separate message. The wait that follows
  // holds until every form has left the page.
  Send(Message({{"type", "form"},
                {"form", id},
                {"action", "set"},
                {"name", "txtLink"},
                {"value", "http://example.com/page"}}));
  Send(Message({{"type", "form"}, {"form", id}, {"action", "click"}, {"name", "cmdOK"}}));
  recorder_->Until([](const PageModel& page) { return page.forms.Items().empty(); });
  EXPECT_TRUE(Contains(Html(), u"href=\"http://example.com/page\""));
}

TEST_F(SessionTest, AMessageBoxIsAnsweredByThePage) {
  // Office markup makes the control ask whether to clean it: No leaves it, Yes cleans it
  // with a progress dialog whose status lines reach the page.
  struct Case {
    int answer;
    bool cleaned;
  };
  // Answering No must leave the markup and show no status. Yes must clean it, and its progress
  // dialog's status lines must reach the page. Each answer gets a fresh session and recorder.
  for (const Case c : {Case{ui::msgbox::kNo, false}, Case{ui::msgbox::kYes, true}}) {
    SCOPED_TRACE(c.answer);
    if (session_) session_->Close();
    recorder_ = std::make_shared<Recorder>();
    Start(u"<p>x</p>");
    // A script write of markup with the office namespace and generator meta is what makes the
    // control put its question to the page as a message box.
    Send(Message({{"type", "set-value"},
                  {"html",
                   "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta "
                   "name=Generator content=\"Microsoft Word 9\"></head><body><p "
                   "class=MsoNormal>Office<o:p></o:p></p></body></html>"}}));
    recorder_->Until([](const PageModel& page) { return !page.dialog.IsNull(); });
    EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("msgbox"));
    Send(Message({{"type", "answer"}, {"kind", "msgbox"}, {"value", c.answer}}));
    recorder_->Until([](const PageModel& page) { return page.dialog.IsNull(); });
    // Only the Yes path waits for a status line, because No runs no progress dialog.
    if (c.cleaned) {
      recorder_->Until([](const PageModel& page) { return !page.status.IsNull(); });
    }
    // The paragraph's text survives either answer; only the status shows whether cleaning ran.
    EXPECT_TRUE(Contains(Html(), u"office"));
    EXPECT_EQ(recorder_->page.status.IsNull(), !c.cleaned);
  }
}

TEST_F(SessionTest, APasteGoesInAsOneStepWithoutScriptsAndAsksAboutOfficeMarkup) {
  // The page sends a paste after "one": rich HTML (text/html) or plain text alone.
  struct Case {
    const char* name;
    // Holds the message body with html and/or text fields. The loop adds type, op and the caret
    // points to a copy before sending.
    json::Value paste;
    bool asks;  // the office clean-up question comes first (answered Yes)
    // Lower-case fragments that must appear in, or stay out of, the lowered HTML after the paste.
    std::vector<std::u16string_view> present;
    std::vector<std::u16string_view> absent;
  };
  const std::vector<Case> cases = {
      {"web page",
       Message({{"html",
                 "<meta charset=utf-8><p>Visit <b>our</b> <a "
                 "href=\"https://example.com/x\">site</a></p>"},
                {"text", "Visit our site"}}),
       false,
       {u"<b>our</b>", u"href=\"https://example.com/x\""},
       {}},
      {"hostile",
       Message({{"html",
                 "<p>Hi<img src=\"x.png\" onerror=\"alert(1)\"><a "
                 "href=\"javascript:alert(2)\">bad</a></p><script>alert(3)</script>"}}),
       false,
       {u"hi", u"bad", u"<img"},
       {u"onerror", u"javascript", u"<script", u"alert"}},
      {"office",
       Message(
           {{"html",
             "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><style>p.MsoNormal "
             "{mso-style-parent:\"\"}</style></head><body><!--StartFragment--><p "
             "class=MsoNormal><b>Word</b> text<o:p></o:p></p><!--EndFragment--></body></html>"}}),
       true,
       {u"<b>word</b>", u"text"},
       {u"o:p", u"mso", u"<style"}},
      {"plain text",
       Message({{"text", "first\r\nsecond\n\n  \nthird\rfourth\n\nfifth <b>&amp;"}}),
       false,
       {u"<p>first<br>second</p>", u"<p>third<br>fourth</p>", u"<p>fifth &lt;b&gt;&amp;amp;</p>"},
       {u"<b>"}},
  };
  // Each case runs in its own session, so one paste's undo history or question cannot affect the
  // next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (session_) session_->Close();
    recorder_ = std::make_shared<Recorder>();
    Start(u"<p>one</p>");
    // The HTML before the paste is kept unlowered, because the final check compares exactly.
    const std::u16string before = Html();
    const NodeId one = recorder_->page.TextNode(u"one");
    json::Value message = c.paste;
    message.Set("type", "input");
    message.Set("op", "insertFromPaste");
    // Offset 3 is the end of "one", so the paste goes after it in both anchor and focus.
    message.Set("anchor", Point(one, 3));
    message.Set("focus", Point(one, 3));
    Send(message);
    // Only the office case raises the clean-up question, and it is answered Yes before the result
    // is read.
    if (c.asks) {
      recorder_->Until([](const PageModel& page) { return !page.dialog.IsNull(); });
      EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("msgbox"));
      Send(Message({{"type", "answer"}, {"kind", "msgbox"}, {"value", ui::msgbox::kYes}}));
      recorder_->Until([](const PageModel& page) { return page.dialog.IsNull(); });
    }
    const std::u16string html = text::ToLower(Html());
    // The paste must change the document at all before its fragments are checked.
    EXPECT_NE(html, text::ToLower(before));
    for (const auto& what : c.present)
      EXPECT_TRUE(Contains(html, what)) << text::ToUtf8(what) << " in " << text::ToUtf8(html);
    for (const auto& what : c.absent)
      EXPECT_FALSE(Contains(html, what)) << text::ToUtf8(what) << " in " << text::ToUtf8(html);
    // One undo takes the whole paste back.
    Send(Message({{"type", "key"}, {"key", "z"}, {"ctrl", true}}));
    // Exact equality with the earlier HTML shows a single Ctrl+Z removed the paste, including any
    // clean-up that came with it.
    EXPECT_EQ(Html(), before);
  }
}

TEST_F(SessionTest, BadMessagesAreAnsweredWithAnErrorAndNothingIsLost) {
  Start(u"<p>kept</p>");
  // In order: unparseable text, a JSON array instead of an object, an unknown type, a select
  // naming a node id the view does not have, a menu answer with no menu open, and a click on an
  // unknown toolbar key.
  const char* const kBad[] = {"{not json",
                              "[1,2]",
                              R"({"type":"nonsense"})",
                              R"({"type":"select","anchor":[999999,0],"focus":[1,0]})",
                              R"({"type":"menu","index":0})",
                              R"({"type":"click","key":"Nope"})"};
  for (const char* bad : kBad) {
    session_->Deliver(bad);
    const json::Value error = recorder_->NextOfType("error");
    // value_or(u"") turns a missing message field into an empty string, so an error without text
    // fails too.
    EXPECT_FALSE(error["message"].Text().value_or(u"").empty()) << bad;
  }
  // After all six errors the session still answers, and the document still holds its text.
  EXPECT_TRUE(Contains(Html(), u"kept"));
}

TEST_F(SessionTest, ClosingWithADialogOpenEndsTheControlThread) {
  // LiveCount is shared by all sessions, so the check is made against the count taken before this
  // test's session.
  const int before = Session::LiveCount();
  Start(u"<p>Link here</p>");
  EXPECT_EQ(Session::LiveCount(), before + 1);
  SelectText(u"Link");
  Send(Message({{"type", "click"}, {"key", "Hyperlink"}}));
  recorder_->Until([](const PageModel& page) { return !page.Form("frmHyperlink").IsNull(); });
  // Close is called while the control waits on the open modal form. It must still end the session,
  // bringing the count back down.
  session_->Close();
  EXPECT_EQ(Session::LiveCount(), before);
}

TEST_F(SessionTest, ClosingWithAMenuOpenEndsTheControlThread) {
  const int before = Session::LiveCount();
  Start(u"<p>Size me</p>");
  // The Table button opens a menu; the close then comes while the control waits for the page's
  // menu answer.
  Send(Message({{"type", "click"}, {"key", "Table"}}));
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  session_->Close();
  EXPECT_EQ(Session::LiveCount(), before);
}

TEST_F(SessionTest, TheContextMenuOpensAtThePointAndItsEntryRuns) {
  Start(u"<p>Link here</p>");
  const NodeId text = recorder_->page.TextNode(u"Link");
  // A context message names the node and offset where the menu opens, and x and y for where the
  // page draws it.
  Send(Message({{"type", "context"}, {"node", text}, {"offset", 2}, {"x", 30}, {"y", 12}}));
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  // A context menu has no button, which tells it apart from a toolbar button's menu.
  EXPECT_TRUE(recorder_->page.menu["button"].IsNull());
  EXPECT_EQ(recorder_->page.menu["x"], json::Value(30));
  // The Hyperlink entry is found by caption, so the test does not depend on where it sits in the
  // menu.
  std::optional<int> hyperlink;
  const auto& items = recorder_->page.menu["items"].Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]["caption"] == json::Value("Hyperlink...")) hyperlink = static_cast<int>(i);
  }
  ASSERT_TRUE(hyperlink.has_value());
  Send(Message({{"type", "menu"}, {"index", *hyperlink}}));
  recorder_->Until([](const PageModel& page) {
    return page.menu.IsNull() && !page.Form("frmHyperlink").IsNull();
  });
  // Escape closes the hyperlink form without applying it; the wait holds until no form is shown.
  Send(Message({{"type", "form"},
                {"form", recorder_->page.Form("frmHyperlink")["id"]},
                {"action", "escape"}}));
  recorder_->Until([](const PageModel& page) { return page.forms.Items().empty(); });
  // Any other message closes a context menu that is open.
  Send(Message({{"type", "context"}, {"node", text}, {"offset", 1}, {"x", 1}, {"y", 1}}));
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  Send(Message({{"type", "key"}, {"key", "ArrowRight"}}));
  recorder_->Until([](const PageModel& page) { return page.menu.IsNull(); });
}

TEST_F(SessionTest, TimersChangesReachThePageWithoutAMessage) {
  // The background spell check marks words on its timer; the page hears of each mark.
  Start(u"<p>Thiss sentense is wrongg</p>");
  // SpellAYT turns on the background check. No message follows, so only the control's timer can
  // bring the marks to the page.
  Send(Message({{"type", "click"}, {"key", "SpellAYT"}}));
  // Looks for the ovMisspelled class on a direct child of a top-level paragraph and allows up to
  // 30 s for the timer to mark a word.
  recorder_->Until(
      [](const PageModel& page) {
        for (const ViewNode& p : page.view.children) {
          for (const ViewNode& child : p.children) {
            for (const auto& [name, value] : child.attributes) {
              if (name == u"class" && value == u"ovMisspelled") return true;
            }
          }
        }
        return false;
      },
      std::chrono::seconds(30));
}

TEST_F(SessionTest, TheColourChooserWaitsForThePageAndCancelChangesNothing) {
  Start(u"<p>Colour me</p>");
  struct Case {
    json::Value answer;
    std::u16string_view expected;  // in the HTML afterwards, lower case
    bool present;
  };
  // A null answer is Cancel and must leave no color attribute. The answer 0x0000FF comes out as
  // #ff0000 in the HTML, so the answer's low byte becomes the first pair of hex digits. Both cases
  // run in one session, cancel first.
  const Case kCases[] = {{json::Value(), u"color=", false},
                         {json::Value(0x0000FF), u"#ff0000", true}};
  for (const Case& c : kCases) {
    SelectText(u"Colour");
    Send(Message({{"type", "click"}, {"key", "FontColor"}}));
    recorder_->Until([](const PageModel& page) { return !page.dialog.IsNull(); });
    EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("color"));
    // The colour question always carries the 16 custom colours for the page's chooser.
    EXPECT_EQ(recorder_->page.dialog["custom"].Items().size(), 16u);
    Send(Message({{"type", "answer"}, {"kind", "color"}, {"value", c.answer}}));
    recorder_->Until([](const PageModel& page) { return page.dialog.IsNull(); });
    const std::u16string html = Html();
    EXPECT_EQ(Contains(html, c.expected), c.present) << text::ToUtf8(html);
  }
}

TEST_F(SessionTest, LineBreaksAndObjectSelectionsFollowThePage) {
  Start(u"<p>before<img src=\"x.gif\">after</p>");
  NodeId img = 0;
  // Finds the img among the first paragraph's children; an id of 0 means none was found.
  for (const ViewNode& child : recorder_->page.view.children[0].children) {
    if (child.tag == u"img") img = child.id;
  }
  ASSERT_NE(img, 0u);
  Send(Message({{"type", "select-control"}, {"node", img}}));
  // The page model's selection must name the image as a control selection before the line break is
  // sent.
  recorder_->Until(
      [img](const PageModel& page) { return page.selection["control"] == json::Value(img); });
  const NodeId after = recorder_->page.TextNode(u"after");
  // Offset 2 in "after" falls between "af" and "ter", which is where the br must appear.
  Send(Message({{"type", "input"},
                {"op", "insertLineBreak"},
                {"anchor", Point(after, 2)},
                {"focus", Point(after, 2)}}));
  recorder_->Until([](const PageModel& page) {
    for (const ViewNode& child : page.view.children[0].children) {
      if (child.tag == u"br") return true;
    }
    return false;
  });
  EXPECT_TRUE(Contains(Html(), u"af<br>ter"));
}

TEST_F(SessionTest, AnInputBoxInsideADialogWaitsAndTheFormFollows) {
  // The document's one anchor named "old" is item 0 of the bookmark list.
  Start(u"<p><a name=\"old\">mark</a> text</p>");
  Send(Message({{"type", "click"}, {"key", "Bookmark"}}));
  recorder_->Until([](const PageModel& page) { return !page.Form("frmBookmark").IsNull(); });
  const json::Value id = recorder_->page.Form("frmBookmark")["id"];
  Send(Message({{"type", "form"},
                {"form", id},
                {"action", "choose"},
                {"name", "lstBookmark"},
                {"value", 0}}));
  // Rename opens an input box from inside the open form. The box is a page dialog of kind input,
  // filled with the current name.
  Send(Message({{"type", "form"}, {"form", id}, {"action", "click"}, {"name", "cmdRename"}}));
  recorder_->Until([](const PageModel& page) { return !page.dialog.IsNull(); });
  EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("input"));
  EXPECT_EQ(recorder_->page.dialog["text"], json::Value("old"));
  Send(Message({{"type", "answer"}, {"kind", "input"}, {"value", "renamed"}}));
  // The dialog's list shows the new name: a change inside an open form reaches the page.
  recorder_->Until([](const PageModel& page) {
    const json::Value form = page.Form("frmBookmark");
    for (const json::Value& control : form["controls"].Items()) {
      if (control["name"] == json::Value("lstBookmark")) {
        return control["items"][std::size_t{0}] == json::Value("renamed");
      }
    }
    return false;
  });
  // Escape closes the form. The rename stays in the HTML, so it applied at once rather than
  // waiting on the form's OK.
  Send(Message({{"type", "form"}, {"form", id}, {"action", "escape"}}));
  recorder_->Until([](const PageModel& page) { return page.forms.Items().empty(); });
  EXPECT_TRUE(Contains(Html(), u"name=renamed"));
}

// Each attack names a file, folder, server or account in the element's attributes: the
// hello is refused with an error naming the property, the control is not created, and
// nothing of the named file reaches the page. The page's language is its to choose.
TEST_F(SessionTest, AHelloNamingAFileOrServerIsRefusedAndReadsNothing) {
  const quillet::testing::TempDir dir;
  // A string the test writes into the file and then looks for in every message the page received;
  // finding it would mean the file's contents reached the page.
  const std::string marker = "quillet-marker-5d1e0c7a";
  const std::filesystem::path file = dir / "options.xml";
  std::ofstream(file) << "<options>\n" << marker << "\n</options>\n";
  // A file URL to the temporary folder, ending with a slash, used for the folder-valued
  // properties.
  const std::string folder = "file://" + dir.path().string() + "/";
  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"options", "file://" + file.string()},
      {"Options", file.string()},
      {"locale", file.string()},
      {"locale", folder},
      {"ImagesPath", folder},
      {"FTPServer", "ftp://127.0.0.1:1/"},
      {"PostingAcceptor", "http://127.0.0.1:1/post"},
      {"Username", "admin"},
      {"Password", "secret"},
      {"WDDX", "file://" + file.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (session_) session_->Close();
    recorder_ = std::make_shared<Recorder>();
    // Open without Start, since this hello must fail and Start expects ready.
    Open();
    Send(Message(
        {{"type", "hello"}, {"params", Message({{c.name, c.value}})}, {"value", "<p>x</p>"}}));
    const std::string error =
        text::ToUtf8(recorder_->NextOfType("error")["message"].Text().value_or(u""));
    // The error message must contain the refused property's name, as written in the case.
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
    // Nothing was created: the session still waits for a hello.
    Send(Message({{"type", "get-value"}, {"req", 1}}));
    const std::string next =
        text::ToUtf8(recorder_->NextOfType("error")["message"].Text().value_or(u""));
    EXPECT_NE(next.find("hello comes first"), std::string::npos) << next;
    // The language is the page's to choose.
    Send(Message(
        {{"type", "hello"}, {"params", Message({{"locale", "de-DE"}})}, {"value", "<p>x</p>"}}));
    EXPECT_FALSE(recorder_->NextOfType("ready").IsNull());
    EXPECT_TRUE(Contains(Html(), u">x</"));
    // Every message received in this round is checked, not only the errors.
    for (const std::string& message : recorder_->Received())
      EXPECT_EQ(message.find(marker), std::string::npos) << message;
  }
}

// The page's language tag picks a document of the server's folder of them (by tag, then by
// language), and ready brings the page's chrome texts from it; a tag without a document
// gets English without a message box, and so do keys the document lacks.
TEST_F(SessionTest, TheLanguageTagPicksTheServersDocumentAndReadyBringsItsTexts) {
  const quillet::testing::TempDir dir;
  std::ofstream(dir / "de.xml")
      << "<locale><pgColor>Farbe</pgColor><btnBold>Fett</btnBold></locale>";
  // This document is present but outside the lookup for DE_at, so its pgColor must never appear.
  std::ofstream(dir / "locale0407.xml") << "<locale><pgColor>Nicht diese</pgColor></locale>";
  auto config = std::make_shared<ServerConfig>();
  config->localesFolder = dir.path();
  // The folder is both where locale documents are looked up and a folder the server may read.
  config->readFolders = {dir.path()};
  struct Case {
    const char* locale;
    std::u16string_view color;  // the colour chooser's caption
    std::u16string_view cancel;
  };
  // A mixed-case tag still finds de.xml, and fr-FR has no document, so English stays. The third
  // case passes a locale document as the tag itself, and its texts are used.
  const Case cases[] = {
      {"DE_at", u"Farbe", u"Cancel"},  // de-AT.xml, locale0C07.xml, then de.xml
      {"fr-FR", u"Color", u"Cancel"},
      {"<locale><pgColor>Couleur</pgColor><stdCancel>Annuler</stdCancel></locale>", u"Couleur",
       u"Annuler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    if (session_) session_->Close();
    recorder_ = std::make_shared<Recorder>();
    SessionSetup setup;
    setup.config = config;
    Open(std::move(setup));
    Send(Message(
        {{"type", "hello"}, {"params", Message({{"locale", c.locale}})}, {"value", "<p>x</p>"}}));
    const json::Value ready = recorder_->NextOfType("ready");
    // de.xml gives pgColor but has no stdCancel, so Cancel stays English. pgOpen is in no document
    // and is always "Open".
    EXPECT_EQ(ready["texts"]["pgColor"].Text(), std::u16string(c.color));
    EXPECT_EQ(ready["texts"]["stdCancel"].Text(), std::u16string(c.cancel));
    EXPECT_EQ(ready["texts"]["pgOpen"].Text(), u"Open") << "a key the document lacks";
    // A missing document or key must raise no message box on the page.
    EXPECT_TRUE(recorder_->page.dialog.IsNull()) << json::Write(recorder_->page.dialog);
  }
}

// The file chooser is the person's own file picker: the picture upload dialog's Browse
// takes the name of a file uploaded into the session, never a path on the server; a
// refused answer leaves the chooser open.
TEST_F(SessionTest, TheFileChooserTakesOnlyAFileUploadedIntoTheSession) {
  const quillet::testing::TempDir dir;
  auto config = std::make_shared<ServerConfig>();
  // These properties come from the server's config rather than from hello params, where they would
  // be refused.
  config->properties = {{u"FTPServer", u"ftp://127.0.0.1:1/images"},
                        {u"ImagesPath", u"http://www.example.com/images"}};
  SessionSetup setup;
  setup.config = config;
  setup.folder = dir / "session";
  // The uploads folder is derived from the setup's session folder, so it is computed before setup
  // is moved into Start.
  const std::filesystem::path uploads = UploadsFolderOf(setup);
  std::ifstream picture(
      std::filesystem::path(QUILLET_SOURCE_DIR) / "tests" / "drive" / "upload" / "sample.gif",
      std::ios::binary);
  std::ostringstream bytes;
  bytes << picture.rdbuf();
  // StoreUpload returns the name it stored the file under; this test needs that name to be exactly
  // dot.gif.
  ASSERT_EQ(StoreUpload(uploads, u"dot.gif", bytes.str()), u"dot.gif");
  // A copy beside the uploads folder, in the session folder, gives the "../outside.gif" answer a
  // real file to reach.
  std::ofstream(dir / "session" / "outside.gif") << bytes.str();

  Start(u"<p>Picture here</p>", json::Object(), std::move(setup));
  // Picture opens frmImage, its Select button opens frmImageCopy, and Browse there puts a file
  // question to the page.
  Send(Message({{"type", "click"}, {"key", "Picture"}}));
  WaitForForm("frmImage");
  FormAction("frmImage", "click", "cmdSelect");
  WaitForForm("frmImageCopy");
  FormAction("frmImageCopy", "click", "cmdBrowse");
  recorder_->Until(
      [](const PageModel& page) { return page.dialog["kind"] == json::Value("file"); });
  // Refused: a server path, names climbing out of the uploads folder, the upload's own full path
  // and file URL, a name with a folder prefix, a name never uploaded, and the empty string.
  const std::string refused[] = {"/etc/passwd",
                                 "../outside.gif",
                                 "..",
                                 (uploads / "dot.gif").string(),
                                 "file://" + (uploads / "dot.gif").string(),
                                 "uploads/dot.gif",
                                 "never-uploaded.gif",
                                 ""};
  for (const std::string& answer : refused) {
    // Each refused answer must produce an error mentioning the file chooser while the file dialog
    // stays on the page.
    Send(Message({{"type", "answer"}, {"kind", "file"}, {"value", answer}}));
    const std::string error =
        text::ToUtf8(recorder_->NextOfType("error")["message"].Text().value_or(u""));
    EXPECT_NE(error.find("file chooser"), std::string::npos) << answer << ": " << error;
    EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("file"))
        << answer << ": the chooser stays open";
  }
  // Only the bare name of a stored upload is accepted, and the chooser then closes.
  Send(Message({{"type", "answer"}, {"kind", "file"}, {"value", "dot.gif"}}));
  recorder_->Until([](const PageModel& page) { return page.dialog.IsNull(); });
  // The form shows the bare name as the remote name, while the local name is the file's full path
  // inside the uploads folder.
  recorder_->Until([this](const PageModel&) {
    return FormControl("frmImageCopy", "RemoteFilename")["text"] == json::Value("dot.gif");
  });
  EXPECT_EQ(FormControl("frmImageCopy", "LocalFilename")["text"],
            json::Value((uploads / "dot.gif").string()));
}

// Each session keeps the dialogs' remembered settings in its own folder: what one person
// saves, another never sees.
TEST_F(SessionTest, SettingsArePerPerson) {
  const quillet::testing::TempDir dir;
  // Opens Insert Table, answers the rows it shows; with rows, OK saves them as the defaults.
  const auto insertTable = [this](std::u16string_view rows) {
    Send(Message({{"type", "click"}, {"key", "Table"}}));
    recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
    std::optional<int> entry;
    const auto& items = recorder_->page.menu["items"].Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i]["caption"] == json::Value("Insert Table...")) entry = static_cast<int>(i);
    }
    EXPECT_TRUE(entry.has_value());
    // value_or(0) lets the helper go on after a failed EXPECT instead of dereferencing an empty
    // optional.
    Send(Message({{"type", "menu"}, {"index", entry.value_or(0)}}));
    // The dialog fills its fields once shown.
    recorder_->Until([this](const PageModel&) {
      return !FormControl("frmTable", "NumRows")["text"].Text().value_or(u"").empty();
    });
    const std::u16string shown = FormControl("frmTable", "NumRows")["text"].Text().value_or(u"");
    if (rows.empty()) {
      FormAction("frmTable", "escape", "");
    } else {
      FormAction("frmTable", "set", "NumRows", rows);
      FormAction("frmTable", "click", "cmdOk");
    }
    recorder_->Until([](const PageModel& page) { return page.forms.Items().empty(); });
    return shown;
  };
  // Holds a session and recorder swapped out of the fixture so another person's session can run
  // meanwhile.
  struct Person {
    std::shared_ptr<Recorder> recorder;
    std::unique_ptr<Session> session;
  };
  Person first, second;
  // Swaps the fixture's session and recorder with the person's. The first call parks the current
  // pair, and a second call on the same person brings it back.
  const auto become = [this](Person& person) {
    std::swap(recorder_, person.recorder);
    std::swap(session_, person.session);
  };
  SessionSetup setup;
  setup.folder = dir / "first";
  Start(u"<p>first</p>", json::Object(), std::move(setup));
  // The first session had not seen 7 before, and saves it now.
  EXPECT_NE(insertTable(u"7"), u"7");
  become(first);

  recorder_ = std::make_shared<Recorder>();
  // setup was moved into Start, so it is reset before the second session's folder is set.
  setup = {};
  setup.folder = dir / "second";
  Start(u"<p>second</p>", json::Object(), std::move(setup));
  EXPECT_NE(insertTable(u""), u"7") << "another session's defaults";
  // Parking the second session leaves the fixture holding the nulls that second started with. The
  // next swap then brings the first session and its recorder back, and TearDown closes only that
  // one.
  become(second);

  become(first);
  // The first session, which has its own folder, shows the 7 it saved.
  EXPECT_EQ(insertTable(u""), u"7") << "the person's own defaults are remembered";
}

// A value the session sends unasked (not an answer to get-value).
bool IsPushedValue(const json::Value& message) {
  // Only answers to get-value carry req, so a value without one was sent unasked.
  return message["type"] == json::Value("value") && !message.Has("req");
}

TEST_F(SessionTest, TheValueFollowsTheDocumentUnaskedAndTellsThePersonsChanges) {
  Start(u"<p>Hello</p>");
  // The first pushed value after hello carries the page's starting HTML and has no input field.
  const json::Value first = recorder_->Next(IsPushedValue);
  EXPECT_TRUE(Contains(first["html"].Text().value_or(u""), u"hello"));
  EXPECT_FALSE(first.Has("input")) << "the first value is the page's, not the person's";
  struct Case {
    const char* what;
    json::Value message;
    bool input;
    std::u16string_view shows;  // in the pushed HTML, lower case
  };
  const Case kCases[] = {
      {"typing", Message({{"type", "input"}, {"op", "insertText"}, {"text", "Typed "}}), true,
       u"typed"},
      {"a toolbar command", Message({{"type", "click"}, {"key", "Bold"}}), true, u"<b>hello</b>"},
      {"the script's write", Message({{"type", "set-value"}, {"html", "<p>Written</p>"}}), false,
       u"written"},
  };
  for (const Case& c : kCases) {
    // The Bold case needs "Hello" selected first. Typing goes in at the caret the previous case
    // left.
    if (c.message["type"] == json::Value("click")) SelectText(u"Hello");
    Send(c.message);
    bool edited = false;
    // Along the way to the push, the predicate notes whether any earlier message carried edited:
    // true. This is the state that tells the page a push is coming.
    const json::Value pushed = recorder_->Next([&](const json::Value& m) {
      edited = edited || m["edited"] == json::Value(true);
      return IsPushedValue(m);
    });
    // Typing and a toolbar command come from the person, so their push is marked input. The
    // script's set-value is not.
    EXPECT_EQ(pushed["input"] == json::Value(true), c.input) << c.what;
    EXPECT_EQ(edited, c.input) << c.what << ": the state tells the page a push is coming";
    EXPECT_TRUE(Contains(pushed["html"].Text().value_or(u""), c.shows))
        << c.what << ": " << text::ToUtf8(pushed["html"].Text().value_or(u""));
  }
}

TEST_F(SessionTest, AReadOnlyDocumentRefusesEditingButNotSelectingOrTheScriptsWrite) {
  Start(u"<p>Keep me</p>");
  Send(Message({{"type", "readonly"}, {"value", true}}));
  const NodeId keep = recorder_->page.TextNode(u"Keep");
  struct Case {
    json::Value message;
    bool refused;
  };
  // Text input, Backspace, Ctrl+B, a toolbar click and a context menu must be refused. Caret
  // movement, selection and the script's own write must go through without an error.
  const Case kCases[] = {
      {Message({{"type", "input"}, {"op", "insertText"}, {"text", "x"}}), true},
      {Message({{"type", "key"}, {"key", "Backspace"}}), true},
      {Message({{"type", "key"}, {"key", "b"}, {"ctrl", true}}), true},
      {Message({{"type", "click"}, {"key", "Bold"}}), true},
      {Message({{"type", "context"}, {"node", keep}, {"offset", 1}, {"x", 1}, {"y", 1}}), true},
      {Message({{"type", "key"}, {"key", "ArrowRight"}}), false},
      {Message({{"type", "select"}, {"anchor", Point(keep, 0)}, {"focus", Point(keep, 4)}}), false},
      {Message({{"type", "set-value"}, {"html", "<p>Set by the script</p>"}}), false},
  };
  for (const Case& c : kCases) {
    Send(c.message);
    // A get-value follows each case, so any error for the case arrives before the answer and is
    // noted.
    Send(Message({{"type", "get-value"}, {"req", ++request_}}));
    bool refused = false;
    const json::Value value = recorder_->Next([&](const json::Value& m) {
      refused = refused || m["type"] == json::Value("error");
      return m["type"] == json::Value("value") && m["req"].Integer() == request_;
    });
    EXPECT_EQ(refused, c.refused) << json::Write(c.message);
    // None of the refused inputs may have put an "x" into the document; the other texts here
    // contain no x.
    EXPECT_FALSE(Contains(value["html"].Text().value_or(u""), u"x"));
  }
  EXPECT_TRUE(Contains(Html(), u"set by the script"));
  Send(Message({{"type", "readonly"}, {"value", false}}));
  // With read-only off, typing goes in at the caret, at the start of the script's paragraph,
  // giving "now set by the script".
  Send(Message({{"type", "input"}, {"op", "insertText"}, {"text", "Now "}}));
  EXPECT_TRUE(Contains(Html(), u"now set by the script"));
}

// Runs a SessionCore directly on this thread under a virtual clock, so loop.AdvanceBy moves time
// exactly and no transport thread is involved.
TEST(IdleSessionTest, AValueIsPushedWhenTheTypingPausesNotBetweenSteadyKeys) {
  // Under a virtual clock: quick keys are pushed 150 ms after the last one; keys at a
  // steady 200 ms pace, or an uneven one, are pushed after the first (their pace not known
  // yet), then not between them but 500 ms after the last one; keys that never pause are
  // still pushed within 5 s.
  testing::RegisterModule();
  ui::VirtualClock clock;
  const ui::ScopedClock scoped(clock);
  ui::EventLoop& loop = ui::ThreadLoop();
  Recorder recorder;
  PictureTable pictures;
  com::ComPtr<control::IQuilletControl> control;
  SessionSetup setup;
  // The factory keeps the created control, so the test can check hello made one and release it
  // once the core is closed.
  setup.factory = [&control](const std::u16string& url) {
    HostedControl hosted = testing::MakeControl(url);
    control = hosted.control;
    return hosted;
  };
  setup.pageUrl = u"http://127.0.0.1:9/";
  setup.id = "sid";
  // Counts the pushed values among everything the recorder has received so far; each case compares
  // against the count before its keys.
  const auto pushes = [&recorder] {
    int count = 0;
    for (const std::string& text : recorder.Received()) {
      if (const auto message = json::Parse(text); message && IsPushedValue(*message)) ++count;
    }
    return count;
  };
  struct Case {
    const char* what;
    int keys;
    std::vector<ui::Millis> gaps;  // between keys, in turn
    int pushedWhileTyping;
    ui::Millis quietAfter;   // no push yet this long after the last key
    ui::Millis pushedAfter;  // ... one by this long after it
  };
  // Traced for the last case: 30 keys with 29 gaps of 200 ms are 5800 ms of typing. That gives one
  // push after the first key and one more at the 5 s cap, then the final push 500 ms after the
  // last key.
  const Case kCases[] = {
      {"quick keys", 3, {20}, 0, 100, 200},
      {"a steady pace", 10, {200}, 1, 450, 550},
      {"an uneven pace", 10, {20, 380}, 1, 450, 550},
      {"a pace that never pauses", 30, {200}, 2, 450, 550},
  };
  {
    SessionCore core(setup, recorder, pictures);
    core.Handle(json::Write(Message({{"type", "hello"}, {"value", "<p>Paced</p>"}})));
    ASSERT_TRUE(control);
    for (const Case& c : kCases) {
      // A second between cases lets the previous case's pushes settle, so each case starts from
      // quiet.
      loop.AdvanceBy(1000);
      const int before = pushes();
      for (int i = 0; i < c.keys; ++i) {
        // Gaps cycle through the list: key i waits gaps[(i - 1) % size]. The uneven case therefore
        // alternates 20 ms and 380 ms.
        if (i > 0) loop.AdvanceBy(c.gaps[static_cast<std::size_t>(i - 1) % c.gaps.size()]);
        core.Handle(json::Write(Message({{"type", "input"}, {"op", "insertText"}, {"text", "k"}})));
      }
      EXPECT_EQ(pushes() - before, c.pushedWhileTyping) << c.what;
      loop.AdvanceBy(c.quietAfter);
      EXPECT_EQ(pushes() - before, c.pushedWhileTyping) << c.what << ": pushed too soon";
      // The second advance brings the total time after the last key to pushedAfter, by which point
      // exactly one more push must be seen.
      loop.AdvanceBy(c.pushedAfter - c.quietAfter);
      EXPECT_EQ(pushes() - before, c.pushedWhileTyping + 1) << c.what << ": not pushed";
    }
    core.Close();
  }
  // The control is released after Close. Work still posted to this thread's loop is then
  // discarded, so later tests start with an empty loop.
  control = nullptr;
  loop.DiscardPosted();
}

TEST(IdleSessionTest, ATimersChangeJustBeforeAKeyIsNotTakenForThePersons) {
  // Under a virtual clock a timer types before the state timer looks; the key that comes
  // next finds the timer's change first and sends it apart, not marked as edited.
  testing::RegisterModule();
  ui::VirtualClock clock;
  const ui::ScopedClock scoped(clock);
  ui::EventLoop& loop = ui::ThreadLoop();
  Recorder recorder;
  PictureTable pictures;
  com::ComPtr<control::IQuilletControl> control;
  SessionSetup setup;
  setup.factory = [&control](const std::u16string& url) {
    HostedControl hosted = testing::MakeControl(url);
    control = hosted.control;
    return hosted;
  };
  setup.pageUrl = u"http://127.0.0.1:9/";
  setup.id = "sid";
  {
    SessionCore core(setup, recorder, pictures);
    core.Handle(json::Write(Message({{"type", "hello"}, {"value", "<p>Quiet</p>"}})));
    ASSERT_TRUE(control);
    loop.AdvanceBy(1000);
    ui::Timer typist;
    // The timer turns itself off, so it types exactly once.
    typist.Tick = [&] {
      typist.SetEnabled(false);
      control->Control().Component().TypeText(u"Timed ");
    };
    typist.SetInterval(50);
    typist.SetEnabled(true);
    // Advancing 60 ms passes the 50 ms interval, so the timer types before the key arrives and
    // before the session looks for changes.
    loop.AdvanceBy(60);
    const std::size_t before = recorder.Received().size();
    core.Handle(json::Write(Message({{"type", "input"}, {"op", "insertText"}, {"text", "k"}})));
    std::vector<json::Value> states;
    const auto received = recorder.Received();
    for (std::size_t i = before; i < received.size(); ++i) {
      if (auto m = json::Parse(received[i]); m && (*m)["type"] == json::Value("state"))
        states.push_back(std::move(*m));
    }
    // Exactly two states follow the key. The first carries the timer's change as a view without
    // edited, and the second carries the key marked edited.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].Has("view"));
    EXPECT_FALSE(states[0].Has("edited")) << "the timer's change counted as the person's";
    EXPECT_EQ(states[1]["edited"], json::Value(true));
    core.Close();
  }
  control = nullptr;
  loop.DiscardPosted();
}

TEST(IdleSessionTest, LooksForChangesOnlyAfterSomethingRan) {
  // The session's control on this thread under a virtual clock: once idle, what is armed
  // next is the control's own timer (seconds away), not a look for changes every 200 ms;
  // a change a timer makes later still reaches the page within 200 ms.
  testing::RegisterModule();
  ui::VirtualClock clock;
  const ui::ScopedClock scoped(clock);
  ui::EventLoop& loop = ui::ThreadLoop();
  Recorder recorder;
  PictureTable pictures;
  com::ComPtr<control::IQuilletControl> control;
  SessionSetup setup;
  setup.factory = [&control](const std::u16string& url) {
    HostedControl hosted = testing::MakeControl(url);
    control = hosted.control;
    return hosted;
  };
  setup.pageUrl = u"http://127.0.0.1:9/";
  setup.id = "sid";
  {
    SessionCore core(setup, recorder, pictures);
    core.Handle(json::Write(Message({{"type", "hello"}, {"value", "<p>Quiet</p>"}})));
    ASSERT_TRUE(control);
    // Advances the clock, then reports idle when nothing is due or the next due time is more than
    // 1 s away. A look for changes every 200 ms would be due sooner.
    const auto idleAfter = [&](ui::Millis ms) {
      loop.AdvanceBy(ms);
      const auto next = loop.NextDue();
      return !next || *next - clock.Now() > 1000;
    };
    EXPECT_TRUE(idleAfter(1000)) << "after hello";
    // 6000 ms more lets the control's own timer tick, and the session must go idle again
    // afterwards.
    EXPECT_TRUE(idleAfter(6000)) << "after the control's own timer ticked";

    ui::Timer late;
    late.Tick = [&] {
      late.SetEnabled(false);
      control->Control().Component().TypeText(u"Late ");
    };
    // The late timer fires 500 ms in, within the 700 ms advance, and types once.
    late.SetInterval(500);
    late.SetEnabled(true);
    loop.AdvanceBy(700);
    // The typed text must reach the page model within a second of real time.
    recorder.Until([](const PageModel& page) { return Contains(page.Text(), u"late"); },
                   std::chrono::seconds(1));
    EXPECT_TRUE(idleAfter(1000)) << "after the timer's change was sent";
    core.Close();
  }
  control = nullptr;
  loop.DiscardPosted();
}

TEST_F(SessionTest, PushingALargeValueShowsNoProgressAndLosesNoKeys) {
  // Reading a document this large runs the control's progress dialog; keys that come
  // while it runs are kept for after it, and the page never sees the dialog.
  std::u16string large;
  // Sixty paragraphs make the document large enough that reading it back runs the control's
  // progress dialog.
  for (int i = 0; i < 60; ++i)
    large += u"<p>A paragraph that makes the document long enough.</p>";
  Start(large);
  bool refused = false;
  bool formShown = false;
  // Notes any error, and any message listing forms, seen on the way to the final push.
  const auto watch = [&](const json::Value& m) {
    refused = refused || m["type"] == json::Value("error");
    formShown = formShown || !m["forms"].Items().empty();
  };
  // Runs of three quick keys keep the idle time short; the next run comes a little more
  // than the idle time later, on or near the push's read.
  constexpr int kRuns = 8;
  // Within a run the keys are 20 ms apart. The pause after a run grows from 160 ms in run 0 to 230
  // ms in run 7, so later runs land on or near a push's read.
  for (int i = 0; i < kRuns; ++i) {
    for (int key = 0; key < 3; ++key) {
      Send(Message({{"type", "input"}, {"op", "insertText"}, {"text", "k"}}));
      std::this_thread::sleep_for(std::chrono::milliseconds(key < 2 ? 20 : 160 + 10 * i));
    }
  }
  // All 24 keys insert at one caret, so the final push must hold "k" repeated 3 * kRuns times in a
  // row. That is only possible if no key was lost during a read.
  recorder_->Next([&](const json::Value& m) {
    watch(m);
    return IsPushedValue(m) &&
           Contains(m["html"].Text().value_or(u""), std::u16string(3 * kRuns, u'k'));
  });
  EXPECT_FALSE(refused) << "a key was refused while the value was read";
  EXPECT_FALSE(formShown) << "the page was shown the progress dialog";
}

}  // namespace
}  // namespace quillet::web
