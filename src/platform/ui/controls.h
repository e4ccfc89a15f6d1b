// The control kinds the dialogs are built from. Each raises its events the way the
// platform's controls do when code changes them: setting Text raises Change, setting a
// list's ListIndex or a check box's Value raises Click, and so on; each only when the
// value actually changes. What a person does (typing, clicking) is in user_actions.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"
#include "platform/ui/picture.h"
#include "platform/ui/widget.h"

namespace quillet::ui {

// The system's button-face colour (0x00BBGGRR), the background of an empty swatch.
inline constexpr ColorRef kButtonFaceColor = 0x00F0F0F0;

// A list position meaning "no item".
inline constexpr std::size_t kNoItem = static_cast<std::size_t>(-1);

class Label : public Control {
 public:
  explicit Label(std::u16string name) : Control(std::move(name), Has::CaptionAndFont) {}
  Event<> Click;
};

class Frame : public Control {
 public:
  explicit Frame(std::u16string name) : Control(std::move(name), Has::CaptionAndFont) {}
};

class CommandButton : public Control {
 public:
  explicit CommandButton(std::u16string name) : Control(std::move(name), Has::CaptionAndFont) {}

  // The button Enter presses; setting it clears the flag on the form's other buttons.
  bool Default() const { return default_; }
  void SetDefault(bool value);
  // The button Escape presses; setting it clears the flag on the form's other buttons.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value);

  // Raises Click from code (the platform's `Value = True`).
  void Press() { Click(); }

  Event<> Click;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

class TextBox : public Control {
 public:
  explicit TextBox(std::u16string name) : Control(std::move(name), Has::Font) {}

  const std::u16string& Text() const { return text_; }
  // Replaces the text; the caret goes to the start. Raises Change when the text differs.
  // MaxLength limits typing only, not text set by code.
  void SetText(std::u16string text);

  // Selection: 0-based start and length, clamped to the text.
  std::size_t SelStart() const { return selStart_; }
  std::size_t SelLength() const { return selLength_; }
  // Moves the caret; the selection length becomes 0.
  void SetSelStart(std::size_t start);
  void SetSelLength(std::size_t length);
  std::u16string SelText() const { return text_.substr(selStart_, selLength_); }
  // Replaces the selection; the caret ends after the inserted text. Raises Change.
  void SetSelText(std::u16string_view replacement);
  void SelectAll();

  // Characters a person may type; 0 means no limit.
  std::size_t MaxLength() const { return maxLength_; }
  void SetMaxLength(std::size_t length) { maxLength_ = length; }

  // A multi-line box takes line breaks and shows its text in lines (a designed property).
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool multiLine) { multiLine_ = multiLine; }

  Event<> Change;

 private:
  std::u16string text_;
  std::size_t selStart_ = 0;
  std::size_t selLength_ = 0;
  std::size_t maxLength_ = 0;
  bool multiLine_ = false;
};

// Items with their 32-bit item data and the selected position, shared by list and combo.
class ListControl : public Control {
 public:
  // Inserts at index (kNoItem: at the end); returns the position (the platform's NewIndex).
  std::size_t AddItem(std::u16string item, std::size_t index = kNoItem);
  void RemoveItem(std::size_t index);
  virtual void Clear();

  std::size_t ListCount() const { return items_.size(); }
  const std::u16string& List(std::size_t index) const { return items_.at(index).text; }
  void SetList(std::size_t index, std::u16string text) { items_.at(index).text = std::move(text); }
  std::int32_t ItemData(std::size_t index) const { return items_.at(index).data; }
  void SetItemData(std::size_t index, std::int32_t data) { items_.at(index).data = data; }
  // Position of the last item added, kNoItem before any.
  std::size_t NewIndex() const { return newIndex_; }
  // First item equal to text (case-insensitive), or kNoItem.
  std::size_t FindItem(std::u16string_view text) const;

  // The selected position or kNoItem. Setting it raises Click when it changes; a position
  // past the list throws std::out_of_range.
  std::size_t ListIndex() const { return listIndex_; }
  void SetListIndex(std::size_t index);

  Event<> Click;

 protected:
  using Control::Control;
  virtual void SelectionChanged() {}
  // Changes the selected position without raising Click.
  void SelectQuietly(std::size_t index);

 private:
  struct Item {
    std::u16string text;
    std::int32_t data = 0;
  };
  std::vector<Item> items_;
  std::size_t listIndex_ = kNoItem;
  std::size_t newIndex_ = kNoItem;
};

class ListBox : public ListControl {
 public:
  explicit ListBox(std::u16string name) : ListControl(std::move(name), Has::Font) {}
  // The selected item's text, empty when none.
  std::u16string Text() const;
  Event<> DblClick;
};

class ComboBox : public ListControl {
 public:
  enum class Style { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };

