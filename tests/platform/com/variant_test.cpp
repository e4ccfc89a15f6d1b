/*
 * Checks the type tag of each kind of Variant and the results and error codes of ChangeType. It
 * shows that a by-reference Variant is followed one level and sees later changes to its target. It
 * also checks that a SafeArray exposes its data and refuses resizing only according to its lock
 * count.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

namespace quillet::com {
namespace {

TEST(Variant, TypeNumbers) {
  Variant target(std::int32_t{5});
  const std::uint8_t bytes[] = {1, 2};
  // A byte SafeArray is tagged VT_ARRAY | VT_UI1, and a by-reference Variant is tagged VT_BYREF |
  // VT_VARIANT.
  struct Case {
    Variant v;
    std::uint16_t type;
  } cases[] = {{Variant(), VT_EMPTY},
               {Variant::Null(), VT_NULL},
               {Variant(std::int16_t{1}), VT_I2},
               {Variant(1), VT_I4},
               {Variant(1.5), VT_R8},
               {Variant(true), VT_BOOL},
               {Variant(u"x"), VT_BSTR},
               {Variant(ComPtr<IDispatch>()), VT_DISPATCH},
               {Variant(SafeArray::FromBytes(bytes)), VT_ARRAY | VT_UI1},
               {Variant::ByRef(target), VT_BYREF | VT_VARIANT}};
  for (const auto& c : cases)
    EXPECT_EQ(c.v.Type(), c.type);
}

TEST(Variant, ChangeType) {
  // Spaces around " 42 " are ignored. "2.5" rounds to 2 and 3.5 to 4, both half to even. true
  // becomes -1 and an empty Variant becomes 0. 1e10 exceeds the int32 range and 40000 exceeds
  // 32767, so both overflow. Null and a plain array do not convert. false becomes the text
  // "False".
  struct Case {
    Variant from;
    VarType to;
    HRESULT hr;
    Variant expected;
  } cases[] = {
      {Variant(u" 42 "), VT_I4, S_OK, Variant(42)},
      {Variant(u"2.5"), VT_I4, S_OK, Variant(2)},  // half to even
      {Variant(3.5), VT_I4, S_OK, Variant(4)},
      {Variant(true), VT_I4, S_OK, Variant(-1)},
      {Variant(), VT_I4, S_OK, Variant(0)},
      {Variant(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
      {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
      {Variant(1e10), VT_I4, DISP_E_OVERFLOW, Variant()},
      {Variant(40000), VT_I2, DISP_E_OVERFLOW, Variant()},
      {Variant(std::int16_t{-7}), VT_BSTR, S_OK, Variant(u"-7")},
      {Variant(0.25), VT_BSTR, S_OK, Variant(u"0.25")},
      {Variant(false), VT_BSTR, S_OK, Variant(u"False")},
      {Variant(u"True"), VT_BOOL, S_OK, Variant(true)},
      {Variant(SafeArray(2)), VT_BSTR, DISP_E_TYPEMISMATCH, Variant()},
  };
  for (const auto& c : cases) {
    Variant out;
    EXPECT_EQ(c.from.ChangeType(c.to, out), c.hr) << c.from.Type() << "->" << c.to;
    // out is compared only on success, so the expected values on the failing rows are never read.
    if (Succeeded(c.hr)) {
      EXPECT_TRUE(out == c.expected) << c.from.Type() << "->" << c.to;
    }
  }
}

TEST(Variant, ByRefIsFollowedOneLevel) {
  Variant target(u"7");
  Variant ref = Variant::ByRef(target);
  EXPECT_EQ(ref.Deref().Type(), VT_BSTR);
  Variant out;
  ASSERT_EQ(ref.ChangeType(VT_I4, out), S_OK);
  EXPECT_TRUE(out == Variant(7));
  // ref holds the caller's variant itself rather than a copy, so the new value 8 is what the next
  // conversion reads.
  target = Variant(8);  // the reference sees the caller's variant
  ASSERT_EQ(ref.ChangeType(VT_I4, out), S_OK);
  EXPECT_TRUE(out == Variant(8));
}

TEST(SafeArray, DataOnlyWhileLocked) {
  // With three elements, the PutElement calls show valid indices running from 1 to 3. Element 2 is
  // never set and reads back as 0.
  SafeArray a(3, 1);
  // Data is null until a lock is taken.
  EXPECT_EQ(a.Data(), nullptr);
  ASSERT_EQ(a.PutElement(1, 0xAA), S_OK);
  ASSERT_EQ(a.PutElement(3, 0xCC), S_OK);
  EXPECT_EQ(a.PutElement(0, 1), DISP_E_BADINDEX);
  EXPECT_EQ(a.PutElement(4, 1), DISP_E_BADINDEX);
  {
    ArrayLock lock(a);
    EXPECT_EQ(a.LockCount(), 1);
    const std::vector<std::uint8_t> bytes(lock.bytes().begin(), lock.bytes().end());
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xAA, 0, 0xCC}));
    // The array refuses to resize while it is locked.
    EXPECT_EQ(a.Resize(10), DISP_E_ARRAYISLOCKED);
    SafeArray copy = a;  // copies start unlocked
    EXPECT_EQ(copy.LockCount(), 0);
  }
  EXPECT_EQ(a.LockCount(), 0);
  EXPECT_EQ(a.Data(), nullptr);
  // Unlocking with no lock held gives E_UNEXPECTED. Once unlocked, resizing to 10 succeeds.
  EXPECT_EQ(a.Unlock(), E_UNEXPECTED);
  EXPECT_EQ(a.Resize(10), S_OK);
  EXPECT_EQ(a.Count(), 10u);
}

}  // namespace
}  // namespace quillet::com
