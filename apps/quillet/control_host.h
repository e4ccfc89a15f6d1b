// What the command-line container gives a control: a site that acts as a browser page at
// an address (or as an application window), and the control itself, created by its ProgID
// and, when it is not registered yet, from the module found beside this program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "control/control_site.h"
#include "control/quillet_object.h"
#include "platform/com/unknown.h"

namespace quillet::app {

// A browser page at url, or an application window without one.
class CommandLineSite : public control::ControlSite {
 public:
  explicit CommandLineSite(std::optional<std::u16string> url) : url_(std::move(url)) {}
  std::u16string ContainerTypeName() const override { return url_ ? u"HTMLDocument" : u"Form"; }
  std::optional<control::PageLocationInfo> Location() const override;

 private:
  std::optional<std::u16string> url_;
};

// Creates the control; self is this program, near which the module is looked for. Safe to
// call from several threads.
com::HRESULT CreateControl(const std::filesystem::path& self,
                           com::ComPtr<control::IQuilletControl>& control);

}  // namespace quillet::app
