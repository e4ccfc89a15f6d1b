/*
 * Checks reference counting and module bookkeeping for objects made with MakeObject.
 * ModuleState::objects counts live objects, and CanUnload stays false while any object or server
 * lock remains. The first test covers interface queries through ComPtr::As and QueryInterface,
 * including the out-pointer rules. The second covers ClassFactory creating counted objects,
 * refusing an outer object and refusing interfaces the class lacks.
 */
#include <gtest/gtest.h>

#include "platform/com/class_factory.h"
#include "sample_object.h"

namespace quillet::com {
namespace {

using testing::Adder;

TEST(Object, ReferencesBalanceAndTheLastReleaseDestroys) {
  ModuleState module;
  bool destroyed = false;
  {
    ComPtr<Adder> adder = MakeObject<Adder>(module, &destroyed);
    EXPECT_EQ(module.objects, 1);
    EXPECT_FALSE(module.CanUnload());

    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(adder.As(dispatch), S_OK);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(dispatch.As(unknown), S_OK);
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(adder.As(factory), E_NOINTERFACE);
    EXPECT_FALSE(factory);

    ComPtr<IDispatch> copy = dispatch;
    // Copying added a reference, while moving transfers it and leaves the source empty.
    ComPtr<IDispatch> moved = std::move(copy);
    EXPECT_FALSE(copy);
    // Four references: adder, dispatch, unknown, moved. AddRef reports the new count.
    EXPECT_EQ(adder->AddRef(), 5u);
    EXPECT_EQ(adder->Release(), 4u);
    // raw starts out non-null, which shows that a failed QueryInterface clears the out pointer.
    void* raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(adder->QueryInterface(IClassFactory::kIid, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(adder->QueryInterface(IDispatch::kIid, nullptr), E_POINTER);
  }
  // Leaving the block released all four ComPtrs, and the last Release ran Adder's destructor,
  // which sets the flag.
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(module.CanUnload());
}

TEST(Object, FactoryCreatesCountedObjects) {
  ModuleState module;
  {
    // The factory is itself a counted object in the module.
    auto factory = MakeObject<ClassFactory<Adder>>(module);
    ComPtr<IDispatch> obj;
    ASSERT_EQ(factory->CreateInstance(nullptr, IDispatch::kIid, obj.PutVoid()), S_OK);
    EXPECT_EQ(module.objects, 2);  // the factory and the object
    ComPtr<IDispatch> none;
    EXPECT_EQ(factory->CreateInstance(obj.get(), IDispatch::kIid, none.PutVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::kIid, none.PutVoid()), E_NOINTERFACE);
    // Adder does not offer IClassFactory, so the object made for that request is released again
    // and the count returns to 2.
    EXPECT_EQ(module.objects, 2);  // the refused object is gone again
    // The lock outlives the factory and every object, so CanUnload stays false until the test
    // lowers module.locks by hand.
    factory->LockServer(true);
  }
  EXPECT_FALSE(module.CanUnload());
  --module.locks;
  EXPECT_TRUE(module.CanUnload());
}

}  // namespace
}  // namespace quillet::com
