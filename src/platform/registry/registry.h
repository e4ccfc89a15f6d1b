// A hierarchical key/value store that stands in for the platform registry. Keys form a
// tree under a few roots; key and value names compare without regard to case; values are
// texts or 32-bit numbers. The store lives in one SQLite database file that several
// processes may use at once; every change runs in a transaction, so a crash never leaves
// a change half-written. A database that cannot be opened or read is reported through
// Status and never brings the caller down.
//
// Key paths separate their parts with '\' or '/' (both are accepted); empty parts are
// ignored, so "Software\\A" and "/Software/A/" name the same key.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quillet::registry {

enum class Root { ClassesRoot = 0, CurrentUser = 1, LocalMachine = 2 };

enum class ErrorCode {
  None,
  NotFound,         // the key or value does not exist
  InvalidArgument,  // e.g. an empty key path where a key is needed
  Unavailable,      // the database could not be opened, is corrupt or is not a database
  Io,               // a read or write of the database failed
};

// The outcome of one operation; converts to true on success. message says what failed
// and where, for the caller's log.
struct Status {
  ErrorCode code = ErrorCode::None;
  std::string message;

  bool ok() const { return code == ErrorCode::None; }
  explicit operator bool() const { return ok(); }
};

// A value: text (a string value) or a 32-bit number (a double-word value).
using Value = std::variant<std::u16string, std::uint32_t>;

struct NamedValue {
  std::u16string name;  // "" is the key's default value
  Value value;
};

class Key;

// The calling thread's own store for per-user settings (toolbar arrangement, dialog
// defaults, colours), when it keeps them apart from the process's user: a web server's
// session keeps each person's there. Empty: the default store.
std::filesystem::path& ThreadUserStore();

class Registry {
 public:
  // Opens (creating when missing) the database at path. Never throws: check status().
  static Registry Open(const std::filesystem::path& path);
  // QUILLET_REGISTRY when set, else $XDG_CONFIG_HOME/quillet/registry.db, else
  // ~/.config/quillet/registry.db.
  static std::filesystem::path DefaultPath();
  static Registry OpenDefault() { return Open(DefaultPath()); }
  // Where the calling thread's per-user settings live: its own store when it has one
  // (ThreadUserStore), else DefaultPath().
  static std::filesystem::path UserSettingsPath();
  static Registry OpenUserSettings() { return Open(UserSettingsPath()); }

  Registry(Registry&&) noexcept;
  Registry& operator=(Registry&&) noexcept;
  ~Registry();

  // Whether the database opened and its tables are readable; the reason when not.
  const Status& status() const;
  const std::filesystem::path& path() const;

  // Runs changes as one transaction: all of them are kept when changes returns success,
  // none when it fails (or the process dies on the way).
  Status Batch(const std::function<Status()>& changes);

  // Creates the key and every missing parent; success when it already exists.
  Status CreateKey(Root root, std::u16string_view key);
  // The key when it exists (a root's "" always does); nullopt with *status telling why.
  std::optional<Key> OpenKey(Root root, std::u16string_view key, Status* status = nullptr);
  bool KeyExists(Root root, std::u16string_view key);
  // Removes the key with all its subkeys and values; NotFound when it does not exist.
  Status DeleteTree(Root root, std::u16string_view key);

  // Sets a value, creating the key (and its parents) when missing.
  Status SetValue(Root root, std::u16string_view key, std::u16string_view name, const Value& value);
  Status SetString(Root root, std::u16string_view key, std::u16string_view name,
                   std::u16string_view value) {
    return SetValue(root, key, name, Value(std::u16string(value)));
  }
  Status SetDword(Root root, std::u16string_view key, std::u16string_view name,
                  std::uint32_t value) {
    return SetValue(root, key, name, Value(value));
  }
  // The value, or nullopt with *status (when given) telling why (NotFound, Unavailable...).
  std::optional<Value> GetValue(Root root, std::u16string_view key, std::u16string_view name,
                                Status* status = nullptr);
  // A string value; nullopt also when the value holds a number.
  std::optional<std::u16string> GetString(Root root, std::u16string_view key,
                                          std::u16string_view name, Status* status = nullptr);
  Status DeleteValue(Root root, std::u16string_view key, std::u16string_view name);

  // Immediate subkey names (as first written), sorted case-insensitively.
  std::vector<std::u16string> SubKeys(Root root, std::u16string_view key, Status* status = nullptr);
  std::vector<NamedValue> Values(Root root, std::u16string_view key, Status* status = nullptr);

 private:
  struct Impl;
  explicit Registry(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// An existing key of an open registry; the calls act on its values and subkeys. The
// registry must outlive the key.
class Key {
 public:
  Key(Registry& registry, Root root, std::u16string path)
      : registry_(&registry), root_(root), path_(std::move(path)) {}

  Root root() const { return root_; }
  const std::u16string& path() const { return path_; }

  std::optional<Key> OpenSubKey(std::u16string_view name, Status* status = nullptr) const {
    return registry_->OpenKey(root_, Join(name), status);
  }
  Status CreateSubKey(std::u16string_view name) const {
    return registry_->CreateKey(root_, Join(name));
  }
  Status DeleteSubKeyTree(std::u16string_view name) const {
    return registry_->DeleteTree(root_, Join(name));
  }
  Status SetString(std::u16string_view name, std::u16string_view value) const {
    return registry_->SetString(root_, path_, name, value);
  }
  Status SetDword(std::u16string_view name, std::uint32_t value) const {
    return registry_->SetDword(root_, path_, name, value);
  }
  std::optional<Value> GetValue(std::u16string_view name, Status* status = nullptr) const {
    return registry_->GetValue(root_, path_, name, status);
  }
  std::optional<std::u16string> GetString(std::u16string_view name,
                                          Status* status = nullptr) const {
    return registry_->GetString(root_, path_, name, status);
  }
  Status DeleteValue(std::u16string_view name) const {
    return registry_->DeleteValue(root_, path_, name);
  }
  std::vector<std::u16string> SubKeys(Status* status = nullptr) const {
    return registry_->SubKeys(root_, path_, status);
  }
  std::vector<NamedValue> Values(Status* status = nullptr) const {
    return registry_->Values(root_, path_, status);
  }

 private:
  std::u16string Join(std::u16string_view name) const {
    return path_.empty() ? std::u16string(name) : path_ + u'\\' + std::u16string(name);
  }

  Registry* registry_;
  Root root_;
  std::u16string path_;
};

// Normalizes a key path: '/' becomes '\', empty parts are dropped.
std::u16string NormalizeKeyPath(std::u16string_view key);

}  // namespace quillet::registry
