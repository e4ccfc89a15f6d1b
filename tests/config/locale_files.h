// Test helpers for localization: a temporary folder of documents and the locale settings
// of the environment, both put back as they were.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::testing {

// Creates a uniquely named temporary folder. mkdtemp replaces the XXXXXX in the pattern's own
// buffer. Copying is deleted so that two objects never remove the same folder.
class LocaleFolder {
 public:
  LocaleFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillet-locale-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  LocaleFolder(const LocaleFolder&) = delete;
  LocaleFolder& operator=(const LocaleFolder&) = delete;
  ~LocaleFolder() {
    std::error_code ec;
    // Passing an error_code means a failed removal is ignored instead of throwing from the
    // destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::u16string Url() const {
    const std::string s = path_.string();
    // Each byte becomes one UTF-16 unit, which gives the same path only when the path is ASCII.
    return std::u16string(s.begin(), s.end());
  }
  void Write(const std::string& name, std::string_view bytes) const {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next call reads it.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

// Sets LC_ALL, LC_MESSAGES and LANG for the test's lifetime (nullopt unsets).
class LocaleEnvironment {
 public:
  LocaleEnvironment(std::optional<std::string> all, std::optional<std::string> messages,
                    std::optional<std::string> lang) {
    Set("LC_ALL", std::move(all));
    Set("LC_MESSAGES", std::move(messages));
    Set("LANG", std::move(lang));
  }
  explicit LocaleEnvironment(std::string lang)
      : LocaleEnvironment(std::nullopt, std::nullopt, std::move(lang)) {}
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;
  ~LocaleEnvironment() {
    // Restores in reverse order of setting. If a name were set twice, its earliest saved value
    // would win.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      Apply(it->first, it->second);
  }

 private:
  void Set(const char* name, std::optional<std::string> value) {
    // The old value is copied into the optional before setenv, because a later change to the
    // environment may invalidate the pointer getenv returned.
    const char* old = ::getenv(name);
    saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
    Apply(name, value);
  }
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace quillet::testing
