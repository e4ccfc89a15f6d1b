#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/text/text.h"
#include "temp_dir.h"

namespace quillet::registry {
namespace {

using quillet::testing::TempDir;

class RegistryTest : public ::testing::Test {
 protected:
  TempDir dir_;
  std::filesystem::path db_ = dir_ / "sub" / "registry.db";
};

TEST_F(RegistryTest, ValuesAndKeysPersistAcrossReopen) {
  {
    // This registry lives only inside the braces, so the reopen below reads what reached the file.
    Registry reg = Registry::Open(db_);
    ASSERT_TRUE(reg.status()) << reg.status().message;
    ASSERT_TRUE(reg.SetString(Root::CurrentUser, u"Software/Quillet/Defaults", u"Font", u"Arial"));
    ASSERT_TRUE(
        reg.SetDword(Root::CurrentUser, u"Software\\Quillet\\Defaults", u"Size", 0xFFFFFFFEu));
    // An empty value name addresses the key's unnamed default value.
    ASSERT_TRUE(reg.SetString(Root::ClassesRoot, u"Software\\Quillet", u"", u"other root"));
  }
  Registry reg = Registry::Open(db_);
  ASSERT_TRUE(reg.status());
  EXPECT_EQ(reg.GetString(Root::CurrentUser, u"software\\QUILLET\\defaults", u"FONT"), u"Arial");
  // Leading, trailing and doubled slashes are ignored, so this names the same key as
  // Software\Quillet\Defaults.
  auto size = reg.GetValue(Root::CurrentUser, u"/Software//Quillet/Defaults/", u"size");
  ASSERT_TRUE(size);
  EXPECT_EQ(std::get<std::uint32_t>(*size), 0xFFFFFFFEu);
  // Roots are separate trees.
  EXPECT_EQ(reg.GetString(Root::ClassesRoot, u"Software\\Quillet", u""), u"other root");
  Status st;
  EXPECT_FALSE(reg.GetString(Root::ClassesRoot, u"Software\\Quillet\\Defaults", u"Font", &st));
  EXPECT_EQ(st.code, ErrorCode::NotFound);
}

TEST_F(RegistryTest, OverwriteKeepsOneValueAndFirstSpelling) {
  Registry reg = Registry::Open(db_);
  ASSERT_TRUE(reg.SetString(Root::CurrentUser, u"K", u"Name", u"one"));
  // Writing the same key and name in other case replaces the value and its type but keeps the
  // first spelling, Name.
  ASSERT_TRUE(reg.SetDword(Root::CurrentUser, u"k", u"NAME", 7));
  auto values = reg.Values(Root::CurrentUser, u"K");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].name, u"Name");
  EXPECT_EQ(std::get<std::uint32_t>(values[0].value), 7u);
  // A number is not a string.
  EXPECT_FALSE(reg.GetString(Root::CurrentUser, u"K", u"Name"));
}

TEST_F(RegistryTest, EnumeratesImmediateSubkeysAndDeletesTrees) {
  Registry reg = Registry::Open(db_);
  ASSERT_TRUE(reg.CreateKey(Root::ClassesRoot, u"CLSID\\{A}\\InprocServer32"));
  ASSERT_TRUE(reg.CreateKey(Root::ClassesRoot, u"CLSID\\{B}"));
  ASSERT_TRUE(reg.SetString(Root::ClassesRoot, u"CLSID\\{A}\\InprocServer32", u"", u"/x.so"));
  ASSERT_TRUE(reg.SetString(Root::ClassesRoot, u"CLSID\\{A}", u"", u"A"));
  // CLSIDX begins with CLSID, so listing and deleting under CLSID must compare whole names, not
  // prefixes.
  ASSERT_TRUE(reg.CreateKey(Root::ClassesRoot, u"CLSIDX"));  // a sibling sharing the prefix

  // Only immediate children are listed, so InprocServer32 does not appear, and names come back as
  // first written, whatever case the lookup used.
  EXPECT_EQ(reg.SubKeys(Root::ClassesRoot, u"clsid"),
            (std::vector<std::u16string>{u"{A}", u"{B}"}));
  EXPECT_EQ(reg.SubKeys(Root::ClassesRoot, u""),
            (std::vector<std::u16string>{u"CLSID", u"CLSIDX"}));
  EXPECT_TRUE(reg.KeyExists(Root::ClassesRoot, u"CLSID\\{a}\\inprocserver32"));

  // Deleting a tree removes the key, every key below it and their values, while siblings stay.
  ASSERT_TRUE(reg.DeleteTree(Root::ClassesRoot, u"CLSID\\{A}"));
  EXPECT_FALSE(reg.KeyExists(Root::ClassesRoot, u"CLSID\\{A}"));
  EXPECT_FALSE(reg.KeyExists(Root::ClassesRoot, u"CLSID\\{A}\\InprocServer32"));
  EXPECT_FALSE(reg.GetValue(Root::ClassesRoot, u"CLSID\\{A}\\InprocServer32", u""));
  EXPECT_TRUE(reg.KeyExists(Root::ClassesRoot, u"CLSID\\{B}"));
  EXPECT_TRUE(reg.KeyExists(Root::ClassesRoot, u"CLSIDX"));
  EXPECT_EQ(reg.DeleteTree(Root::ClassesRoot, u"CLSID\\{A}").code, ErrorCode::NotFound);
  // An empty path names the root itself, which cannot be deleted.
  EXPECT_EQ(reg.DeleteTree(Root::ClassesRoot, u"").code, ErrorCode::InvalidArgument);

  Status st;
  reg.SubKeys(Root::ClassesRoot, u"Missing", &st);
  EXPECT_EQ(st.code, ErrorCode::NotFound);
}