  explicit ComboBox(std::u16string name, Style style = Style::DropDownCombo)
      : ListControl(std::move(name), Has::Font), style_(style) {}

  Style GetStyle() const { return style_; }
  void SetStyle(Style style) { style_ = style; }
  bool IsEditable() const { return style_ != Style::DropDownList; }

  // Editable: the edit text. Drop-down list: the selected item's text, empty when none.
  std::u16string Text() const;
  // Editable: sets the edit text (raises Change when it differs) and selects, without
  // Click, the item whose text equals it exactly, or none. Drop-down list: selects the first item
  // equal to text (case-insensitive) and answers true; false, unchanged, when there is none.
  bool SetText(std::u16string text);
  // Empties the list; an editable combo's text is emptied too.
  void Clear() override;

  Event<> Change;

 protected:
  void SelectionChanged() override;

 private:
  Style style_;
  std::u16string editText_;
};

class CheckBox : public Control {
 public:
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kGrayed = 2;

  explicit CheckBox(std::u16string name) : Control(std::move(name), Has::CaptionAndFont) {}

  int Value() const { return value_; }
  // 0, 1 or 2 (anything else throws std::out_of_range); raises Click when it changes.
  void SetValue(int value);

  Event<> Click;

 private:
  int value_ = kUnchecked;
};

// Option buttons in one container (the same frame, or the form itself) are exclusive.
class OptionButton : public Control {
 public:
  explicit OptionButton(std::u16string name) : Control(std::move(name), Has::CaptionAndFont) {}

  bool Value() const { return value_; }
  // Choosing one clears the others of its container (without events) and raises Click
  // when it was not chosen before.
  void SetValue(bool value);

  Event<> Click;

 private:
  bool value_ = false;
};

// A colour swatch, picture frame or drawing surface.
class PictureBox : public Control {
 public:
  explicit PictureBox(std::u16string name) : Control(std::move(name), Has::Font) {}

  ColorRef BackColor() const { return backColor_; }
  void SetBackColor(ColorRef color) { backColor_ = color; }
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(Picture picture) { picture_ = std::move(picture); }

  // The none sign (a circle with a diagonal stroke) drawn over the background; Cls clears
  // every drawing.
  void DrawNoneSign() { noneSign_ = true; }
  bool ShowsNoneSign() const { return noneSign_; }
  void Cls() { noneSign_ = false; }

  Event<> Click;

 private:
  ColorRef backColor_ = kButtonFaceColor;
  Picture picture_;
  bool noneSign_ = false;
};

class Image : public Control {
 public:
  explicit Image(std::u16string name) : Control(std::move(name), Has::Nothing) {}

  const Picture& GetPicture() const { return picture_; }
  void SetPicture(Picture picture) { picture_ = std::move(picture); }
  // Loads a picture file; false (and no picture) when it cannot be read.
  bool LoadPicture(std::u16string_view path);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch) { stretch_ = stretch; }

  Event<> Click;

 private:
  Picture picture_;
  bool stretch_ = false;
};

// A timer on a form: fires Tick (the `tmrX_Timer` handler) every Interval ms while
// Enabled, its interval above 0, and its form loaded. Enabled by default, as designed.
class TimerControl : public Control {
 public:
  explicit TimerControl(std::u16string name, EventLoop& loop = ThreadLoop());

  Millis Interval() const { return timer_.Interval(); }
  void SetInterval(Millis ms);

  Event<> Tick;

 protected:
  void EnabledChanged() override { Sync(); }
  void FormLoaded() override { Sync(); }
  void FormUnloading() override { timer_.SetEnabled(false); }

 private:
  void Sync();
  Timer timer_;
};

// A drawn line (a dialog's separator), from (X1, Y1) to (X2, Y2) in twips.
class Line : public Control {
 public:
  explicit Line(std::u16string name) : Control(std::move(name), Has::Nothing) {}
  Twips X1 = 0;
  Twips Y1 = 0;
  Twips X2 = 0;
  Twips Y2 = 0;
  ColorRef BorderColor = 0;
};

// Min, Max and Value; a value outside [Min, Max] is held at the nearer limit.
class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::u16string name) : Control(std::move(name), Has::Nothing) {}

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  void SetMin(int value);
  void SetMax(int value);
  void SetValue(int value);

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
};

}  // namespace quillet::ui
