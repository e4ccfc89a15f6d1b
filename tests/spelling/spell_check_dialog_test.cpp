// The dialog check, driven as a person would through the scripted user.
#include <algorithm>

#include "platform/ui/user_actions.h"
#include "spelling/frm_spell_check.h"
#include "spelling_fixture.h"

namespace quillet::spelling {
namespace {

// Form name the scripted user waits for; Check registers its handler under it, and the wrapper
// tests use the same name.
constexpr std::u16string_view kDialog = u"frmSpellCheck";
// Prompt that ExpectCompleted compares with the last message box shown.
constexpr std::u16string_view kComplete = u"The spelling check is complete.";

// Adds accessors for the dialog's controls by their form names and a driver that scripts each stop
// of the dialog in turn.
class SpellCheckDialogTest : public testing::SpellingTest {
 protected:
  static ui::TextBox& Text(ui::Form& form) { return form.Get<ui::TextBox>(u"txtText"); }
  static ui::ListBox& Suggestions(ui::Form& form) {
    return form.Get<ui::ListBox>(u"lstSuggestions");
  }
  static ui::CommandButton& Button(ui::Form& form, std::u16string_view name) {
    return form.Get<ui::CommandButton>(name);
  }
  // Copies the list entries in index order so a test can compare the whole suggestion list at
  // once; an empty list gives an empty vector.
  static std::vector<std::u16string> Items(ui::Form& form) {
    std::vector<std::u16string> items;
    ui::ListBox& list = Suggestions(form);
    for (std::size_t i = 0; i < list.ListCount(); ++i)
      items.push_back(list.List(i));
    return items;
  }
  // Runs the check; each stop of the dialog is handled by the next of stops.
  void Check(std::vector<std::function<void(ui::Form&)>> stops) {
    // The stops are captured by value so the handler still holds them when the dialog appears
    // inside SpellCheck. Before each stop the form must still be visible; if it closed early, the
    // failed assertion returns from the handler and the remaining stops never run. The shown word
    // is recorded before the stop acts, so words holds the word each stop saw.
    user.WhenShown(std::u16string(kDialog), [this, stops](ui::Form& form) {
      for (const auto& stop : stops) {
        ASSERT_TRUE(form.Visible()) << "the check ended before every stop was handled";
        words.push_back(Text(form).Text());
        stop(form);
      }
    });
    // The answer for the closing message box is queued before SpellCheck, since that message
    // appears before SpellCheck returns.
    user.AnswerMessageBox(ui::msgbox::kOk);
    SpellCheck(component);
  }
  // Every finished check ends with one completion box, nothing the scripted user did not expect,
  // and the dialog hidden. The first assertion stops the rest when no message was shown at all.
  void ExpectCompleted() {
    ASSERT_FALSE(user.Messages().empty());
    const auto& message = user.Messages().back();
    EXPECT_EQ(message.prompt, kComplete);
    EXPECT_EQ(message.style, 64);
    EXPECT_EQ(message.title, u"Check Spelling");
    EXPECT_TRUE(user.Unexpected().empty());
    // Hidden rather than unloaded: the close-box test shows the form is still loaded after a
    // check.
    EXPECT_FALSE(ThreadSpellCheck().Visible());
  }
  static void Click(ui::Form& form, std::u16string_view button) {
    ui::user::Click(Button(form, button));
  }

  // Check appends to this, so a test that checks twice clears it in between.
  std::vector<std::u16string> words;  // the word shown at each stop
};

// Two words, the first misspelled: the dialog shows it with the suggestions, the first
// selected; Change writes that suggestion and the check completes.
TEST_F(SpellCheckDialogTest, ChangeWritesTheSelectedSuggestion) {
  Load(u"<P>teh cat</P>");
  std::u16string shown;
  std::vector<std::u16string> suggestions;
  // Starts at kNoItem so that a dialog which never selects a suggestion fails the comparison with
  // 0.
  std::size_t selected = ui::kNoItem;
  // The values are read inside the stop, because after Change the check goes on and the form is
  // hidden by the time Check returns.
  Check({[&](ui::Form& form) {
    shown = Text(form).Text();
    suggestions = Items(form);
    selected = Suggestions(form).ListIndex();
    EXPECT_EQ(form.Caption(), u"Spelling");
    EXPECT_EQ(Button(form, u"cmdIgnore").Caption(), u"&Ignore");
    EXPECT_TRUE(Button(form, u"cmdChange").Enabled());
    EXPECT_TRUE(Button(form, u"cmdIgnoreAll").Enabled());
    Click(form, u"cmdChange");
  }});
  EXPECT_EQ(shown, u"teh");
  ASSERT_FALSE(suggestions.empty());
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), u"the"), suggestions.end());
  EXPECT_EQ(selected, 0u);
  // The expected text uses the first suggestion, not a fixed word, since the order comes from the
  // real dictionary; cat and the paragraph stay as they were.
  EXPECT_EQ(Body(), u"<P>" + suggestions.front() + u" cat</P>");
  // Only the completion box was shown, so Change raised no message of its own.
  EXPECT_EQ(user.Messages().size(), 1u);
  ExpectCompleted();
}