TEST_F(RegistryTest, OpenKeyWorksRelativeToIt) {
  Registry reg = Registry::Open(db_);
  Status st;
  EXPECT_FALSE(reg.OpenKey(Root::CurrentUser, u"Software\\Quillet", &st));
  EXPECT_EQ(st.code, ErrorCode::NotFound);
  ASSERT_TRUE(reg.CreateKey(Root::CurrentUser, u"Software/Quillet"));
  auto key = reg.OpenKey(Root::CurrentUser, u"software\\quillet");
  ASSERT_TRUE(key);
  // Sub-key names are relative to key and match regardless of case, as TOOLBAR below shows.
  ASSERT_TRUE(key->CreateSubKey(u"Toolbar"));
  auto toolbar = key->OpenSubKey(u"TOOLBAR");
  ASSERT_TRUE(toolbar);
  ASSERT_TRUE(toolbar->SetDword(u"Count", 3));
  EXPECT_EQ(reg.GetValue(Root::CurrentUser, u"Software\\Quillet\\Toolbar", u"count"),
            std::optional<Value>(3u));
  EXPECT_EQ(key->SubKeys(), std::vector<std::u16string>{u"Toolbar"});
  ASSERT_TRUE(key->DeleteSubKeyTree(u"toolbar"));
  EXPECT_TRUE(key->SubKeys().empty());
  EXPECT_TRUE(reg.OpenKey(Root::ClassesRoot, u""));  // a root always opens
}

TEST_F(RegistryTest, BatchKeepsAllOrNothing) {
  Registry reg = Registry::Open(db_);
  // A failing status returned from the callable undoes every write it made, and Batch returns that
  // same status.
  Status failed = reg.Batch([&]() -> Status {
    if (Status s = reg.SetString(Root::ClassesRoot, u"A", u"", u"1"); !s) return s;
    return {ErrorCode::Io, "stop"};
  });
  EXPECT_EQ(failed.code, ErrorCode::Io);
  EXPECT_FALSE(reg.KeyExists(Root::ClassesRoot, u"A"));

  ASSERT_TRUE(reg.Batch([&]() -> Status {
    if (Status s = reg.SetString(Root::ClassesRoot, u"A", u"", u"1"); !s) return s;
    // A failing step inside is undone alone when the batch goes on.
    EXPECT_EQ(reg.DeleteTree(Root::ClassesRoot, u"Missing").code, ErrorCode::NotFound);
    return reg.SetString(Root::ClassesRoot, u"B", u"", u"2");
  }));
  EXPECT_EQ(reg.GetString(Root::ClassesRoot, u"A", u""), u"1");
  EXPECT_EQ(reg.GetString(Root::ClassesRoot, u"B", u""), u"2");
}

TEST_F(RegistryTest, DeleteValue) {
  Registry reg = Registry::Open(db_);
  ASSERT_TRUE(reg.SetString(Root::CurrentUser, u"K", u"A", u"1"));
  // Key and value names match regardless of case; removing the value leaves its key in place.
  EXPECT_TRUE(reg.DeleteValue(Root::CurrentUser, u"k", u"a"));
  EXPECT_EQ(reg.DeleteValue(Root::CurrentUser, u"K", u"A").code, ErrorCode::NotFound);
  EXPECT_TRUE(reg.KeyExists(Root::CurrentUser, u"K"));
}

