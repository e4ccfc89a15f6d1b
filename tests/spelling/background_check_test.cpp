// The check while the user types: marks, paces on the virtual clock, several editors.
#include <memory>

#include "platform/ui/user_actions.h"
#include "spelling/frm_spell_check.h"
#include "spelling_fixture.h"

namespace quillet::spelling {
namespace {

constexpr std::u16string_view kOpen = u"<SPAN id=ovMisspelled class=ovMisspelled>";

std::u16string Marked(std::u16string_view word) {
  return std::u16string(kOpen) + std::u16string(word) + u"</SPAN>";
}

class BackgroundCheckTest : public testing::SpellingTest {
 protected:
  frmSpellCheck& Checker() { return ThreadSpellCheck(); }
  ui::Millis Interval() { return Checker().BackgroundInterval(); }
};

TEST_F(BackgroundCheckTest, MarksMisspelledWordsWithTheSpanAndHidesEveryMark) {
  const std::u16string original = u"<P>teh cat sat</P><P>on <B>teh</B> mat <I>wiht</I> me</P>";
  Load(original);
  SpellCheckInBackground(component, true);
  EXPECT_TRUE(IsBackgroundSpellCheckStarted());
  Advance(1000);
  EXPECT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat sat</P><P>on <B>" + Marked(u"teh") +
                        u"</B> mat <I>" + Marked(u"wiht") + u"</I> me</P>");
  HideHighlight(component);
  EXPECT_EQ(Body(), original);
  // Hidden marks stay away until they are restored; then the check starts from the top.
  Advance(10000);
  EXPECT_EQ(Body(), original);
  RestoreHighlight(component);
  EXPECT_EQ(Interval(), kRestorePace);
  Advance(2000);
  EXPECT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat sat</P><P>on <B>" + Marked(u"teh") +
                        u"</B> mat <I>" + Marked(u"wiht") + u"</I> me</P>");
  EXPECT_TRUE(user.Unexpected().empty());
}

TEST_F(BackgroundCheckTest, NeverMarksLinksNumbersOrTheWordUnderTheSelection) {
  Load(u"<P><A href=\"http://host/\">teh</A> 123 wiht cta</P>");
  component.SelectText(u"cta");
  SpellCheckInBackground(component, true);
  Advance(1000);
  EXPECT_EQ(Body(), u"<P><A href=\"http://host/\">teh</A> 123 " + Marked(u"wiht") + u" cta</P>");
}

// A word that is no longer misspelled loses its mark on the next pass.
TEST_F(BackgroundCheckTest, AnIgnoredWordLosesItsMark) {
  Load(u"<P>teh cat</P>");
  SpellCheckInBackground(component, true);
  Advance(1000);
  ASSERT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat</P>");
  // Ignore All in the dialog check accepts the word in the background check too.
  user.WhenShown(u"frmSpellCheck", [](ui::Form& form) {
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdIgnoreAll"));
  });
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheck(component);
  Advance(20000);
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  EXPECT_TRUE(user.Unexpected().empty());
}

// 10 ms a word on the first pass, 5 s between passes, 40 ms a word afterwards, 1 s after a
// restore, and 7 s while a dialog check runs.
TEST_F(BackgroundCheckTest, KeepsItsPaces) {
  Load(u"<P>teh cat</P>");
  SpellCheckInBackground(component, true);
  EXPECT_TRUE(Checker().BackgroundTimerEnabled());
  EXPECT_EQ(Interval(), kQuickPace);
  struct Step {
    ui::Millis advance;
    ui::Millis interval;
  };
  // teh, cat, end of the document; then again at the slower pace.
  const Step steps[] = {{10, 10}, {10, 10}, {10, 5000}, {5000, 40}, {40, 40}, {40, 5000}};
  for (const Step& step : steps) {
    const ui::Millis before = ui::ThreadLoop().GetClock().Now();
    Advance(step.advance - 1);
    EXPECT_EQ(ui::ThreadLoop().NextDue(), before + step.advance);
    Advance(1);
    EXPECT_EQ(Interval(), step.interval) << "after " << ui::ThreadLoop().GetClock().Now();
  }
  HideHighlight(component);
  RestoreHighlight(component);
  EXPECT_EQ(Interval(), kRestorePace);

  // While the dialog is up the background check waits 7 s at a time without touching
  // the document.
  Load(u"<P>cta dgo</P>");
  ui::Millis busyInterval = 0;
  std::u16string bodyWhileBusy;
  user.WhenShown(u"frmSpellCheck", [&](ui::Form& form) {
    Advance(3000);
    busyInterval = Interval();
    bodyWhileBusy = Body();
    ui::user::Click(form.Get<ui::CommandButton>(u"cmdCancel"));
  });
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheck(component);
  EXPECT_EQ(busyInterval, kBusyPace);
  EXPECT_EQ(bodyWhileBusy, u"<P>cta dgo</P>");
  EXPECT_TRUE(user.Unexpected().empty());
}

