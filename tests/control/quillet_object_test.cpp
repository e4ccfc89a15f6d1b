// The control as a container meets it: the module registered, the object created by its
// ProgID, and `_Quillet` called by name and dispatch id and read through its type
// information.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "../platform/registry/temp_dir.h"
#include "control/control_site.h"
#include "control/quillet_object.h"
#include "platform/com/activation.h"
#include "platform/com/type_info.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"

namespace quillet::control {
namespace {

using com::ComPtr;
using com::DispId;
using com::ExcepInfo;
using com::HRESULT;
using com::MemberKind;
using com::Variant;

// Site whose UserMode answer the tests switch by hand: userMode starts true, so the control begins
// at run time and only the design-mode test turns it off.
class FormSite : public ControlSite {
 public:
  std::u16string ContainerTypeName() const override { return u"Form"; }
  bool UserMode() const override { return userMode; }
  bool userMode = true;
};

class QuilletObjectTest : public ::testing::Test {
 protected:
  // Follows the path a container takes: QUILLET_REGISTRY points registration at a per-test
  // database, the ProgID resolves to the object, and the IDispatch is queried for IQuilletControl.
  // The site is set before InitNew so the new control already has its site when InitNew runs.
  void SetUp() override {
    // Drops work posted by an earlier test so none of it runs against this control.
    ui::ThreadLoop().DiscardPosted();
    setenv("QUILLET_REGISTRY", db_.c_str(), 1);
    ASSERT_EQ(com::RegisterServerModule(QUILLET_MODULE, false), com::S_OK);
    ComPtr<com::IDispatch> object;
    ASSERT_EQ(com::CreateObject(u"Quillet.Editor", object), com::S_OK);
    ASSERT_EQ(object.As(control_), com::S_OK);
    control_->SetSite(&site_);
    control_->InitNew();
  }
  // The null check covers a SetUp stopped by a failed ASSERT before control_ was set. The site is
  // cleared before this reference is released, and the last check fails the test if the scripted
  // user met a prompt it had no answer for.
  void TearDown() override {
    if (control_) control_->SetSite(nullptr);
    control_.Reset();
    ui::ThreadLoop().DiscardPosted();
    unsetenv("QUILLET_REGISTRY");
    EXPECT_TRUE(user_.Unexpected().empty());
  }

  struct Result {
    HRESULT hr;
    Variant value;
    ExcepInfo excep;
  };
  // Calls a member by name through InvokeByName and gathers the HRESULT, the result and the
  // exception information into one value; hr starts as S_OK only to fill the aggregate and is
  // always overwritten.
  Result Invoke(std::u16string_view name, std::uint16_t flags, std::vector<Variant> args = {}) {
    Result r{com::S_OK, Variant(), ExcepInfo()};
    r.hr = com::InvokeByName(*control_, name, flags, args, &r.value, &r.excep);
    return r;
  }