TEST_F(SpellCheckDialogTest, ChangeWritesTheChosenSuggestionAndGoesOn) {
  // Four misspellings, one inside bold and one in a second paragraph; cat passes, so there are
  // exactly four stops, one per wrong word.
  Load(u"<P>teh cat sed <B>dgo</B></P><P>wrod</P>");
  Check({[&](ui::Form& form) {
           ui::user::Choose(Suggestions(form), u"the");
           Click(form, u"cmdChange");
         },
         [&](ui::Form& form) {
           ui::user::Choose(Suggestions(form), u"sad");
           Click(form, u"cmdChange");
         },
         [&](ui::Form& form) {
           ui::user::Choose(Suggestions(form), u"dog");
           Click(form, u"cmdChange");
         },
         [&](ui::Form& form) {
           ui::user::Choose(Suggestions(form), u"word");
           Click(form, u"cmdChange");
         }});
  // Each word is replaced inside its own element, so the B element and both paragraphs survive.
  EXPECT_EQ(Body(), u"<P>the cat sad <B>dog</B></P><P>word</P>");
  ExpectCompleted();
}

TEST_F(SpellCheckDialogTest, CancelStillEndsWithTheCompletionMessage) {
  Load(u"<P>teh cta</P>");
  Check({[&](ui::Form& form) { Click(form, u"cmdCancel"); }});
  // Cancel writes nothing, yet the completion box still follows, as the single message.
  EXPECT_EQ(Body(), u"<P>teh cta</P>");
  EXPECT_EQ(user.Messages().size(), 1u);
  ExpectCompleted();
}

// Change All replaces every later occurrence, in any case, without stopping there.
TEST_F(SpellCheckDialogTest, ChangeAllReplacesLaterOccurrencesInAnyCase) {
  Load(u"<P>teh cat Teh dog</P><P><I>TEH</I> end</P>");
  Check({[&](ui::Form& form) {
    ui::user::Choose(Suggestions(form), u"the");
    Click(form, u"cmdChangeAll");
  }});
  // Every occurrence becomes the chosen lowercase the, whatever its case was: Teh and TEH do not
  // keep their capitals.
  EXPECT_EQ(Body(), u"<P>the cat the dog</P><P><I>the</I> end</P>");
  // A single stop proves the later occurrences were replaced without the dialog showing them.
  EXPECT_EQ(words, (std::vector<std::u16string>{u"teh"}));
  ExpectCompleted();
}

TEST_F(SpellCheckDialogTest, IgnoreGoesOnAndIgnoreAllAcceptsTheWordInAnyCase) {
  // Ignore All on teh lets Teh and TEH pass, while plain Ignore skips one cta only, so the second
  // cta stops again.
  Load(u"<P>teh cta Teh cta TEH</P>");
  Check({[&](ui::Form& form) { Click(form, u"cmdIgnoreAll"); },
         [&](ui::Form& form) { Click(form, u"cmdIgnore"); },
         [&](ui::Form& form) { Click(form, u"cmdIgnore"); }});
  EXPECT_EQ(words, (std::vector<std::u16string>{u"teh", u"cta", u"cta"}));
  EXPECT_EQ(Body(), u"<P>teh cta Teh cta TEH</P>");
  ExpectCompleted();
}

// Editing the word turns Ignore into Undo Edit, disables Ignore All and the suggestions
// and enables Change; Undo Edit puts the word back; Change writes the edited text.
TEST_F(SpellCheckDialogTest, UndoEditRestoresTheWordAndChangeWritesTheEdit) {
  Load(u"<P>teh cat</P>");
  Check({[&](ui::Form& form) {
    // Typing into the word box is what switches the buttons; the caption and enabled states below
    // follow from it.
    ui::user::ReplaceText(Text(form), u"ten");
    EXPECT_EQ(Button(form, u"cmdIgnore").Caption(), u"&Undo Edit");
    EXPECT_FALSE(Button(form, u"cmdIgnoreAll").Enabled());
    EXPECT_FALSE(Suggestions(form).Enabled());
    EXPECT_FALSE(form.Get<ui::Label>(u"lblSuggestions").Enabled());
    EXPECT_TRUE(Button(form, u"cmdChange").Enabled());
    EXPECT_TRUE(Button(form, u"cmdChangeAll").Enabled());
    // cmdIgnore now reads Undo Edit, so clicking it restores the word and the original captions
    // and states instead of skipping the word.
    Click(form, u"cmdIgnore");
    EXPECT_EQ(Text(form).Text(), u"teh");
    EXPECT_EQ(Button(form, u"cmdIgnore").Caption(), u"&Ignore");
    EXPECT_TRUE(Button(form, u"cmdIgnoreAll").Enabled());
    EXPECT_TRUE(Suggestions(form).Enabled());
    // A second edit before Change, so the written text comes from the box rather than from a
    // suggestion.
    ui::user::ReplaceText(Text(form), u"tea");
    Click(form, u"cmdChange");
  }});
  EXPECT_EQ(Body(), u"<P>tea cat</P>");
  ExpectCompleted();
}

