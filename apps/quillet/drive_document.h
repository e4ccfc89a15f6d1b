// What `quillet drive` does in the editing surface: select text or elements, move the
// caret, type and press keys, through the editing component as a person's input would.
#pragma once

#include <cstddef>
#include <string_view>

#include "control/quillet_control.h"

namespace quillet::app::drive {

class DocumentDriver {
 public:
  explicit DocumentDriver(control::Quillet& control) : control_(control) {}

  // Selects the nth (1-based) occurrence of text in the body's text (exact comparison; an
  // occurrence may run across formatting). Throws CommandFailed when there is none.
  void SelectText(std::u16string_view text, std::size_t nth);
  // Puts the caret just after the first occurrence of text.
  void CaretAfter(std::u16string_view text);
  // Selects the nth (1-based) element of that tag name: IMG and TABLE as an object, any
  // other element's text.
  void SelectElement(std::u16string_view tag, std::size_t nth);
  void Type(std::u16string_view text);
  // Enter, Backspace, Delete, Tab, Left, Right, Up, Down, Home, End.
  void Key(std::u16string_view name);

 private:
  editing::EditingComponent& Component() { return control_.Component(); }
  control::Quillet& control_;
};

}  // namespace quillet::app::drive