  // Members are built in declaration order and torn down in reverse: the clock exists before
  // ScopedClock installs it, the user before the host that routes prompts to it, and dir_ before
  // db_ is derived from it.
  ui::VirtualClock clock_;
  ui::ScopedClock scopedClock_{clock_};
  ui::ScriptedUser user_;
  ui::ScopedThreadHost host_{user_};
  quillet::testing::TempDir dir_;
  std::filesystem::path db_ = dir_ / "registry.db";
  FormSite site_;
  ComPtr<IQuilletControl> control_;
};

// In design mode reading TextHTML or SelectedText raises 394 and writing SelectedText 382:
// the caller gets an exception whose code carries the number in the control facility.
TEST_F(QuilletObjectTest, DesignModeErrorsReachTheCaller) {
  // Every call below runs in design mode until the site is switched back.
  site_.userMode = false;
  const std::uint16_t kRead = com::DISPATCH_PROPERTYGET;
  // Both flags together are still a read, so this form must fail the same way as a plain property
  // get.
  const std::uint16_t kScriptRead = com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET;
  struct Case {
    std::u16string_view name;
    std::uint16_t flags;
    std::vector<Variant> args;
    // The full HRESULT expected in the exception info. For example, 0x800A018A has 0x018A = 394 in
    // its low word, and 0x800A017E has 0x017E = 382.
    std::uint32_t code;
  } cases[] = {
      {u"TextHTML", kRead, {}, 0x800A018A},                                       // 394
      {u"textHTML", kScriptRead, {}, 0x800A018A},                                 // 394
      {u"SelectedText", kRead, {}, 0x800A018A},                                   // 394
      {u"SelectedText", kScriptRead, {}, 0x800A018A},                             // 394
      {u"SelectedText", com::DISPATCH_PROPERTYPUT, {Variant(u"x")}, 0x800A017E},  // 382
  };
  for (const auto& c : cases) {
    // Labels each failure with the member name and flags, so the failing case among the five can
    // be identified.
    SCOPED_TRACE(text::ToUtf8(c.name) + " flags " + std::to_string(c.flags));
    Result r = Invoke(c.name, c.flags, c.args);
    // The error comes back as DISP_E_EXCEPTION with the details in excep, not as the returned
    // HRESULT itself.
    EXPECT_EQ(r.hr, com::DISP_E_EXCEPTION);
    EXPECT_EQ(static_cast<std::uint32_t>(r.excep.scode), c.code);
    EXPECT_EQ(r.excep.source, u"Quillet");
    EXPECT_FALSE(r.excep.description.empty());
  }
  // Loading HTML raises nothing in design mode; the other properties work as ever.
  EXPECT_EQ(Invoke(u"TextHTML", com::DISPATCH_PROPERTYPUT, {Variant(u"<P>x</P>")}).hr, com::S_OK);
  // Unguarded properties still round-trip in design mode: the FontName put is read back unchanged.
  EXPECT_EQ(Invoke(u"FontName", com::DISPATCH_PROPERTYPUT, {Variant(u"Arial")}).hr, com::S_OK);
  EXPECT_TRUE(Invoke(u"FontName", kRead).value == Variant(u"Arial"));

  // At run time the same calls succeed.
  site_.userMode = true;
  // The same five calls, puts included, now return S_OK at run time.
  for (const auto& c : cases) {
    EXPECT_EQ(Invoke(c.name, c.flags, c.args).hr, com::S_OK) << text::ToUtf8(c.name);
  }
  // The run-time TextHTML read must be a BSTR, and the HTML it carries begins with
  // kVersionComment.
  const Variant html = Invoke(u"TextHTML", kRead).value;
  const com::Bstr* text = html.Get<com::Bstr>();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->starts_with(kVersionComment));
}

// A group property whose removal finds its button gone reaches the page's script as the
// toolbar's error (35601), after the flag was cleared.
TEST_F(QuilletObjectTest, AMissingButtonRaisesTheToolbarsError) {
  // Turning a group off removes its buttons: after this put, Find is no longer on Toolbar1.
  EXPECT_EQ(Invoke(u"ButtonsFind", com::DISPATCH_PROPERTYPUT, {Variant(false)}).hr, com::S_OK);
  ui::Toolbar& toolbar = control_->Control().Surface().Toolbar1;
  EXPECT_EQ(toolbar.IndexOf(u"Find"), ui::Toolbar::kNoButton);

  // Takes one FontStyle button away behind the control's back, so the group's removal later meets
  // a missing button.
  toolbar.Remove(u"Underline");
  const Result r = Invoke(u"ButtonsFontStyle", com::DISPATCH_PROPERTYPUT, {Variant(false)});
  EXPECT_EQ(r.hr, com::DISP_E_EXCEPTION);
  // 0x8B11 is 35601, in the same facility as the design-mode errors.
  EXPECT_EQ(static_cast<std::uint32_t>(r.excep.scode), 0x800A8B11u);  // 35601
  // The flag is off even though the removal failed.
  EXPECT_FALSE(control_->Control().Buttons(ButtonGroup::FontStyle));
  // Nothing more to do.
  EXPECT_EQ(Invoke(u"ButtonsFontStyle", com::DISPATCH_PROPERTYPUT, {Variant(false)}).hr, com::S_OK);
}

// Every property in slot order: its dispatch id by name, and the same id, type and help
// text in the type information, a get and a put each.
TEST_F(QuilletObjectTest, DispatchIdsAndTypeInformationInSlotOrder) {
  // Type names as the type information spells them; FontSize alone is a short.
  constexpr std::u16string_view kText = u"BSTR";
  constexpr std::u16string_view kBool = u"VARIANT_BOOL";
  struct Property {
    std::u16string_view name;
    std::u16string_view type;
    std::u16string_view help;
  };
  // Table order is slot order. Entry i has dispatch id i + 1 and function descriptions 2i (get)
  // and 2i + 1 (put), so 30 entries make the 60 functions asserted below. Help text is compared
  // exactly, empty strings and trailing spaces included.
  const Property properties[] = {
      {u"TextHTML", kText, u""},
      {u"SelectedText", kText, u""},
      {u"AllowCustomize", kBool,
       u"Returns/sets a value which determines if users can customize the Toolbar."},
      {u"ForeColor", kText, u"The foreground color, that is the color of the text."},
      {u"BackColor", kText, u"The background color of the editor window."},
      {u"FontSize", u"short", u"The font size in HTML units (ie, 1-7)."},
      {u"FontName", kText, u"The font name (aka, font face)."},
      {u"Locale", kText, u"Specifies XML or XML file of localized (translated) strings."},
      {u"Options", kText, u"Specifies XML of XML file of options."},
      {u"ButtonsEdit", kBool, u"Enables/disables the Cut, Copy, Paste and Undo buttons."},
      {u"ButtonsSpelling", kBool, u"Enables/disables the Check Spelling button."},
      {u"ButtonsFontSize", kBool, u"Enables/disables the Font Size button."},
      {u"ButtonsFontStyle", kBool,
       u"Enables/disables the font sytle buttons, Bold, Italic, Underline."},
      {u"ButtonsFontColor", kBool, u"Enables/disables the Font Color button."},
      {u"ButtonsBullets", kBool, u"Enables/disables the Bullets button."},
      {u"ButtonsIndent", kBool, u"Enables/disables the Indent and Outdent buttons."},
      {u"ButtonsAlign", kBool, u"Enables/disables the aligments buttons."},
      {u"ButtonsHyperlink", kBool, u"Enables/disables the Hyperlink button."},
      {u"ButtonsPicture", kBool, u"Enables/disables the Picture (aka, Insert Image) button."},
      {u"ButtonsAbout", kBool, u"Enables/disables the About button."},
      {u"ButtonsTable", kBool, u"Enables/disables the Table button."},
      {u"ButtonsFind", kBool, u"Enables/disables the Find button."},
      {u"WDDX", kText, u""},
      {u"FTPServer", kText, u"URL of where image files are located on the FTP server."},
      {u"FTPUsername", kText, u"Username of FTP account."},
      {u"FTPPassword", kText, u"Encrypted password to access FTP account."},
      {u"ImagesPath", kText, u"Path from host to images directory on server. "},
      {u"PostingAcceptor", kText,
       u"URL of server script file to receive binary file posted via http."},
      {u"Username", kText, u""},
      {u"Password", kText, u""},
  };

  ComPtr<com::ITypeInfo> info;
  ASSERT_EQ(control_->GetTypeInfo(0, info.Put()), com::S_OK);
  com::TypeAttr attr;
  ASSERT_EQ(info->GetTypeAttr(&attr), com::S_OK);
  EXPECT_EQ(attr.name, u"_Quillet");
  EXPECT_EQ(attr.guid, IQuilletControl::kIid);
  ASSERT_EQ(attr.funcCount, 2 * std::size(properties));

  for (std::size_t i = 0; i < std::size(properties); ++i) {
    const Property& p = properties[i];
    SCOPED_TRACE(text::ToUtf8(p.name));
    // Ids start at 1: TextHTML is 1, ForeColor 4, FontSize 6, ButtonsTable 21.
    const DispId expectedId = static_cast<DispId>(i + 1);
    // Names are found without regard to case.
    std::u16string lower(p.name);
    for (char16_t& ch : lower)
      ch = text::FoldChar(ch);
    // id starts as DISPID_UNKNOWN, so a lookup that writes nothing cannot pass by accident.
    const std::u16string_view names[] = {lower};
    DispId id = com::DISPID_UNKNOWN;
    ASSERT_EQ(control_->GetIDsOfNames(names, std::span<DispId>(&id, 1)), com::S_OK);
    EXPECT_EQ(id, expectedId);

    com::FuncDesc get, put;
    // Index 2i must hold the get and 2i + 1 the put; no other functions are interleaved.
    ASSERT_EQ(info->GetFuncDesc(static_cast<std::uint32_t>(2 * i), &get), com::S_OK);
    ASSERT_EQ(info->GetFuncDesc(static_cast<std::uint32_t>(2 * i + 1), &put), com::S_OK);
    EXPECT_EQ(get.name, p.name);
    EXPECT_EQ(get.id, expectedId);
    EXPECT_EQ(get.kind, MemberKind::PropertyGet);
    // A get takes no parameters and returns the property type. A put takes one parameter of that
    // type and returns nothing.
    EXPECT_TRUE(get.params.empty());
    EXPECT_EQ(get.resultType, p.type);
    EXPECT_EQ(get.help, p.help);
    EXPECT_EQ(put.name, p.name);
    EXPECT_EQ(put.id, expectedId);
    EXPECT_EQ(put.kind, MemberKind::PropertyPut);
    ASSERT_EQ(put.params.size(), 1u);
    EXPECT_EQ(put.params[0].type, p.type);
    EXPECT_TRUE(put.resultType.empty());
    EXPECT_EQ(put.help, p.help);
  }

  // Calls by dispatch id, as a container that looked the ids up once makes them.
  struct Call {
    DispId id;
    Variant value;
  } calls[] = {{4, Variant(u"#FF0000")}, {6, Variant(std::int16_t{3})}, {21, Variant(false)}};
  for (const auto& c : calls) {
    const Variant args[] = {c.value};
    // The result and exception pointers are null: a put returns no value, and the check needs only
    // the HRESULT.
    EXPECT_EQ(control_->Invoke(c.id, com::DISPATCH_PROPERTYPUT, args, nullptr, nullptr, nullptr),
              com::S_OK);
    Variant read;
    EXPECT_EQ(control_->Invoke(c.id, com::DISPATCH_PROPERTYGET, {}, &read, nullptr, nullptr),
              com::S_OK);
    EXPECT_TRUE(read == c.value) << "id " << c.id;
  }
}

}  // namespace
}  // namespace quillet::control
