// Spelling dictionaries: a provider (Enchant's broker) hands out the dictionary of a
// language tag ("en_US"); a dictionary checks words and suggests spellings in the
// engine's order. Words go in and out as UTF-16; the engine sees UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::spell {

class Dictionary {
 public:
  virtual ~Dictionary() = default;
  // The language tag the dictionary was requested for.
  virtual const std::string& Tag() const = 0;
  // true when the word is spelled correctly; nullopt when the engine failed to answer.
  virtual std::optional<bool> Check(std::u16string_view word) = 0;
  // The suggested spellings, best first; nullopt when the engine failed to answer.
  virtual std::optional<std::vector<std::u16string>> Suggest(std::u16string_view word) = 0;
};

class Provider {
 public:
  virtual ~Provider() = default;
  // The dictionary for tag, or nullptr when no backend has one. The dictionary may
  // outlive the provider.
  virtual std::unique_ptr<Dictionary> RequestDictionary(std::string_view tag) = 0;
};

// Opens Enchant's broker; nullptr when it cannot start.
std::unique_ptr<Provider> OpenEnchant();

// What spelling on this thread opens as its provider: OpenEnchant unless a stand-in was
// installed (tests install one without dictionaries, or one that fails).
using ProviderFactory = std::function<std::unique_ptr<Provider>()>;
ProviderFactory& ThreadProviderFactory();
// Opens the provider through the thread's factory.
std::unique_ptr<Provider> OpenProvider();

}  // namespace quillet::spell
