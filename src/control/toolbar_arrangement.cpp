/*
 * Writes the toolbar's arrangement text to the per-user settings store and reads it back, checking
 * that the store's file exists before it is opened for a restore.
 */
#include "control/toolbar_arrangement.h"

#include <filesystem>

#include "platform/registry/registry.h"

namespace quillet::control {

bool SaveToolbarArrangement(const ui::Toolbar& toolbar) {
  registry::Registry store = registry::Registry::OpenUserSettings();
  return store
      .SetString(registry::Root::CurrentUser, kToolbarArrangementKey, u"",
                 toolbar.SaveArrangement())
      .ok();
}

bool RestoreToolbarArrangement(ui::Toolbar& toolbar) {
  // Without a store nothing was ever saved; opening one would create it.
  std::error_code error;
  const std::filesystem::path path = registry::Registry::UserSettingsPath();
  if (!std::filesystem::exists(path, error)) return false;
  registry::Registry store = registry::Registry::Open(path);
  const auto saved = store.GetString(registry::Root::CurrentUser, kToolbarArrangementKey, u"");
  // A missing value gives false and leaves the toolbar as it is; otherwise the toolbar's own
  // restore decides the result.
  return saved && toolbar.RestoreArrangement(*saved);
}

}  // namespace quillet::control
