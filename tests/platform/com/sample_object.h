// A small dispatch object for the object layer's tests: an adder with a text label.
#pragma once

#include "platform/com/dispatch_table.h"

namespace quillet::com::testing {

// Adder's member table gives Add (id 1, a method with two arguments), a Label property whose get
// and put share id 2, and Fail (id 3), which always raises. kSourceName becomes the source of
// raised errors. It has no type name, so it offers no type information.
class Adder : public DispatchObject<Adder> {
 public:
  static constexpr std::u16string_view kSourceName = u"Adder";

  // When destroyed is given, the destructor sets it, so a test can see that the last release
  // destroyed the object.
  explicit Adder(ModuleState& module, bool* destroyed = nullptr)
      : DispatchObject(&module), destroyed_(destroyed) {}
  ~Adder() override {
    if (destroyed_) *destroyed_ = true;
  }

  static std::span<const DispatchMember<Adder>> Members() {
    static constexpr DispatchMember<Adder> kMembers[] = {
        {u"Add", 1, MemberKind::Method, 2,
         [](Adder&, DispatchCall& call) {
           std::int32_t a = 0;
           std::int32_t b = 0;
           // A failed conversion is returned as it is, so a bad argument stops the call before any
           // sum is made.
           if (HRESULT hr = call.Int32(0, a); Failed(hr)) return hr;
           if (HRESULT hr = call.Int32(1, b); Failed(hr)) return hr;
           return call.Return(a + b);
         }},
        {u"Label", 2, MemberKind::PropertyGet, 0,
         [](Adder& self, DispatchCall& call) { return call.Return(self.label_); }},
        {u"Label", 2, MemberKind::PropertyPut, 1,
         [](Adder& self, DispatchCall& call) { return call.String(0, self.label_); }},
        {u"Fail", 3, MemberKind::Method, 0,
         [](Adder&, DispatchCall& call) { return call.Raise(E_INVALIDARG, u"bad input"); }},
    };
    return kMembers;
  }

 private:
  // This value is what Label reads until a put changes it.
  Bstr label_ = u"none";
  bool* destroyed_;
};

}  // namespace quillet::com::testing
