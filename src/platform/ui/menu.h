// Popup menus: a menu with an array of items addressed by 0-based index (the platform's
// `mnuTable(i)`), each with Caption, Checked, Enabled and Visible; a caption of "-" makes
// a separator. Popup asks the thread's host which item the person chooses and delivers
// the choice as Click(index), before Popup returns, as the platform does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/event.h"

namespace quillet::ui {

struct MenuItem {
  std::u16string caption;
  std::u16string tag;
  bool checked = false;
  bool enabled = true;
  bool visible = true;

  bool IsSeparator() const { return caption == u"-"; }
  // Whether a person can choose it: visible, enabled and not a separator.
  bool IsChoosable() const { return visible && enabled && !IsSeparator(); }
};

class Menu {
 public:
  // name: the menu (`mnuPopupTable`); caption: its title; itemName: the item array
  // (`mnuTable`); designed: the number of items made at design time (at least one).
  Menu(std::u16string name, std::u16string caption, std::u16string itemName,
       std::size_t designed = 1);

  const std::u16string& Name() const { return name_; }
  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string caption) { caption_ = std::move(caption); }
  const std::u16string& ItemName() const { return itemName_; }

  std::size_t Count() const { return items_.size(); }
  MenuItem& Item(std::size_t index) { return items_.at(index); }
  const MenuItem& Item(std::size_t index) const { return items_.at(index); }

  // Adds item `index`, which must be the next one (the platform's `Load mnuX(i)`); the new
  // item copies nothing but is visible and enabled. Returns it.
  MenuItem& Load(std::size_t index);
  // Removes the last item (the platform's `Unload mnuX(i)` for i = Count() - 1); designed
  // items cannot be unloaded. Throws std::out_of_range otherwise.
  void Unload(std::size_t index);

  // Shows the menu with its top-left corner at (x, y) in twips; returns the chosen index
  // (after raising Click) or nullopt when the menu was dismissed.
  std::optional<std::size_t> Popup(int x, int y);

  Event<std::size_t> Click;

 private:
  std::u16string name_;
  std::u16string caption_;
  std::u16string itemName_;
  std::vector<MenuItem> items_;
  std::size_t designed_;
};

}  // namespace quillet::ui
