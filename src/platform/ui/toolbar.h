// The toolbar: a row of buttons addressed by key or by 0-based position, with the
// customize switch and the user's arrangement as text. The caller stores that text where
// it likes (the control keeps it in the per-user registry); this module never touches a
// store.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/widget.h"

namespace quillet::ui {

// Removing, or asking for, a key that is not on the toolbar.
class ToolbarError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

enum class ButtonStyle { Default = 0, Check = 1, ButtonGroup = 2, Separator = 3 };
enum class ButtonValue { Unpressed = 0, Pressed = 1 };

struct ToolbarButton {
  std::u16string key;  // empty for a separator
  std::u16string tag;
  std::u16string toolTipText;
  std::u16string description;
  ButtonStyle style = ButtonStyle::Default;
  ButtonValue value = ButtonValue::Unpressed;
  bool enabled = true;
  bool visible = true;
  std::u16string image;  // key of the button's image in the image list

  bool IsSeparator() const { return style == ButtonStyle::Separator; }
};

class Toolbar : public Control {
 public:
  // Layout of the row, in twips: buttons and separators side by side from the left edge.
  static constexpr Twips kButtonWidth = 23 * kTwipsPerPixel;
  static constexpr Twips kSeparatorWidth = 8 * kTwipsPerPixel;
  static constexpr Twips kButtonHeight = 22 * kTwipsPerPixel;

  explicit Toolbar(std::u16string name) : Control(std::move(name), Has::Font) {}

  // Appends a button (or inserts it before position); returns its position. A button key
  // must be unique; a separator has none.
  std::size_t Add(ToolbarButton button, std::optional<std::size_t> position = std::nullopt);
  std::size_t Count() const { return buttons_.size(); }
  ToolbarButton& At(std::size_t position) { return buttons_.at(position); }
  const ToolbarButton& At(std::size_t position) const { return buttons_.at(position); }
  // The button with that key (exact, case-sensitive); throws ToolbarError when missing.
  ToolbarButton& Item(std::u16string_view key);
  // Position of the button with that key, or kNoButton.
  std::size_t IndexOf(std::u16string_view key) const;
  // Throws ToolbarError when no button has that key.
  void Remove(std::u16string_view key);
  void RemoveAt(std::size_t position);
  // Moves a button to another position (what the user does in the customize dialog).
  void Move(std::size_t from, std::size_t to);

  // Left edge and top of the button at position (row layout); its height is kButtonHeight.
  Twips ButtonLeft(std::size_t position) const;
  Twips ButtonTop(std::size_t position) const;
  Twips ButtonHeight() const { return kButtonHeight; }

  // The customize switch: whether the user may rearrange the toolbar.
  bool AllowCustomize() const { return allowCustomize_; }
  void SetAllowCustomize(bool allow) { allowCustomize_ = allow; }

  // The arrangement (order of buttons and separators) as text, one line per entry.
  std::u16string SaveArrangement() const;
  // Rebuilds the order from saved text: listed keys present on the toolbar come in the
  // saved order, listed separators are recreated, and buttons the text leaves out are
  // removed. Keys not on the toolbar are skipped. Text that is not an arrangement changes
  // nothing and answers false.
  bool RestoreArrangement(std::u16string_view text);

  // A button was clicked; check and group buttons have their new Value already.
  Event<ToolbarButton&> ButtonClick;
  // The user changed the arrangement through customizing.
  Event<> Change;

  static constexpr std::size_t kNoButton = static_cast<std::size_t>(-1);

 private:
  std::vector<ToolbarButton> buttons_;
  bool allowCustomize_ = false;
};

}  // namespace quillet::ui