// Two processes write at the same time; every write of both must arrive.
TEST_F(RegistryTest, TwoProcessesWriteAtOnce) {
  // Child 0 writes w0_0 to w0_149 and child 1 writes w1_0 to w1_149, 300 distinct names in all,
  // while both keep overwriting the shared last value.
  constexpr int kWrites = 150;
  { ASSERT_TRUE(Registry::Open(db_).status()); }
  // Both children wait at a gate (the pipe's end of file) so that their writes overlap.
  int gate[2];
  // Both children inherit both ends. A read returns end of file only once every write end is
  // closed: each child closes its own copy, and the parent closes its copy after both forks.
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      close(gate[1]);
      char byte;
      while (read(gate[0], &byte, 1) > 0) {
      }
      Registry reg = Registry::Open(db_);
      int failures = reg.status() ? 0 : 1;
      for (int i = 0; i < kWrites; ++i) {
        std::string utf8 = "w";
        utf8 += std::to_string(c);
        utf8 += '_';
        utf8 += std::to_string(i);
        const std::u16string name = text::FromUtf8(utf8);
        if (!reg.SetDword(Root::CurrentUser, u"Shared\\Key", name, static_cast<std::uint32_t>(i)))
          ++failures;
        if (!reg.SetDword(Root::CurrentUser, u"Shared", u"last", static_cast<std::uint32_t>(c)))
          ++failures;
      }
      // _exit skips the at-exit handlers and static destructors copied from the test process; exit
      // code 0 means every open and write succeeded.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  close(gate[0]);
  close(gate[1]);  // opens the gate
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Registry reg = Registry::Open(db_);
  // All 300 names must be present; a write lost to the other process would leave fewer.
  EXPECT_EQ(reg.Values(Root::CurrentUser, u"Shared\\Key").size(), 2u * kWrites);
  EXPECT_TRUE(reg.GetValue(Root::CurrentUser, u"Shared", u"last"));
}

struct BadFile {
  const char* label;
  std::string content;
};

// Runs once per BadFile, whose content is placed at the fixture's database path before opening.
class UnusableRegistryTest : public RegistryTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnusableRegistryTest, ReportsErrorAndLeavesFileAlone) {
  std::filesystem::create_directories(db_.parent_path());
  { std::ofstream(db_, std::ios::binary) << GetParam().content; }
  Registry reg = Registry::Open(db_);
  EXPECT_FALSE(reg.status());
  EXPECT_EQ(reg.status().code, ErrorCode::Unavailable);
  EXPECT_NE(reg.status().message.find(db_.string()), std::string::npos) << reg.status().message;

  Status st;
  EXPECT_FALSE(reg.GetValue(Root::CurrentUser, u"K", u"V", &st));
  EXPECT_EQ(st.code, ErrorCode::Unavailable);
  EXPECT_FALSE(reg.SetString(Root::CurrentUser, u"K", u"V", u"x"));
  EXPECT_FALSE(reg.KeyExists(Root::CurrentUser, u"K"));
  EXPECT_TRUE(reg.SubKeys(Root::CurrentUser, u"", &st).empty());
  EXPECT_FALSE(st);

  std::ifstream in(db_, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The file's bytes must be exactly as written: an unusable file is neither repaired nor
  // replaced.
  EXPECT_EQ(std::move(bytes).str(), GetParam().content);
}

// Each label becomes its instance's test name.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableRegistryTest,
    ::testing::Values(BadFile{"Garbage", std::string(4096, '\x5a')},
                      // A database header followed by junk pages.
                      BadFile{"DamagedDatabase",
                              std::string("SQLite format 3\0", 16) + std::string(2000, '\x01')}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.label); });

TEST_F(RegistryTest, UnopenablePathIsReported) {
  std::filesystem::create_directories(db_);  // a directory where the file should be
  Registry reg = Registry::Open(db_);
  EXPECT_EQ(reg.status().code, ErrorCode::Unavailable);
}

TEST(RegistryPath, DefaultPathFollowsEnvironment) {
  // QUILLET_REGISTRY is taken as the path as it stands.
  setenv("QUILLET_REGISTRY", "/tmp/x/reg.db", 1);
  EXPECT_EQ(Registry::DefaultPath(), "/tmp/x/reg.db");
  unsetenv("QUILLET_REGISTRY");
  // Without it, the file goes under XDG_CONFIG_HOME as quillet/registry.db; failing that, under
  // HOME as .config/quillet/registry.db.
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(Registry::DefaultPath(), "/tmp/cfg/quillet/registry.db");
  unsetenv("XDG_CONFIG_HOME");
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/tmp/home", 1);
  EXPECT_EQ(Registry::DefaultPath(), "/tmp/home/.config/quillet/registry.db");
  // HOME is put back for later tests in this process.
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace quillet::registry
