/*
 * Maps an application, a section and a key onto a registry path under the current user, then
 * reads, writes or deletes a string value there. SettingsKey builds the path. Each operation comes
 * in two forms: one works on a Registry the caller gives, and the other opens the per-user store
 * for a single call and forwards to the first.
 */
#include "platform/registry/settings.h"

namespace quillet::registry {
namespace {

// Joins the root, app and section with backslashes and leaves out an empty section. App "App" with
// section "Main" gives root\App\Main, while an empty section gives root\App, the key for the whole
// application.
std::u16string SettingsKey(std::u16string_view app, std::u16string_view section) {
  std::u16string key(kSettingsRootKey);
  key += u'\\';
  key += app;
  if (!section.empty()) {
    key += u'\\';
    key += section;
  }
  return key;
}

}  // namespace

std::u16string GetSetting(Registry& registry, std::u16string_view app, std::u16string_view section,
                          std::u16string_view key, std::u16string_view defaultValue,
                          Status* status) {
  auto v = registry.GetString(Root::CurrentUser, SettingsKey(app, section), key, status);
  // An empty optional from GetString gives a copy of defaultValue, whether the value was missing
  // or the read failed.
  return v ? std::move(*v) : std::u16string(defaultValue);
}

Status SaveSetting(Registry& registry, std::u16string_view app, std::u16string_view section,
                   std::u16string_view key, std::u16string_view value) {
  if (app.empty() || section.empty() || key.empty()) {
    return {ErrorCode::InvalidArgument, "settings: application, section and key are required"};
  }
  return registry.SetString(Root::CurrentUser, SettingsKey(app, section), key, value);
}

Status DeleteSetting(Registry& registry, std::u16string_view app, std::u16string_view section,
                     std::u16string_view key) {
  if (app.empty()) return {ErrorCode::InvalidArgument, "settings: application is required"};
  // A single value is deleted only when both section and key are given; every other combination
  // deletes the whole tree at the built key.
  if (!section.empty() && !key.empty()) {
    return registry.DeleteValue(Root::CurrentUser, SettingsKey(app, section), key);
  }
  return registry.DeleteTree(Root::CurrentUser, SettingsKey(app, section));
}

std::u16string GetSetting(std::u16string_view app, std::u16string_view section,
                          std::u16string_view key, std::u16string_view defaultValue,
                          Status* status) {
  Registry registry = Registry::OpenUserSettings();
  return GetSetting(registry, app, section, key, defaultValue, status);
}

Status SaveSetting(std::u16string_view app, std::u16string_view section, std::u16string_view key,
                   std::u16string_view value) {
  Registry registry = Registry::OpenUserSettings();
  return SaveSetting(registry, app, section, key, value);
}

Status DeleteSetting(std::u16string_view app, std::u16string_view section,
                     std::u16string_view key) {
  Registry registry = Registry::OpenUserSettings();
  return DeleteSetting(registry, app, section, key);
}

}  // namespace quillet::registry
