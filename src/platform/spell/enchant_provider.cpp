/*
 * Implements the spelling interfaces with Enchant. OpenEnchant starts a broker held by a shared
 * pointer whose deleter frees it, and the provider asks that broker for a tag's dictionary. Each
 * dictionary keeps its own copy of the pointer, so the broker is freed only after the provider and
 * all its dictionaries are gone. Words are converted to UTF-8 for each call, and suggestions come
 * back as UTF-16. OpenProvider goes through a per-thread factory, so a thread can replace the
 * backend.
 */
#include <enchant.h>

#include <cstddef>

#include "platform/spell/speller.h"
#include "platform/text/text.h"

namespace quillet::spell {
namespace {

using BrokerHandle = std::shared_ptr<EnchantBroker>;

class EnchantDictionary final : public Dictionary {
 public:
  EnchantDictionary(BrokerHandle broker, EnchantDict* dict, std::string tag)
      : broker_(std::move(broker)), dict_(dict), tag_(std::move(tag)) {}
  ~EnchantDictionary() override { enchant_broker_free_dict(broker_.get(), dict_); }
  EnchantDictionary(const EnchantDictionary&) = delete;
  EnchantDictionary& operator=(const EnchantDictionary&) = delete;

  const std::string& Tag() const override { return tag_; }

  std::optional<bool> Check(std::u16string_view word) override {
    // Enchant refuses an empty word; there is nothing to misspell in it.
    if (word.empty()) return true;
    const std::string utf8 = text::ToUtf8(word);
    const int result = enchant_dict_check(dict_, utf8.data(), static_cast<ssize_t>(utf8.size()));
    // Enchant answers 0 for a correct word, a positive number for a misspelled one and a negative
    // number on error.
    if (result < 0) return std::nullopt;
    return result == 0;
  }

  std::optional<std::vector<std::u16string>> Suggest(std::u16string_view word) override {
    std::vector<std::u16string> out;
    if (word.empty()) return out;
    const std::string utf8 = text::ToUtf8(word);
    std::size_t count = 0;
    char** list =
        enchant_dict_suggest(dict_, utf8.data(), static_cast<ssize_t>(utf8.size()), &count);
    if (list == nullptr) {
      // A null list can mean either no suggestions or a failure; only a dictionary error that has
      // been set makes it a failure.
      if (enchant_dict_get_error(dict_) != nullptr) return std::nullopt;
      return out;
    }
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      out.push_back(text::FromUtf8(list[i]));
    // The list belongs to Enchant and is released through it once its words are copied.
    enchant_dict_free_string_list(dict_, list);
    return out;
  }

 private:
  BrokerHandle broker_;  // a dictionary belongs to its broker and keeps it open
  EnchantDict* dict_;
  std::string tag_;
};

class EnchantProvider final : public Provider {
 public:
  explicit EnchantProvider(BrokerHandle broker) : broker_(std::move(broker)) {}

  std::unique_ptr<Dictionary> RequestDictionary(std::string_view tag) override {
    const std::string name(tag);
    EnchantDict* dict = enchant_broker_request_dict(broker_.get(), name.c_str());
    if (dict == nullptr) return nullptr;
    return std::make_unique<EnchantDictionary>(broker_, dict, name);
  }

 private:
  BrokerHandle broker_;
};

}  // namespace

std::unique_ptr<Provider> OpenEnchant() {
  EnchantBroker* broker = enchant_broker_init();
  if (broker == nullptr) return nullptr;
  return std::make_unique<EnchantProvider>(BrokerHandle(broker, enchant_broker_free));
}

ProviderFactory& ThreadProviderFactory() {
  // Each thread starts with OpenEnchant and keeps its own factory, so a replacement installed on
  // one thread leaves the others unchanged.
  thread_local ProviderFactory factory = OpenEnchant;
  return factory;
}

std::unique_ptr<Provider> OpenProvider() {
  const ProviderFactory& factory = ThreadProviderFactory();
  return factory ? factory() : nullptr;
}

}  // namespace quillet::spell
