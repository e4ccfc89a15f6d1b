/*
 * Implements the control setters, keeping selections, list positions and exclusive flags
 * consistent and raising events only when a value really changes. The Default and Cancel flags and
 * option buttons clear their siblings through ClearOthers, which walks the parent form's controls.
 * List controls keep the selected position on the same item across inserts and removals, and
 * ComboBox uses the SelectionChanged hook to copy the chosen item into its edit text.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/text.h"
#include "platform/ui/form.h"

namespace quillet::ui {

namespace {

// Applies set(false) to every other control of type T on the form, so that at most one
// of them carries the flag.
template <class T, class Set>
void ClearOthers(const T& self, Set set) {
  // A control that is not on a form has no siblings, so nothing is cleared.
  Form* form = self.Parent();
  if (form == nullptr) return;
  form->ForEachControl([&](Control& control) {
    if (&control == &self) return;
    if (auto* other = dynamic_cast<T*>(&control)) set(*other);
  });
}

}  // namespace

void CommandButton::SetDefault(bool value) {
  // Other buttons are cleared directly, without raising any event.
  if (value) ClearOthers(*this, [](CommandButton& other) { other.default_ = false; });
  default_ = value;
}

void CommandButton::SetCancel(bool value) {
  if (value) ClearOthers(*this, [](CommandButton& other) { other.cancel_ = false; });
  cancel_ = value;
}

void TextBox::SetText(std::u16string text) {
  // The selection resets even when the text is unchanged and Change is not raised.
  selStart_ = 0;
  selLength_ = 0;
  if (text == text_) return;
  text_ = std::move(text);
  Change();
}

void TextBox::SetSelStart(std::size_t start) {
  selStart_ = std::min(start, text_.size());
  selLength_ = 0;
}

void TextBox::SetSelLength(std::size_t length) {
  // selStart_ never exceeds the text's size, so the subtraction cannot wrap; for example, text
  // "hello" with start 3 and length 10 gives a length of 2.
  selLength_ = std::min(length, text_.size() - selStart_);
}

void TextBox::SelectAll() {
  selStart_ = 0;
  selLength_ = text_.size();
}

void TextBox::SetSelText(std::u16string_view replacement) {
  std::u16string changed = text_;
  changed.replace(selStart_, selLength_, replacement);
  const std::size_t caret = selStart_ + replacement.size();
  // The comparison happens before the move, so replacing a selection with the same text moves the
  // caret but raises no Change.
  const bool differs = changed != text_;
  text_ = std::move(changed);
  selStart_ = caret;
  selLength_ = 0;
  if (differs) Change();
}

std::size_t ListControl::AddItem(std::u16string item, std::size_t index) {
  if (index == kNoItem) index = items_.size();
  if (index > items_.size()) throw std::out_of_range("list position past the end");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), Item{std::move(item), 0});
  // Keeps the selection on the same item; for example, with item 2 selected, inserting at 1 moves
  // the selection to 3, while inserting at 3 leaves it at 2.
  if (listIndex_ != kNoItem && index <= listIndex_) ++listIndex_;
  newIndex_ = index;
  return index;
}

void ListControl::RemoveItem(std::size_t index) {
  if (index >= items_.size()) throw std::out_of_range("list position past the end");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // Removing the selected item leaves no selection and raises no Click.
  if (listIndex_ == index) {
    listIndex_ = kNoItem;
  } else if (listIndex_ != kNoItem && listIndex_ > index) {
    --listIndex_;
  }
}

void ListControl::Clear() {
  items_.clear();
  listIndex_ = kNoItem;
  newIndex_ = kNoItem;
}

std::size_t ListControl::FindItem(std::u16string_view text) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (text::EqualsIgnoreCase(items_[i].text, text)) return i;
  }
  return kNoItem;
}

void ListControl::SetListIndex(std::size_t index) {
  // kNoItem is accepted and clears the selection.
  if (index != kNoItem && index >= items_.size()) {
    throw std::out_of_range("list position past the end");
  }
  if (index == listIndex_) return;
  listIndex_ = index;
  // SelectionChanged runs before Click, so a combo's edit text already shows the item when Click
  // handlers read Text.
  SelectionChanged();
  Click();
}

void ListControl::SelectQuietly(std::size_t index) {
  if (index != kNoItem && index >= items_.size()) {
    throw std::out_of_range("list position past the end");
  }
  listIndex_ = index;
}

std::u16string ListBox::Text() const {
  return ListIndex() == kNoItem ? std::u16string() : List(ListIndex());
}

std::u16string ComboBox::Text() const {
  if (IsEditable()) return editText_;
  return ListIndex() == kNoItem ? std::u16string() : List(ListIndex());
}

bool ComboBox::SetText(std::u16string text) {
  if (!IsEditable()) {
    const std::size_t found = FindItem(text);
    if (found == kNoItem) return false;
    SetListIndex(found);
    return true;
  }
  std::size_t exact = kNoItem;
  // The match is exact and case-sensitive, unlike FindItem, and the loop stops at the first one.
  for (std::size_t i = 0; i < ListCount() && exact == kNoItem; ++i) {
    if (List(i) == text) exact = i;
  }
  const bool differs = text != editText_;
  editText_ = std::move(text);
  // Selecting quietly skips both Click and SelectionChanged, so the new edit text is not
  // overwritten by an item's text.
  SelectQuietly(exact);
  if (differs) Change();
  return true;
}

void ComboBox::Clear() {
  ListControl::Clear();
  if (IsEditable()) editText_.clear();
}

void ComboBox::SelectionChanged() {
  // Only an editable combo copies the item; a drop-down list reads its Text from the list itself.
  if (IsEditable() && ListIndex() != kNoItem) editText_ = List(ListIndex());
}

void CheckBox::SetValue(int value) {
  if (value < kUnchecked || value > kGrayed) {
    throw std::out_of_range("check box value must be 0, 1 or 2");
  }
  if (value == value_) return;
  value_ = value;
  Click();
}

void OptionButton::SetValue(bool value) {
  // Clearing one option raises no event and leaves the others as they are.
  if (!value) {
    value_ = false;
    return;
  }
  if (value_) return;
  ClearOthers(*this, [this](OptionButton& other) {
    // Only options in the same container are cleared, and they raise no Click.
    if (other.Container() == Container()) other.value_ = false;
  });
  value_ = true;
  Click();
}

bool Image::LoadPicture(std::u16string_view path) {
  std::optional<Picture> loaded = ui::LoadPicture(path);
  // A failed load also drops the picture shown before.
  picture_ = loaded ? std::move(*loaded) : Picture{};
  return loaded.has_value();
}

TimerControl::TimerControl(std::u16string name, EventLoop& loop)
    : Control(std::move(name), Has::Nothing), timer_(loop) {
  // Forwards each tick of the loop's timer to this control's Tick event.
  timer_.Tick = [this] { Tick(); };
}

void TimerControl::SetInterval(Millis ms) {
  timer_.SetInterval(ms);
  Sync();
}

void TimerControl::Sync() {
  // A timer with no form counts as loaded, so it runs whenever it is enabled.
  const bool formLoaded = Parent() == nullptr || Parent()->IsLoaded();
  timer_.SetEnabled(Enabled() && formLoaded);
}

void ProgressBar::SetMin(int value) {
  min_ = value;
  // Raising Min above Max drags Max along, then the value is clamped again; for example, with 0,
  // 100 and a value of 50, SetMin(120) leaves Max and Value at 120.
  if (max_ < min_) max_ = min_;
  SetValue(value_);
}

void ProgressBar::SetMax(int value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  SetValue(value_);
}

void ProgressBar::SetValue(int value) {
  value_ = std::clamp(value, min_, max_);
}

}  // namespace quillet::ui
