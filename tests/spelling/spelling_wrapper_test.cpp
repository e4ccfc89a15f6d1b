// The editor wrapper hands out HTML without the marks of the check while the user types,
// and the marks come back afterwards.
#include "editor/dhtml_edit.h"
#include "spelling/frm_spell_check.h"
#include "spelling_fixture.h"

namespace quillet::spelling {
namespace {

// The exact span the background check wraps around a misspelled word, as MarkedNow looks for it in
// the body.
constexpr std::u16string_view kMarked = u"<SPAN id=ovMisspelled class=ovMisspelled>teh</SPAN>";

class SpellingWrapperTest : public testing::SpellingTest {
 protected:
  // The body is set through the wrapper; DoEvents lets the component take it before the caret is
  // moved to the end, away from the words.
  void SetUp() override {
    SpellingTest::SetUp();
    edit.Init(component);
    edit.SetBodyHTML(u"<P>teh cat</P>");
    ui::DoEvents();
    const auto& root = component.DOM().body();
    component.SelectRange({root, root->childNodes().size()}, {root, root->childNodes().size()});
  }
  bool MarkedNow() const { return Body().find(kMarked) != std::u16string::npos; }

  editor::CDhtmlEdit edit;
};

TEST_F(SpellingWrapperTest, ReadingTheBodyLeavesTheMarksOutAndBringsThemBack) {
  edit.SpellCheckInBackground(true);
  ASSERT_TRUE(edit.BackgroundSpelling());
  // One virtual second gives the background check time to mark teh.
  Advance(1000);
  ASSERT_TRUE(MarkedNow());
  struct Read {
    const char* name;
    std::function<std::u16string()> read;
  };
  const Read reads[] = {
      {"BodyHTML", [this] { return edit.BodyHTML(); }},
      {"OutgoingBodyHtml", [this] { return edit.OutgoingBodyHtml(); }},
  };
  // Each read must strip the marks from its result and from the live body; 2000 ms later the check
  // has marked teh again, so the next read also starts marked.
  for (const Read& r : reads) {
    const std::u16string html = r.read();
    EXPECT_EQ(html.find(u"ovMisspelled"), std::u16string::npos) << r.name;
    EXPECT_NE(html.find(u"teh cat"), std::u16string::npos) << r.name;
    EXPECT_FALSE(MarkedNow()) << r.name;
    Advance(2000);  // the check starts again from the top
    EXPECT_TRUE(MarkedNow()) << r.name;
  }
  edit.SpellCheckInBackground(false);
  EXPECT_FALSE(edit.BackgroundSpelling());
  // Turning the check off removes the marks it left.
  EXPECT_FALSE(MarkedNow());
}

TEST_F(SpellingWrapperTest, WithoutAProviderBackgroundSpellingStaysOff) {
  testing::InstallNoProvider();
  user.AnswerMessageBox(ui::msgbox::kOk);
  // Without a provider the request shows the one unavailable message and the wrapper reports the
  // check as off.
  edit.SpellCheckInBackground(true);
  EXPECT_FALSE(edit.BackgroundSpelling());
  EXPECT_EQ(user.Messages().size(), 1u);
  EXPECT_TRUE(user.Unexpected().empty());
}

// The wrapper unloads the checker when it goes.
TEST_F(SpellingWrapperTest, DestroyingTheWrapperUnloadsTheChecker) {
  // A second component and wrapper, so destroying that wrapper leaves the fixture's own wrapper
  // alone.
  editing::EditingComponent other;
  Load(other, u"<P>cta dog</P>");
  {
    editor::CDhtmlEdit second;
    second.Init(other);
    second.SpellCheckInBackground(true);
    Advance(10);
    ASSERT_NE(Body(other).find(u"ovMisspelled"), std::u16string::npos);
  }
  // Leaving the scope destroyed the wrapper, which stopped the background check and removed its
  // marks from the body.
  EXPECT_FALSE(IsBackgroundSpellCheckStarted());
  EXPECT_EQ(Body(other), u"<P>cta dog</P>");
}

// A wrapper that goes while its dialog check is up ends the check without harm.
TEST_F(SpellingWrapperTest, DestroyingTheWrapperDuringTheDialogEndsTheCheck) {
  editing::EditingComponent other;
  Load(other, u"<P>cta dgo</P>");
  auto second = std::make_unique<editor::CDhtmlEdit>();
  second->Init(other);
  // The handler destroys the wrapper the moment the dialog appears, before any button is clicked.
  user.WhenShown(u"frmSpellCheck", [&](ui::Form&) { second.reset(); });
  user.AnswerMessageBox(ui::msgbox::kOk);
  second->SpellCheck();
  EXPECT_EQ(second, nullptr);
  // The check still ends with the completion box, and the body keeps its misspelled words.
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].prompt, u"The spelling check is complete.");
  EXPECT_EQ(Body(other), u"<P>cta dgo</P>");
  EXPECT_TRUE(user.Unexpected().empty());
}

}  // namespace
}  // namespace quillet::spelling
