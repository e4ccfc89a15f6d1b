// What the control asks of its container: the container object's type and page location,
// the ambient properties, and the notice that a property changed (so the container saves
// its property bag).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::control {

// The location object of a browser page ("HTMLDocument" containers).
struct PageLocationInfo {
  std::u16string href;      // the whole address
  std::u16string protocol;  // with its colon, "http:"
  std::u16string hostname;  // empty for a page opened from a file
  std::u16string port;      // may be empty
  std::u16string pathname;  // "/folder/page.htm"
};

class ControlSite {
 public:
  virtual ~ControlSite() = default;
  // The type name of the container object: "HTMLDocument" for a browser page, "Form" for
  // an application window, anything else for other containers.
  virtual std::u16string ContainerTypeName() const = 0;
  virtual std::optional<PageLocationInfo> Location() const { return std::nullopt; }
  // Ambient UserMode: false while the container is in design mode.
  virtual bool UserMode() const { return true; }
  // Ambient LocaleID.
  virtual std::int32_t LocaleID() const { return 1033; }
  virtual void PropertyChanged(std::u16string_view /*name*/) {}
};

}  // namespace quillet::control
