/*
 * Tests how a ProgId or GUID string becomes an object through a registry database kept in a
 * temporary directory, and which HRESULT each failure yields. The fixture points QUILLET_REGISTRY
 * at a file in that directory before each test and unsets it afterwards. Registry::OpenDefault and
 * CreateObject both work on that file. The cases cover unknown names, a registered class whose
 * module file is missing, a version-independent ProgId resolved through CurVer, and a database
 * path that cannot be read.
 */
#include "platform/com/activation.h"

#include <gtest/gtest.h>

#include "../registry/temp_dir.h"
#include "platform/com/server.h"

namespace quillet::com {
namespace {

class ActivationTest : public ::testing::Test {
 protected:
  // The third argument of setenv is 1, so a value left over from another test is overwritten.
  void SetUp() override { setenv("QUILLET_REGISTRY", db_.c_str(), 1); }
  void TearDown() override { unsetenv("QUILLET_REGISTRY"); }
  quillet::testing::TempDir dir_;
  // This member is declared after dir_, so dir_ is already constructed when db_ is built from it.
  std::filesystem::path db_ = dir_ / "registry.db";
  const Guid clsid_ = MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
};

// An unknown ProgId gives CLASS_E_CLASSNOTAVAILABLE from CreateObject but CO_E_CLASSSTRING from
// ClassIdFromProgId. A well-formed GUID that is not registered gives CLASS_E_CLASSNOTAVAILABLE,
// while malformed braced text gives CO_E_CLASSSTRING. obj stays empty in every case.
TEST_F(ActivationTest, UnknownNamesAndClasses) {
  ComPtr<IDispatch> obj;
  EXPECT_EQ(CreateObject(u"No.Such.Class", obj), CLASS_E_CLASSNOTAVAILABLE);
  Guid clsid;
  EXPECT_EQ(ClassIdFromProgId(u"No.Such.Class", clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CreateObject(u"{0F0E0D0C-0B0A-0908-0706-050403020100}", obj),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(CreateObject(u"{not a guid}", obj), CO_E_CLASSSTRING);
  EXPECT_FALSE(obj);
}

TEST_F(ActivationTest, RegisteredClassWithMissingModule) {
  registry::Registry reg = registry::Registry::OpenDefault();
  // The module path names a file that is never created. Registration and name lookup therefore
  // succeed, but activation reports CO_E_DLLNOTFOUND.
  ClassRegistration cls{clsid_,       u"Test Class", u"Test.Thing.1",    u"Test.Thing",
                        u"Apartment", std::nullopt,  dir_ / "missing.so"};
  ASSERT_EQ(RegisterClass(reg, cls), S_OK);

  Guid found;
  // The lowercase "test.thing" finds the class registered under "Test.Thing", so ProgId lookup
  // ignores case.
  ASSERT_EQ(ClassIdFromProgId(u"test.thing", found), S_OK);
  EXPECT_EQ(found, clsid_);
  ComPtr<IDispatch> obj;
  EXPECT_EQ(CreateObject(u"Test.Thing.1", obj), CO_E_DLLNOTFOUND);

  ASSERT_EQ(UnregisterClass(reg, cls), S_OK);
  EXPECT_EQ(CreateObject(u"Test.Thing.1", obj), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(UnregisterClass(reg, cls), S_OK);  // twice is fine
}

// A.B has no CLSID of its own. Its CurVer default value names A.B.2, and that key's CLSID default
// value (the empty value name) holds the formatted GUID.
TEST_F(ActivationTest, VersionIndependentProgIdFollowsCurVer) {
  registry::Registry reg = registry::Registry::OpenDefault();
  using registry::Root;
  ASSERT_TRUE(reg.SetString(Root::ClassesRoot, u"A.B\\CurVer", u"", u"A.B.2"));
  ASSERT_TRUE(reg.SetString(Root::ClassesRoot, u"A.B.2\\CLSID", u"", FormatGuid(clsid_)));
  Guid found;
  ASSERT_EQ(ClassIdFromProgId(u"A.B", found), S_OK);
  EXPECT_EQ(found, clsid_);
}

TEST_F(ActivationTest, UnreadableRegistry) {
  // A directory made at the database path cannot be read as the database. CreateObject then
  // reports REGDB_E_READREGDB rather than any name-lookup error.
  std::filesystem::create_directories(db_);
  ComPtr<IDispatch> obj;
  EXPECT_EQ(CreateObject(u"Test.Thing", obj), REGDB_E_READREGDB);
}

// The address of a static in the test program should map back to the program's own file, which is
// expected to be named com_test.
TEST(ModulePath, NamesTheRunningProgram) {
  static int marker = 0;
  auto path = ModulePathOf(&marker);
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "com_test");
}

}  // namespace
}  // namespace quillet::com
