// What the spelling tests share: the user's language set for the test's length, a
// spelling provider that tests control, and an editing component driven as a container
// would, with a scripted user and a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "html/element_access.h"
#include "platform/editing/editing_component.h"
#include "platform/spell/speller.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "platform/ui/scripted_user.h"
#include "spelling/spell_check.h"

namespace quillet::spelling::testing {

// Sets LC_ALL, LC_MESSAGES and LANG (nullptr unsets) and puts the old values back.
class ScopedLanguage {
 public:
  ScopedLanguage(const char* all, const char* messages, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_MESSAGES", messages);
    Set("LANG", lang);
  }
  ~ScopedLanguage() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  void Set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// A dictionary that rejects the words it is told to and fails when told to.
struct FakeDictionaryState {
  std::set<std::u16string> rejected;
  std::vector<std::u16string> suggestions;
  int failures = 0;  // the next questions that fail
};

class FakeDictionary final : public spell::Dictionary {
 public:
  FakeDictionary(std::string tag, FakeDictionaryState& state)
      : tag_(std::move(tag)), state_(state) {}
  const std::string& Tag() const override { return tag_; }
  std::optional<bool> Check(std::u16string_view word) override {
    if (state_.failures > 0) {
      --state_.failures;
      return std::nullopt;
    }
    return !state_.rejected.contains(std::u16string(word));
  }
  std::optional<std::vector<std::u16string>> Suggest(std::u16string_view) override {
    if (state_.failures > 0) {
      --state_.failures;
      return std::nullopt;
    }
    return state_.suggestions;
  }

 private:
  std::string tag_;
  FakeDictionaryState& state_;
};

// Offers dictionaries for the tags it knows; counts how often it was opened.
struct FakeProviderState {
  std::set<std::string> tags;
  FakeDictionaryState dictionary;
  int opened = 0;
  std::vector<std::string> requested;
};

class FakeProvider final : public spell::Provider {
 public:
  explicit FakeProvider(FakeProviderState& state) : state_(state) {}
  std::unique_ptr<spell::Dictionary> RequestDictionary(std::string_view tag) override {
    state_.requested.emplace_back(tag);
    if (!state_.tags.contains(std::string(tag))) return nullptr;
    return std::make_unique<FakeDictionary>(std::string(tag), state_.dictionary);
  }

 private:
  FakeProviderState& state_;
};

inline void InstallFakeProvider(FakeProviderState& state) {
  spell::ThreadProviderFactory() = [&state] {
    ++state.opened;
    return std::make_unique<FakeProvider>(state);
  };
}
inline void InstallNoProvider() {
  spell::ThreadProviderFactory() = [] { return std::unique_ptr<spell::Provider>(); };
}

class SpellingTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::ThreadLoop().DiscardPosted(); }
  void TearDown() override {
    UnloadSpellCheck();
    spell::ThreadProviderFactory() = spell::OpenEnchant;
    ui::ThreadLoop().DiscardPosted();
  }

  // Loads the body and puts the caret at its end, away from the words.
  static void Load(editing::EditingComponent& editor, std::u16string_view body) {
    editor.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
    ui::DoEvents();
    const auto& root = editor.DOM().body();
    editor.SelectRange({root, root->childNodes().size()}, {root, root->childNodes().size()});
  }
  void Load(std::u16string_view body) { Load(component, body); }
  static std::u16string Body(const editing::EditingComponent& editor) {
    return html::GetInnerHtml(*editor.DOM().body());
  }
  std::u16string Body() const { return Body(component); }
  void Advance(ui::Millis ms) { ui::ThreadLoop().AdvanceBy(ms); }

  ScopedLanguage language{nullptr, nullptr, "en_US.UTF-8"};
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  editing::EditingComponent component;
};

}  // namespace quillet::spelling::testing
