/*
 * Exercises the Adder from sample_object.h through GetIDsOfNames, Invoke and InvokeByName. The
 * tests cover name lookup that ignores case, argument conversion, property get and put, and the
 * errors for a wrong argument count, member kind, member id or argument type. They also cover how
 * a member's raised error becomes an exception record. Each test gets a fresh ModuleState and
 * Adder from the fixture.
 */
#include <gtest/gtest.h>

#include "platform/com/activation.h"
#include "sample_object.h"

namespace quillet::com {
namespace {

using testing::Adder;

class DispatchTest : public ::testing::Test {
 protected:
  ModuleState module_;
  // Declared after module_, so the ModuleState exists when MakeObject takes it. Members are
  // destroyed in reverse order, so the Adder is released before the ModuleState goes.
  ComPtr<Adder> adder_ = MakeObject<Adder>(module_);
};

TEST_F(DispatchTest, NamesMatchWithoutCase) {
  const std::u16string_view names[] = {u"lAbEl"};
  DispId id = 0;
  ASSERT_EQ(adder_->GetIDsOfNames(names, std::span<DispId>(&id, 1)), S_OK);
  EXPECT_EQ(id, 2);
  // Each name that is not found gets DISPID_UNKNOWN in its slot, and the call reports
  // DISP_E_UNKNOWNNAME.
  const std::u16string_view unknown[] = {u"Subtract", u"x"};
  DispId ids[2] = {0, 0};
  EXPECT_EQ(adder_->GetIDsOfNames(unknown, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, MethodsAndProperties) {
  Variant result;
  // Add reads both arguments with call.Int32, so the text "40" and the 16-bit 2 both become int32
  // values, and 40 + 2 = 42.
  const Variant args[] = {Variant(u"40"), Variant(std::int16_t{2})};
  ASSERT_EQ(InvokeByName(*adder_, u"add", DISPATCH_METHOD, args, &result), S_OK);
  EXPECT_TRUE(result == Variant(42));

  const Variant value[] = {Variant(7)};
  // The Label setter converts the integer 7 to text with call.String. The read that follows
  // therefore returns the text "7".
  ASSERT_EQ(InvokeByName(*adder_, u"Label", DISPATCH_PROPERTYPUT, value, nullptr), S_OK);
  // Scripts often ask for "method or property"; a property read answers.
  ASSERT_EQ(InvokeByName(*adder_, u"Label", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &result),
            S_OK);
  EXPECT_TRUE(result == Variant(u"7"));
}

TEST_F(DispatchTest, CallErrors) {
  Variant result;
  std::uint32_t argError = 99;
  const Variant one[] = {Variant(1)};
  const Variant badSecond[] = {Variant(1), Variant(u"x")};
  // Add has id 1 and takes two arguments, so one argument is a bad count. Add is not a property,
  // so a property get finds no member. Label (id 2) has no method form. Id 9 does not exist.
  // Label's put needs one value. The text "x" cannot become an int32.
  struct Case {
    DispId id;
    std::uint16_t flags;
    std::span<const Variant> args;
    HRESULT hr;
  } cases[] = {
      {1, DISPATCH_METHOD, one, DISP_E_BADPARAMCOUNT},
      {1, DISPATCH_PROPERTYGET, badSecond, DISP_E_MEMBERNOTFOUND},  // no such kind
      {2, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {9, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {2, DISPATCH_PROPERTYPUT, {}, DISP_E_BADPARAMCOUNT},
      {1, DISPATCH_METHOD, badSecond, DISP_E_TYPEMISMATCH},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adder_->Invoke(c.id, c.flags, c.args, &result, nullptr, &argError), c.hr)
        << "member " << c.id << " flags " << c.flags;
  }
  // argError is checked only after the loop, so it holds what the type-mismatch case, last in the
  // list, wrote there. Its starting value of 99 shows that the call did write it.
  EXPECT_EQ(argError, 1u);  // the text in the second argument
}

// Fail calls Raise, which Invoke turns into DISP_E_EXCEPTION. The scode and description come from
// Raise, and the source comes from Adder::kSourceName.
TEST_F(DispatchTest, FailureBecomesExceptionWithCodeAndDescription) {
  ExcepInfo excep;
  Variant result(5);
  EXPECT_EQ(InvokeByName(*adder_, u"Fail", DISPATCH_METHOD, {}, &result, &excep), DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_INVALIDARG);
  EXPECT_EQ(excep.description, u"bad input");
  EXPECT_EQ(excep.source, u"Adder");
  EXPECT_TRUE(result == Variant(5));  // untouched
}

}  // namespace
}  // namespace quillet::com
