// The control as a component object: the `_Quillet` dispatch interface (every property, in
// slot order, with its help text) plus the calls through which a container hosts it
// (site, property bag, size, ambient changes).
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "control/quillet_control.h"
#include "platform/com/dispatch_table.h"

namespace quillet::control {

inline constexpr com::Guid kClsidQuillet = com::MakeGuid("{4254E2BB-B198-4F58-AAC8-66569DC3D434}");
inline constexpr com::Guid kLibIdQuillet = com::MakeGuid("{1DB32C66-1307-4825-B51A-11F9DEBDAE9B}");
inline constexpr std::u16string_view kQuilletProgId = u"Quillet.Editor.1";
inline constexpr std::u16string_view kQuilletVersionIndependentProgId = u"Quillet.Editor";
inline constexpr std::u16string_view kQuilletDescription = u"Quillet WYSIWYG HTML editor control";

// `_Quillet`, dual: dispatch for pages and scripts, and the hosting calls for containers.
struct IQuilletControl : com::IDispatch {
  using Base = com::IDispatch;
  static constexpr com::Guid kIid = com::MakeGuid("{31CF9BC6-408D-4C14-BC1D-C4171E1948BB}");

  // The container; it must outlive the control or be reset to null first.
  virtual void SetSite(ControlSite* site) = 0;
  virtual void InitNew() = 0;
  virtual void Load(PropertyBag& bag) = 0;
  virtual void Save(PropertyBag& bag) = 0;
  virtual void Resize(int widthTwips, int heightTwips) = 0;
  virtual void AmbientChanged(std::u16string_view name) = 0;
  virtual Quillet& Control() = 0;
};

class QuilletObject : public com::DispatchObject<QuilletObject, IQuilletControl> {
 public:
  explicit QuilletObject(com::ModuleState& module);
  static std::span<const com::DispatchMember<QuilletObject>> Members();
  static constexpr std::u16string_view kSourceName = u"Quillet";
  static constexpr std::u16string_view kTypeName = u"_Quillet";

  void SetSite(ControlSite* site) override { control_->SetSite(site); }
  void InitNew() override { control_->InitNewInstance(); }
  void Load(PropertyBag& bag) override { control_->ReadProperties(bag); }
  void Save(PropertyBag& bag) override { control_->WriteProperties(bag); }
  void Resize(int widthTwips, int heightTwips) override {
    control_->Resize(widthTwips, heightTwips);
  }
  void AmbientChanged(std::u16string_view name) override { control_->AmbientChanged(name); }
  Quillet& Control() override { return *control_; }

 private:
  std::unique_ptr<Quillet> control_;
};

// The run-time error a property raises, as the result code a dispatch caller sees.
com::HRESULT ControlErrorCode(int number);

}  // namespace quillet::control
