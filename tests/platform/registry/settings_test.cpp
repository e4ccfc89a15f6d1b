/*
 * Tests the app, section and key settings functions against a throwaway registry file. The fixture
 * points QUILLET_REGISTRY at a database in a fresh temporary directory before each test and clears
 * the variable afterwards, so each test starts with no store. One test saves, reads back in other
 * letter case and deletes at each level; the other expects a junk file to give defaults with an
 * error.
 */
#include "platform/registry/settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace quillet::registry {
namespace {

using quillet::testing::TempDir;

class SettingsTest : public ::testing::Test {
 protected:
  // Overwrite is 1, so a value already set in the environment is replaced.
  void SetUp() override { setenv("QUILLET_REGISTRY", db_.c_str(), 1); }
  void TearDown() override { unsetenv("QUILLET_REGISTRY"); }
  TempDir dir_;
  // Declared after dir_, so it is initialised from a directory that already exists.
  std::filesystem::path db_ = dir_ / "registry.db";
};

TEST_F(SettingsTest, SaveGetDeleteOnTheDefaultStore) {
  EXPECT_EQ(GetSetting(u"Quillet", u"Defaults", u"FontName", u"Arial"), u"Arial");
  ASSERT_TRUE(SaveSetting(u"Quillet", u"Defaults", u"FontName", u"Verdana"));
  ASSERT_TRUE(SaveSetting(u"Quillet", u"Defaults", u"FontSize", u"3"));
  ASSERT_TRUE(SaveSetting(u"Quillet", u"FTPSetup", u"Server", u"ftp.example.com"));
  EXPECT_EQ(GetSetting(u"quillet", u"defaults", u"fontname", u"Arial"), u"Verdana");

  // Kept where the platform keeps per-user program settings.
  Registry reg = Registry::Open(db_);
  EXPECT_EQ(reg.GetString(Root::CurrentUser,
                          u"Software\\VB and VBA Program Settings\\Quillet\\FTPSetup", u"Server"),
            u"ftp.example.com");

  ASSERT_TRUE(DeleteSetting(u"Quillet", u"Defaults", u"FontName"));
  EXPECT_EQ(GetSetting(u"Quillet", u"Defaults", u"FontName", u"Arial"), u"Arial");
  EXPECT_EQ(GetSetting(u"Quillet", u"Defaults", u"FontSize"), u"3");
  ASSERT_TRUE(DeleteSetting(u"Quillet", u"Defaults"));
  EXPECT_EQ(GetSetting(u"Quillet", u"Defaults", u"FontSize"), u"");
  EXPECT_EQ(GetSetting(u"Quillet", u"FTPSetup", u"Server"), u"ftp.example.com");
  ASSERT_TRUE(DeleteSetting(u"Quillet"));
  EXPECT_EQ(GetSetting(u"Quillet", u"FTPSetup", u"Server", u"none"), u"none");
  // A save with an empty section name is refused as an invalid argument.
  EXPECT_EQ(SaveSetting(u"Quillet", u"", u"k", u"v").code, ErrorCode::InvalidArgument);
}

// 3000 bytes of 'x' are not a readable database, so the store cannot be opened for reading or
// writing.
TEST_F(SettingsTest, CorruptStoreGivesDefaultAndError) {
  { std::ofstream(db_, std::ios::binary) << std::string(3000, 'x'); }
  Status st;
  EXPECT_EQ(GetSetting(u"Quillet", u"Defaults", u"FontName", u"Arial", &st), u"Arial");
  EXPECT_EQ(st.code, ErrorCode::Unavailable);
  EXPECT_FALSE(st.message.empty());
  EXPECT_FALSE(SaveSetting(u"Quillet", u"Defaults", u"FontName", u"Verdana"));
}

}  // namespace
}  // namespace quillet::registry
