// The group properties through `_Quillet`, as a page's script sets them: a removal that
// finds its button gone reaches the script as the toolbar's error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../platform/registry/temp_dir.h"
#include "control/control_site.h"
#include "control/quillet_object.h"
#include "platform/com/activation.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"

namespace quillet::control {
namespace {

// Site that gives only a container name; the mode answer is left to ControlSite.
class FormSite : public ControlSite {
 public:
  std::u16string ContainerTypeName() const override { return u"Form"; }
};

class ToolbarObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ThreadLoop().DiscardPosted();
    setenv("QUILLET_REGISTRY", db_.c_str(), 1);
    ASSERT_EQ(com::RegisterServerModule(QUILLET_MODULE, false), com::S_OK);
    com::ComPtr<com::IDispatch> object;
    ASSERT_EQ(com::CreateObject(u"Quillet.Editor", object), com::S_OK);
    ASSERT_EQ(object.As(control_), com::S_OK);
    control_->SetSite(&site_);
    control_->InitNew();
  }
  // Clears the site before releasing the control; the null check covers a SetUp stopped early by a
  // failed ASSERT.
  void TearDown() override {
    if (control_) control_->SetSite(nullptr);
    control_.Reset();
    ui::ThreadLoop().DiscardPosted();
    unsetenv("QUILLET_REGISTRY");
    EXPECT_TRUE(user_.Unexpected().empty());
  }
  // Puts one Boolean by name with no result wanted, filling excep when the call raises.
  com::HRESULT Put(std::u16string_view name, bool value, com::ExcepInfo* excep) {
    std::vector<com::Variant> args = {com::Variant(value)};
    return com::InvokeByName(*control_, name, com::DISPATCH_PROPERTYPUT, args, nullptr, excep);
  }

  ui::VirtualClock clock_;
  ui::ScopedClock scopedClock_{clock_};
  ui::ScriptedUser user_;
  ui::ScopedThreadHost host_{user_};
  quillet::testing::TempDir dir_;
  std::filesystem::path db_ = dir_ / "registry.db";
  FormSite site_;
  com::ComPtr<IQuilletControl> control_;
};

TEST_F(ToolbarObjectTest, AMissingButtonRaisesTheToolbarsError) {
  com::ExcepInfo excep;
  EXPECT_EQ(Put(u"ButtonsFind", false, &excep), com::S_OK);
  ui::Toolbar& toolbar = control_->Control().Surface().Toolbar1;
  EXPECT_EQ(toolbar.IndexOf(u"Find"), ui::Toolbar::kNoButton);

  // Removing Underline by hand leaves the FontStyle group incomplete, so the next put fails with
  // 0x800A8B11, whose low word 0x8B11 is 35601.
  toolbar.Remove(u"Underline");
  EXPECT_EQ(Put(u"ButtonsFontStyle", false, &excep), com::DISP_E_EXCEPTION);
  EXPECT_EQ(static_cast<std::uint32_t>(excep.scode), 0x800A8B11u);  // 35601
  // The flag is off despite the failure, which is why the repeated put returns S_OK.
  EXPECT_FALSE(control_->Control().Buttons(ButtonGroup::FontStyle));
  EXPECT_EQ(Put(u"ButtonsFontStyle", false, &excep), com::S_OK);  // nothing more to do
}

}  // namespace
}  // namespace quillet::control