TEST_F(SpellCheckDialogTest, AWordWithoutSuggestionsCanOnlyBeIgnoredOrEdited) {
  // A letter run the dictionary has no suggestions for: the list holds one placeholder entry with
  // nothing selected, so neither Change button has anything to write.
  Load(u"<P>xqzvbnmwq</P>");
  Check({[&](ui::Form& form) {
    EXPECT_EQ(Items(form), (std::vector<std::u16string>{u"(no spelling suggestions)"}));
    EXPECT_EQ(Suggestions(form).ListIndex(), ui::kNoItem);
    EXPECT_FALSE(Button(form, u"cmdChange").Enabled());
    EXPECT_FALSE(Button(form, u"cmdChangeAll").Enabled());
    Click(form, u"cmdIgnore");
  }});
  ExpectCompleted();
}

TEST_F(SpellCheckDialogTest, WordsInLinksAndNumbersAreNeverChecked) {
  // Both words inside the A element and the two numbers are passed by, so the only stop is cta.
  Load(u"<P><A href=\"http://host/teh\">teh lnik</A> 42 3.14 cta</P>");
  Check({[&](ui::Form& form) { Click(form, u"cmdIgnore"); }});
  EXPECT_EQ(words, (std::vector<std::u16string>{u"cta"}));
  ExpectCompleted();
}

TEST_F(SpellCheckDialogTest, NothingMisspelledShowsOnlyTheCompletionMessage) {
  Load(u"<P>The cat sat on the mat.</P>");
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheck(component);
  // No form is shown at all, only the completion box.
  EXPECT_TRUE(user.FormsShown().empty());
  ExpectCompleted();
}

// The close box counts as Cancel; the dialog forgets the words of Ignore All afterwards.
TEST_F(SpellCheckDialogTest, TheCloseBoxCancelsAndForgetsIgnoredWords) {
  Load(u"<P>teh cta</P>");
  Check({[&](ui::Form& form) { Click(form, u"cmdIgnoreAll"); },
         [&](ui::Form& form) { EXPECT_FALSE(ui::user::CloseBox(form)); }});
  EXPECT_EQ(words, (std::vector<std::u16string>{u"teh", u"cta"}));
  ExpectCompleted();
  // The dialog stays loaded after the check, which is why forgetting the ignored words has to be
  // tested on a second run.
  EXPECT_TRUE(ThreadSpellCheck().IsLoaded());
  words.clear();
  Check({[&](ui::Form& form) { Click(form, u"cmdCancel"); }});
  // The second run stops at teh again, so the Ignore All list of the first run was not kept.
  EXPECT_EQ(words, (std::vector<std::u16string>{u"teh"}));
  ExpectCompleted();
}

// Without a spelling provider: the unavailable message, once per request, and nothing
// starts.
TEST_F(SpellCheckDialogTest, WithoutAProviderTheUnavailableMessageAppears) {
  // The factory now yields no provider; the fixture's TearDown restores the real one.
  testing::InstallNoProvider();
  Load(u"<P>teh cat</P>");
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheck(component);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].prompt,
            u"Unable to check spelling.\r\nMicrosoft Word 97 or later is required.");
  // The style differs from the 64 used by the completion box.
  EXPECT_EQ(user.Messages()[0].style, 48);
  EXPECT_EQ(user.Messages()[0].title, u"Check Spelling");
  EXPECT_TRUE(user.FormsShown().empty());
  EXPECT_FALSE(IsSpellCheckAvailable());

  // Turning the background check on raises the same message again, so a second answer is queued.
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheckInBackground(component, true);
  EXPECT_EQ(user.Messages().size(), 2u);
  EXPECT_FALSE(IsBackgroundSpellCheckStarted());
  // Twenty seconds on the virtual clock leave the body unmarked, because the background check
  // never started.
  Advance(20000);
  EXPECT_EQ(Body(), u"<P>teh cat</P>");
  EXPECT_TRUE(SpellingSuggestionsForSelection(component).empty());
  SpellCheckInBackground(component, false);
  HideHighlight(component);
  RestoreHighlight(component);
  // Turning the check off, hiding and restoring the highlight add no message; only the two
  // requests to start a check do.
  EXPECT_EQ(user.Messages().size(), 2u);
  EXPECT_TRUE(user.Unexpected().empty());
}

// A provider without a dictionary for the user's language or American English.
TEST_F(SpellCheckDialogTest, WithoutADictionaryTheUnavailableMessageAppears) {
  testing::FakeProviderState state;
  // The fixture's language is en_US, so the provider offers neither the user's dictionary nor the
  // American English fallback.
  state.tags = {"de_DE"};
  testing::InstallFakeProvider(state);
  Load(u"<P>teh cat</P>");
  user.AnswerMessageBox(ui::msgbox::kOk);
  SpellCheck(component);
  ASSERT_EQ(user.Messages().size(), 1u);
  EXPECT_EQ(user.Messages()[0].style, 48);
  EXPECT_TRUE(user.FormsShown().empty());
  EXPECT_TRUE(user.Unexpected().empty());
}

}  // namespace
}  // namespace quillet::spelling
