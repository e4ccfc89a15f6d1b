// A session as the page meets it, through an in-memory transport: one control on its own
// thread answering the page's messages, with menus and dialogs waiting for the page.
#include "web/session.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "platform/ui/host_services.h"
#include "web_fixture.h"

namespace quillet::web {
namespace {

using testing::Message;
using testing::PageModel;
using testing::Recorder;

json::Value Point(NodeId id, std::size_t offset) {
  json::Value point = json::Array();
  point.Push(id);
  point.Push(offset);
  return point;
}

bool Contains(const std::u16string& text, std::u16string_view what) {
  return text::ToLower(text).find(what) != std::u16string::npos;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterModule(); }
  void TearDown() override {
    if (session_) session_->Close();
  }

  void Start(std::u16string_view value, json::Value params = json::Object()) {
    session_ = std::make_unique<Session>(
        SessionSetup{
            testing::MakeControl, u"http://127.0.0.1:9/", "sid", {}, {}, {}, {}, false, {}},
        recorder_);
    Send(Message({{"type", "hello"}, {"params", std::move(params)}, {"value", value}}));
    const json::Value ready = recorder_->NextOfType("ready");
    EXPECT_EQ(ready["session"], json::Value("sid"));
    recorder_->Until([](const PageModel& page) {
      return !page.toolbar.Items().empty() && !page.view.children.empty();
    });
  }

  void Send(const json::Value& message) { session_->Deliver(json::Write(message)); }

  std::u16string Html() {
    Send(Message({{"type", "get-value"}, {"req", ++request_}}));
    const json::Value value = recorder_->Next([this](const json::Value& m) {
      return m["type"] == json::Value("value") && m["req"].Integer() == request_;
    });
    return value["html"].Text().value_or(u"");
  }

  void SelectText(std::u16string_view word) {
    const NodeId id = recorder_->page.TextNode(word);
    ASSERT_NE(id, 0u);
    const std::u16string text = TextOf(id);
    const std::size_t at = text.find(word);
    Send(Message(
        {{"type", "select"}, {"anchor", Point(id, at)}, {"focus", Point(id, at + word.size())}}));
  }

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

  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::unique_ptr<Session> session_;
  int request_ = 0;
};

TEST_F(SessionTest, HelloGivesTheToolbarAndTheDocument) {
  Start(u"<p>Start text</p>", Message({{"buttonsspelling", "false"}}));
  bool bold = false;
  bool spelling = false;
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
  const NodeId world = recorder_->page.TextNode(u"world");
  const std::size_t end = TextOf(world).size();
  Send(Message({{"type", "input"},
                {"op", "insertText"},
                {"text", " again"},
                {"anchor", Point(world, end)},
                {"focus", Point(world, end)}}));
  recorder_->Until([](const PageModel& page) {
    return page.Text().find(u"world again") != std::u16string::npos;
  });
  Send(Message({{"type", "input"}, {"op", "deleteContentBackward"}}));
  recorder_->Until([](const PageModel& page) {
    return page.Text().find(u"world agai") != std::u16string::npos &&
           page.Text().find(u"again") == std::u16string::npos;
  });
  const std::u16string html = Html();
  EXPECT_TRUE(Contains(html, u">hello</")) << text::ToUtf8(html);
  EXPECT_TRUE(Contains(html, u"world agai")) << text::ToUtf8(html);
}

TEST_F(SessionTest, AMenuUnderAButtonWaitsForThePage) {
  Start(u"<p>Size me</p>");
  SelectText(u"Size");
  Send(Message({{"type", "click"}, {"key", "FontSize"}}));
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  EXPECT_EQ(recorder_->page.menu["button"], json::Value("FontSize"));
  ASSERT_GT(recorder_->page.menu["items"].Items().size(), 4u);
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
  for (const Case c : {Case{ui::msgbox::kNo, false}, Case{ui::msgbox::kYes, true}}) {
    SCOPED_TRACE(c.answer);
    if (session_) session_->Close();
    recorder_ = std::make_shared<Recorder>();
    Start(u"<p>x</p>");
    Send(Message({{"type", "set-value"},
                  {"html",
                   "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head><meta "
                   "name=Generator content=\"Microsoft Word 9\"></head><body><p "
                   "class=MsoNormal>Office<o:p></o:p></p></body></html>"}}));
    recorder_->Until([](const PageModel& page) { return !page.dialog.IsNull(); });
    EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("msgbox"));
    Send(Message({{"type", "answer"}, {"kind", "msgbox"}, {"value", c.answer}}));
    recorder_->Until([](const PageModel& page) { return page.dialog.IsNull(); });
    if (c.cleaned) {
      recorder_->Until([](const PageModel& page) { return !page.status.IsNull(); });
    }
    EXPECT_TRUE(Contains(Html(), u"office"));
    EXPECT_EQ(recorder_->page.status.IsNull(), !c.cleaned);
  }
}

