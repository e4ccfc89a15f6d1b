/*
 * Keeps a menu's item array, which grows and shrinks only at its end, and passes Popup's choice
 * through the thread's host.
 */
#include "platform/ui/menu.h"

#include <stdexcept>

#include "platform/ui/host_services.h"

namespace quillet::ui {

Menu::Menu(std::u16string name, std::u16string caption, std::u16string itemName,
           std::size_t designed)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      itemName_(std::move(itemName)),
      items_(designed == 0 ? 1 : designed),
      designed_(items_.size()) {}

MenuItem& Menu::Load(std::size_t index) {
  if (index != items_.size()) {
    throw std::out_of_range("menu items are loaded one after the other");
  }
  return items_.emplace_back();
}

void Menu::Unload(std::size_t index) {
  if (index + 1 != items_.size() || index < designed_) {
    throw std::out_of_range("only the last loaded menu item can be unloaded");
  }
  items_.pop_back();
}

std::optional<std::size_t> Menu::Popup(int x, int y) {
  const std::optional<std::size_t> choice = ThreadHost().TrackPopupMenu(*this, x, y);
  // An index past the end or an unchoosable item counts as dismissed, so Click never sees it.
  if (!choice || *choice >= items_.size() || !items_[*choice].IsChoosable()) {
    return std::nullopt;
  }
  Click(*choice);
  return choice;
}

}  // namespace quillet::ui
