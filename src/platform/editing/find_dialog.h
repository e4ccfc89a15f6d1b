// The component's own find dialog: find what, match case, Find Next, Cancel.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/form.h"

namespace quillet::editing {

class frmFind : public ui::Form {
 public:
  // findNext is asked for each Find Next; it answers whether a match was selected.
  explicit frmFind(std::function<bool(const std::u16string&, bool)> findNext);

  ui::TextBox& txtFind = Add<ui::TextBox>(u"txtFind");
  ui::CheckBox& chkMatchCase = Add<ui::CheckBox>(u"chkMatchCase");
  ui::CommandButton& cmdFindNext = Add<ui::CommandButton>(u"cmdFindNext");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");
  ui::Label& lblStatus = Add<ui::Label>(u"lblStatus");

 private:
  std::function<bool(const std::u16string&, bool)> findNext_;
};

}  // namespace quillet::editing