TEST_F(SessionTest, BadMessagesAreAnsweredWithAnErrorAndNothingIsLost) {
  Start(u"<p>kept</p>");
  const char* const kBad[] = {"{not json",
                              "[1,2]",
                              R"({"type":"nonsense"})",
                              R"({"type":"select","anchor":[999999,0],"focus":[1,0]})",
                              R"({"type":"menu","index":0})",
                              R"({"type":"click","key":"Nope"})"};
  for (const char* bad : kBad) {
    session_->Deliver(bad);
    const json::Value error = recorder_->NextOfType("error");
    EXPECT_FALSE(error["message"].Text().value_or(u"").empty()) << bad;
  }
  EXPECT_TRUE(Contains(Html(), u"kept"));
}

TEST_F(SessionTest, ClosingWithADialogOpenEndsTheControlThread) {
  const int before = Session::LiveCount();
  Start(u"<p>Link here</p>");
  EXPECT_EQ(Session::LiveCount(), before + 1);
  SelectText(u"Link");
  Send(Message({{"type", "click"}, {"key", "Hyperlink"}}));
  recorder_->Until([](const PageModel& page) { return !page.Form("frmHyperlink").IsNull(); });
  session_->Close();
  EXPECT_EQ(Session::LiveCount(), before);
}

TEST_F(SessionTest, ClosingWithAMenuOpenEndsTheControlThread) {
  const int before = Session::LiveCount();
  Start(u"<p>Size me</p>");
  Send(Message({{"type", "click"}, {"key", "Table"}}));
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  session_->Close();
  EXPECT_EQ(Session::LiveCount(), before);
}

TEST_F(SessionTest, TheContextMenuOpensAtThePointAndItsEntryRuns) {
  Start(u"<p>Link here</p>");
  const NodeId text = recorder_->page.TextNode(u"Link");
  Send(Message({{"type", "context"}, {"node", text}, {"offset", 2}, {"x", 30}, {"y", 12}}));
  recorder_->Until([](const PageModel& page) { return !page.menu.IsNull(); });
  EXPECT_TRUE(recorder_->page.menu["button"].IsNull());
  EXPECT_EQ(recorder_->page.menu["x"], json::Value(30));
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
  Send(Message({{"type", "click"}, {"key", "SpellAYT"}}));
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
  const Case kCases[] = {{json::Value(), u"color=", false},
                         {json::Value(0x0000FF), u"#ff0000", true}};
  for (const Case& c : kCases) {
    SelectText(u"Colour");
    Send(Message({{"type", "click"}, {"key", "FontColor"}}));
    recorder_->Until([](const PageModel& page) { return !page.dialog.IsNull(); });
    EXPECT_EQ(recorder_->page.dialog["kind"], json::Value("color"));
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
  for (const ViewNode& child : recorder_->page.view.children[0].children) {
    if (child.tag == u"img") img = child.id;
  }
  ASSERT_NE(img, 0u);
  Send(Message({{"type", "select-control"}, {"node", img}}));
  recorder_->Until(
      [img](const PageModel& page) { return page.selection["control"] == json::Value(img); });
  const NodeId after = recorder_->page.TextNode(u"after");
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
  Start(u"<p><a name=\"old\">mark</a> text</p>");
  Send(Message({{"type", "click"}, {"key", "Bookmark"}}));
  recorder_->Until([](const PageModel& page) { return !page.Form("frmBookmark").IsNull(); });
  const json::Value id = recorder_->page.Form("frmBookmark")["id"];
  Send(Message({{"type", "form"},
                {"form", id},
                {"action", "choose"},
                {"name", "lstBookmark"},
                {"value", 0}}));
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
  Send(Message({{"type", "form"}, {"form", id}, {"action", "escape"}}));
  recorder_->Until([](const PageModel& page) { return page.forms.Items().empty(); });
  EXPECT_TRUE(Contains(Html(), u"name=renamed"));
}

}  // namespace
}  // namespace quillet::web
