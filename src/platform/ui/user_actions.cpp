/*
 * Acts out a person's input on forms, controls and toolbars by calling the same setters and event
 * members the controls use. It first checks Control::IsReachable, or, for key presses and the
 * close box, that the form is loaded, visible and enabled. Click picks its behavior by the
 * control's dynamic type and throws for a kind it does not handle. Type goes one character at a
 * time through SetSelText, so each character raises its own events and the MaxLength limit
 * applies.
 */
#include "platform/ui/user_actions.h"

#include <stdexcept>
#include <string>

#include "platform/text/text.h"

namespace quillet::ui::user {

namespace {

void RequireReachable(const Control& control) {
  if (!control.IsReachable()) {
    throw std::logic_error("a person cannot reach control " + text::ToUtf8(control.Name()) +
                           ": it, a container or its form is hidden or disabled");
  }
}

void RequireShown(const Form& form) {
  if (!form.IsLoaded() || !form.Visible() || !form.Enabled()) {
    throw std::logic_error("form " + text::ToUtf8(form.Name()) + " is not shown");
  }
}

// A missing or unreachable default or cancel button is not an error: the key press does nothing
// and answers false.
bool PressIfReachable(CommandButton* button) {
  if (button == nullptr || !button->IsReachable()) return false;
  button->SetFocus();
  button->Click();
  return true;
}

}  // namespace

void Click(Control& control) {
  RequireReachable(control);
  // The casts are tried in this order, so a control that matches more than one kind gets the first
  // matching branch.
  if (auto* button = dynamic_cast<CommandButton*>(&control)) {
    button->SetFocus();
    button->Click();
  } else if (auto* check = dynamic_cast<CheckBox*>(&control)) {
    check->SetFocus();
    // Any value other than kChecked, a grayed one included, becomes kChecked.
    check->SetValue(check->Value() == CheckBox::kChecked ? CheckBox::kUnchecked
                                                         : CheckBox::kChecked);
  } else if (auto* option = dynamic_cast<OptionButton*>(&control)) {
    option->SetFocus();
    option->SetValue(true);
  } else if (auto* label = dynamic_cast<Label*>(&control)) {
    // A label, picture box or image only raises Click; none of them takes focus.
    label->Click();
  } else if (auto* picture = dynamic_cast<PictureBox*>(&control)) {
    picture->Click();
  } else if (auto* image = dynamic_cast<Image*>(&control)) {
    image->Click();
  } else if (auto* list = dynamic_cast<ListControl*>(&control)) {
    // Clicking a list or text box only focuses it; choosing an item or typing needs Choose or
    // Type.
    list->SetFocus();
  } else if (auto* box = dynamic_cast<TextBox*>(&control)) {
    box->SetFocus();
  } else {
    throw std::logic_error("control " + text::ToUtf8(control.Name()) + " cannot be clicked");
  }
}

void Type(TextBox& box, std::u16string_view text) {
  RequireReachable(box);
  box.SetFocus();
  for (const char16_t ch : text) {
    // kept is the length that will remain once the selection is replaced, so a character is
    // refused only when the text would grow past MaxLength. For example, with MaxLength 5 and 5
    // characters of which 2 are selected, kept is 3 and the character is accepted. MaxLength 0
    // means no limit. A refused character is skipped and the loop goes on.
    const std::size_t kept = box.Text().size() - box.SelLength();
    if (box.MaxLength() != 0 && kept >= box.MaxLength()) continue;
    box.SetSelText(std::u16string_view(&ch, 1));
  }
}

void ReplaceText(TextBox& box, std::u16string_view text) {
  RequireReachable(box);
  box.SetFocus();
  // Selecting after SetFocus overrides any selection a GotFocus handler made.
  box.SelectAll();
  // Type with empty text would never enter its loop and so would leave the selected text in place;
  // clearing therefore replaces the selection here.
  if (text.empty()) {
    box.SetSelText(u"");
    return;
  }
  Type(box, text);
}

void Type(ComboBox& combo, std::u16string_view text) {
  RequireReachable(combo);
  if (!combo.IsEditable()) {
    throw std::logic_error("a drop-down list cannot be typed into");
  }
  combo.SetFocus();
  // The whole text is set in one call rather than character by character, and no length limit is
  // checked here.
  combo.SetText(std::u16string(text));
}

void Choose(ListControl& list, std::size_t index) {
  RequireReachable(list);
  // The index is checked before focusing, so a bad index leaves the focus where it was.
  if (index >= list.ListCount()) throw std::out_of_range("no list item at that position");
  list.SetFocus();
  list.SetListIndex(index);
}

void Choose(ListControl& list, std::u16string_view item) {
  // The lookup comes before the reachability check, so a missing item throws out_of_range even on
  // a list a person cannot reach.
  const std::size_t index = list.FindItem(item);
  if (index == kNoItem) {
    throw std::out_of_range("the list has no item " + text::ToUtf8(item));
  }
  Choose(list, index);
}

bool PressEnter(Form& form) {
  RequireShown(form);
  CommandButton* found = nullptr;
  // The first default button in ForEachControl's order is the one taken. Reachability is checked
  // only on that button, so an unreachable default button is not replaced by a later one and
  // nothing is pressed.
  form.ForEachControl([&](Control& control) {
    auto* button = dynamic_cast<CommandButton*>(&control);
    if (found == nullptr && button != nullptr && button->Default()) found = button;
  });
  return PressIfReachable(found);
}

bool PressEscape(Form& form) {
  RequireShown(form);
  CommandButton* found = nullptr;
  form.ForEachControl([&](Control& control) {
    auto* button = dynamic_cast<CommandButton*>(&control);
    if (found == nullptr && button != nullptr && button->Cancel()) found = button;
  });
  return PressIfReachable(found);
}

bool CloseBox(Form& form) {
  RequireShown(form);
  // Form::Unload decides whether the form unloads; its answer is passed on.
  return form.Unload(UnloadMode::CloseBox);
}

void ClickButton(Toolbar& toolbar, std::u16string_view key) {
  RequireReachable(toolbar);
  const std::size_t position = toolbar.IndexOf(key);
  if (position == Toolbar::kNoButton) {
    throw std::out_of_range("no toolbar button has the key " + text::ToUtf8(key));
  }
  ToolbarButton& button = toolbar.At(position);
  // The key lookup can succeed and the click still be refused when the button is hidden, disabled
  // or a separator.
  if (!button.visible || !button.enabled || button.IsSeparator()) {
    throw std::logic_error("a person cannot click toolbar button " + text::ToUtf8(key));
  }
  if (button.style == ButtonStyle::Check) {
    button.value =
        button.value == ButtonValue::Pressed ? ButtonValue::Unpressed : ButtonValue::Pressed;
  } else if (button.style == ButtonStyle::ButtonGroup) {
    // Walks left while the neighbors are group buttons and releases them; the test i-- > 0 stops
    // after position 0 without wrapping. Any other style ends the group. For example, with styles
    // [Group, Group, Default, Group, Group] and position 3, only position 4 is released and then
    // position 3 is pressed.
    for (std::size_t i = position; i-- > 0 && toolbar.At(i).style == ButtonStyle::ButtonGroup;) {
      toolbar.At(i).value = ButtonValue::Unpressed;
    }
    for (std::size_t i = position + 1;
         i < toolbar.Count() && toolbar.At(i).style == ButtonStyle::ButtonGroup; ++i) {
      toolbar.At(i).value = ButtonValue::Unpressed;
    }
    button.value = ButtonValue::Pressed;
  }
  // The event is raised after the value changes, so handlers see the new value. A Default-style
  // button reaches here with its value unchanged.
  toolbar.ButtonClick(button);
}

void Customize(Toolbar& toolbar, const std::function<void(Toolbar&)>& edit) {
  RequireReachable(toolbar);
  // The switch is checked before edit runs, so a refused customize changes nothing. Change is
  // raised even when edit leaves the order as it was.
  if (!toolbar.AllowCustomize()) throw std::logic_error("the toolbar may not be customized");
  edit(toolbar);
  toolbar.Change();
}

}  // namespace quillet::ui::user