TEST_F(BackgroundCheckTest, TwoEditorsAreCheckedInTurnFiveSecondsApart) {
  editing::EditingComponent second;
  Load(u"<P>teh cat</P>");
  Load(second, u"<P>cta dog</P>");
  SpellCheckInBackground(component, true);
  SpellCheckInBackground(second, true);
  EXPECT_EQ(Checker().RegisteredEditors(), 2u);
  EXPECT_EQ(Checker().CurrentEditor(), &second);
  Advance(30);  // the second editor's pass: cta, dog, end
  EXPECT_EQ(Body(second), u"<P>" + Marked(u"cta") + u" dog</P>");
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  EXPECT_EQ(Checker().CurrentEditor(), &component);
  Advance(4999);
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  Advance(1);
  EXPECT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat</P>");
  Advance(80);  // cat, end: back to the second after 5 s
  EXPECT_EQ(Checker().CurrentEditor(), &second);

  // Switching one off removes its marks and keeps the other going; switching off the last
  // removes its marks and stops the timer for good.
  SpellCheckInBackground(second, false);
  EXPECT_EQ(Body(second), u"<P>cta dog</P>");
  EXPECT_TRUE(IsBackgroundSpellCheckStarted());
  EXPECT_EQ(Checker().CurrentEditor(), &component);
  SpellCheckInBackground(component, false);
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  EXPECT_FALSE(IsBackgroundSpellCheckStarted());
  EXPECT_EQ(Checker().RegisteredEditors(), 0u);
  Advance(20000);
  EXPECT_FALSE(Checker().BackgroundTimerEnabled());
  EXPECT_FALSE(ui::ThreadLoop().NextDue().has_value());
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  EXPECT_EQ(Body(second), u"<P>cta dog</P>");
}

// An editor destroyed while registered is dropped; the others go on, and with none left
// background checking is off.
TEST_F(BackgroundCheckTest, ADestroyedEditorIsDropped) {
  auto doomed = std::make_unique<editing::EditingComponent>();
  Load(u"<P>teh cat</P>");
  Load(*doomed, u"<P>cta dog</P>");
  SpellCheckInBackground(component, true);
  SpellCheckInBackground(*doomed, true);
  Advance(10);
  ASSERT_EQ(Body(*doomed), u"<P>" + Marked(u"cta") + u" dog</P>");
  doomed.reset();  // while it is the current editor
  Advance(10000);
  EXPECT_EQ(Checker().RegisteredEditors(), 1u);
  EXPECT_EQ(Checker().CurrentEditor(), &component);
  EXPECT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat</P>");
  EXPECT_TRUE(IsBackgroundSpellCheckStarted());

  auto last = std::make_unique<editing::EditingComponent>();
  Load(*last, u"<P>wiht</P>");
  SpellCheckInBackground(component, false);
  SpellCheckInBackground(*last, true);
  last.reset();
  Advance(10000);
  EXPECT_EQ(Checker().RegisteredEditors(), 0u);
  EXPECT_EQ(Checker().CurrentEditor(), nullptr);
  EXPECT_FALSE(Checker().BackgroundTimerEnabled());
  HideHighlight(component);
  EXPECT_FALSE(IsBackgroundSpellCheckStarted());
  EXPECT_TRUE(user.Unexpected().empty());
}

// The dialog check makes its editor the current one; when that editor goes, the check
// while the user types goes on with the registered ones.
TEST_F(BackgroundCheckTest, ADestroyedDialogEditorHandsOverToTheRegisteredOnes) {
  Load(u"<P>teh cat</P>");
  SpellCheckInBackground(component, true);
  Advance(1000);
  auto checked = std::make_unique<editing::EditingComponent>();
  Load(*checked, u"<P>fine words</P>");
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheck(*checked);
  EXPECT_EQ(Checker().CurrentEditor(), checked.get());
  checked.reset();
  Load(u"<P>wiht cat</P>");
  Advance(10000);
  EXPECT_EQ(Checker().CurrentEditor(), &component);
  EXPECT_TRUE(IsBackgroundSpellCheckStarted());
  EXPECT_EQ(Body(), u"<P>" + Marked(u"wiht") + u" cat</P>");
  EXPECT_TRUE(user.Unexpected().empty());
}

TEST_F(BackgroundCheckTest, SuggestsAndReplacesTheMarkedWordAtTheSelection) {
  Load(u"<P>teh cat</P>");
  SpellCheckInBackground(component, true);
  Advance(1000);
  ASSERT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat</P>");
  component.SelectText(u"cat");
  EXPECT_TRUE(SpellingSuggestionsForSelection(component).empty());
  ReplaceSpelling(component, u"dog");
  EXPECT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat</P>");
  component.SelectText(u"eh");
  const std::vector<std::u16string> suggestions = SpellingSuggestionsForSelection(component);
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"the"), suggestions.end());
  ReplaceSpelling(component, u"the");
  EXPECT_EQ(Body(), u"<P>the cat</P>");
}

// Unloading the checker (the editor wrapper does it when it goes) switches every editor
// off and removes the marks.
TEST_F(BackgroundCheckTest, UnloadingSwitchesEveryEditorOff) {
  editing::EditingComponent second;
  Load(u"<P>teh cat</P>");
  Load(second, u"<P>cta dog</P>");
  SpellCheckInBackground(component, true);
  SpellCheckInBackground(second, true);
  Advance(6000);
  ASSERT_EQ(Body(), u"<P>" + Marked(u"teh") + u" cat</P>");
  ASSERT_EQ(Body(second), u"<P>" + Marked(u"cta") + u" dog</P>");
  UnloadSpellCheck();
  EXPECT_FALSE(IsBackgroundSpellCheckStarted());
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  EXPECT_EQ(Body(second), u"<P>cta dog</P>");
  Advance(20000);
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
}

}  // namespace
}  // namespace quillet::spelling
