// Type information that DispatchObject gives from its member table.
#include "platform/com/type_info.h"

#include <gtest/gtest.h>

#include "platform/com/dispatch_table.h"
#include "platform/text/text.h"
#include "sample_object.h"

namespace quillet::com {
namespace {

// A lamp whose shade is an enumeration: a method, a property pair and the enumeration.
class Lamp : public DispatchObject<Lamp> {
 public:
  // Having a kTypeName is what makes GetTypeInfoCount report 1 for Lamp. kTypeHelp becomes the
  // help text of the interface.
  static constexpr std::u16string_view kTypeName = u"ILamp";
  static constexpr std::u16string_view kTypeHelp = u"A lamp";

  explicit Lamp(ModuleState& module) : DispatchObject(&module) {}

  static std::span<const DispatchMember<Lamp>> Members() {
    // Each parameter lists its name first and then its type. The test prints them back as "type
    // name".
    static constexpr DispatchParam kSwitchParams[] = {{u"shade", u"LampShade"},
                                                      {u"seconds", u"long"}};
    static constexpr DispatchParam kValue[] = {{u"value", u"LampShade"}};
    // The handlers do nothing and return S_OK, because only the descriptive fields matter here.
    // The put gives no result type, which is then reported as empty.
    static constexpr DispatchMember<Lamp> kMembers[] = {
        {u"Switch", 1, MemberKind::Method, 2, [](Lamp&, DispatchCall&) { return S_OK; },
         u"Turns the lamp to a shade.", kSwitchParams, u"VARIANT_BOOL"},
        {u"Shade", 2, MemberKind::PropertyGet, 0, [](Lamp&, DispatchCall&) { return S_OK; },
         u"The shade.", kNoParams, u"LampShade"},
        {u"Shade", 2, MemberKind::PropertyPut, 1, [](Lamp&, DispatchCall&) { return S_OK; },
         u"The shade.", kValue},
    };
    return kMembers;
  }
  static std::span<const DispatchEnum> Enums() {
    static constexpr DispatchEnumValue kShades[] = {
        {u"shadeOff", 0}, {u"shadeWarm", 1}, {u"shadeCold", -2}};
    static constexpr DispatchEnum kEnums[] = {{u"LampShade", kShades, u"What the lamp shows."}};
    return kEnums;
  }
};

class TypeInfoTest : public ::testing::Test {
 protected:
  // Index 0 is the only type information an object offers. EXPECT_EQ is used because ASSERT_EQ
  // cannot be used in a function that returns a value.
  ComPtr<ITypeInfo> Info(IDispatch& object) {
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(object.GetTypeInfo(0, info.Put()), S_OK);
    return info;
  }

