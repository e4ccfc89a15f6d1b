// The per-user settings store: texts kept by application, section and key under
// CurrentUser "Software\VB and VBA Program Settings\<app>\<section>". Reads never fail:
// a missing value or an unusable store gives the caller's default (and, when asked, the
// reason in *status).
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace quillet::registry {

inline constexpr std::u16string_view kSettingsRootKey = u"Software\\VB and VBA Program Settings";

std::u16string GetSetting(Registry& registry, std::u16string_view app, std::u16string_view section,
                          std::u16string_view key, std::u16string_view defaultValue = {},
                          Status* status = nullptr);
Status SaveSetting(Registry& registry, std::u16string_view app, std::u16string_view section,
                   std::u16string_view key, std::u16string_view value);
// Removes one key's setting, or a whole section when key is empty, or the whole
// application's settings when section is empty too.
Status DeleteSetting(Registry& registry, std::u16string_view app, std::u16string_view section = {},
                     std::u16string_view key = {});

// The same on the thread's per-user store (Registry::UserSettingsPath()), opened for the
// call.
std::u16string GetSetting(std::u16string_view app, std::u16string_view section,
                          std::u16string_view key, std::u16string_view defaultValue = {},
                          Status* status = nullptr);
Status SaveSetting(std::u16string_view app, std::u16string_view section, std::u16string_view key,
                   std::u16string_view value);
Status DeleteSetting(std::u16string_view app, std::u16string_view section = {},
                     std::u16string_view key = {});

}  // namespace quillet::registry