  ModuleState module_;
  // Declared after module_, so the module exists before the Lamp is made and outlives it.
  ComPtr<Lamp> lamp_ = MakeObject<Lamp>(module_);
};

// funcCount is 3 because the get and put of Shade are described separately. The interface reports
// the IDispatch IID and no variables.
TEST_F(TypeInfoTest, InterfaceAndMembersFromTheTable) {
  std::uint32_t count = 0;
  ASSERT_EQ(lamp_->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ComPtr<ITypeInfo> info = Info(*lamp_);
  ASSERT_TRUE(info);
  TypeAttr attr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr.name, u"ILamp");
  EXPECT_EQ(attr.guid, IDispatch::kIid);
  EXPECT_EQ(attr.kind, TypeKind::Dispatch);
  EXPECT_EQ(attr.help, u"A lamp");
  EXPECT_EQ(attr.funcCount, 3u);
  EXPECT_EQ(attr.varCount, 0u);

  struct Expected {
    std::u16string_view name;
    DispId id;
    MemberKind kind;
    std::u16string_view params;  // "type name, type name"
    std::u16string_view result;
    std::u16string_view help;
  } expected[] = {
      {u"Switch", 1, MemberKind::Method, u"LampShade shade, long seconds", u"VARIANT_BOOL",
       u"Turns the lamp to a shade."},
      {u"Shade", 2, MemberKind::PropertyGet, u"", u"LampShade", u"The shade."},
      {u"Shade", 2, MemberKind::PropertyPut, u"LampShade value", u"", u"The shade."},
  };
  for (std::uint32_t i = 0; i < std::size(expected); ++i) {
    FuncDesc f;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    std::u16string params;
    // Joins the parameters as "type name" pairs separated by ", ", giving an empty string when
    // there are none.
    for (const auto& p : f.params)
      params += (params.empty() ? u"" : u", ") + p.type + u" " + p.name;
    EXPECT_EQ(f.name, expected[i].name) << i;
    EXPECT_EQ(f.id, expected[i].id) << i;
    EXPECT_EQ(f.kind, expected[i].kind) << i;
    EXPECT_EQ(params, expected[i].params) << i;
    EXPECT_EQ(f.resultType, expected[i].result) << i;
    EXPECT_EQ(f.help, expected[i].help) << i;
  }
  FuncDesc none;
  // Index 3 is one past the three descriptions, and index 1 is past the single type information.
  EXPECT_EQ(info->GetFuncDesc(3, &none), TYPE_E_ELEMENTNOTFOUND);
  ComPtr<ITypeInfo> second;
  EXPECT_EQ(lamp_->GetTypeInfo(1, second.Put()), DISP_E_BADINDEX);
  EXPECT_FALSE(second);
}

// GetRefTypeInfo finds the enumeration by type name, ignoring case. The enumeration has an empty
// Guid, kind Enum, its help text, and three values in declared order.
TEST_F(TypeInfoTest, EnumerationsAreFoundByTheTypeNames) {
  ComPtr<ITypeInfo> info = Info(*lamp_);
  ComPtr<ITypeInfo> shade;
  ASSERT_EQ(info->GetRefTypeInfo(u"lampSHADE", shade.Put()), S_OK);
  TypeAttr attr;
  ASSERT_EQ(shade->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr.name, u"LampShade");
  EXPECT_EQ(attr.kind, TypeKind::Enum);
  EXPECT_EQ(attr.help, u"What the lamp shows.");
  EXPECT_EQ(attr.guid, Guid{});
  ASSERT_EQ(attr.varCount, 3u);
  const std::pair<std::u16string_view, std::int32_t> values[] = {
      {u"shadeOff", 0}, {u"shadeWarm", 1}, {u"shadeCold", -2}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    VarDesc v;
    ASSERT_EQ(shade->GetVarDesc(i, &v), S_OK);
    EXPECT_EQ(v.name, values[i].first);
    EXPECT_EQ(v.value, values[i].second);
  }
  VarDesc past;
  EXPECT_EQ(shade->GetVarDesc(3, &past), TYPE_E_ELEMENTNOTFOUND);
  // Plain types and unknown names are not described types.
  for (std::u16string_view name : {u"long", u"VARIANT_BOOL", u"Shade", u""}) {
    ComPtr<ITypeInfo> none;
    EXPECT_EQ(info->GetRefTypeInfo(name, none.Put()), TYPE_E_ELEMENTNOTFOUND) << text::ToUtf8(name);
    EXPECT_FALSE(none);
  }
}

// A module cannot unload while a client holds type information it handed out.
TEST_F(TypeInfoTest, TypeInformationKeepsTheModuleInUse) {
  ComPtr<ITypeInfo> info = Info(*lamp_);
  ComPtr<ITypeInfo> shade;
  ASSERT_EQ(info->GetRefTypeInfo(u"LampShade", shade.Put()), S_OK);
  // The Lamp and its interface information are released first, so the enumeration's information is
  // all that keeps CanUnload false.
  lamp_.Reset();
  info.Reset();
  EXPECT_FALSE(module_.CanUnload());
  shade.Reset();
  EXPECT_TRUE(module_.CanUnload());
}

// Adder has no kTypeName. The count starts at 7 to show that it is overwritten with 0, and asking
// for index 0 then reports DISP_E_BADINDEX.
TEST_F(TypeInfoTest, AnObjectWithoutATypeNameDescribesNothing) {
  auto adder = MakeObject<testing::Adder>(module_);
  std::uint32_t count = 7;
  ASSERT_EQ(adder->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ComPtr<ITypeInfo> info;
  EXPECT_EQ(adder->GetTypeInfo(0, info.Put()), DISP_E_BADINDEX);
  EXPECT_FALSE(info);
}

}  // namespace
}  // namespace quillet::com
