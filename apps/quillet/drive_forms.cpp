/*
 * Reads and operates the controls of a dialog form for drive commands. The Describe functions walk
 * the form's controls and print one line for each control of the kinds they cover, naming array
 * members with their index through NameOf. SetValue and Press resolve a written control name with
 * Find, then act through AsPerson, which refuses unreachable controls and turns a logic_error from
 * the control into a CommandFailed that carries the control's name.
 */
#include "apps/quillet/drive_forms.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "apps/quillet/drive_script.h"
#include "platform/text/text.h"
#include "platform/ui/user_actions.h"

namespace quillet::app::drive {
namespace {

std::string NameOf(const ui::Control& control) {
  std::string name = text::ToUtf8(control.Name());
  // Members of a control array carry an index, written after the name as in "optWidthUnits(1)".
  if (control.Index()) {
    name += '(';
    name += std::to_string(*control.Index());
    name += ')';
  }
  return name;
}

std::string Flags(const ui::Control& control) {
  std::string flags;
  if (!control.Enabled()) flags += " disabled";
  if (!control.Visible()) flags += " hidden";
  return flags;
}

// The value a person sees in a control, or nothing for kinds without one.
std::optional<std::u16string> ValueOf(const ui::Control& control) {
  if (const auto* box = dynamic_cast<const ui::TextBox*>(&control)) return box->Text();
  if (const auto* combo = dynamic_cast<const ui::ComboBox*>(&control)) return combo->Text();
  if (const auto* list = dynamic_cast<const ui::ListBox*>(&control)) return list->Text();
  // A check box prints its numeric state, so 0, 1 or 2; an option button prints 1 when set and 0
  // otherwise.
  if (const auto* check = dynamic_cast<const ui::CheckBox*>(&control)) {
    return text::FromUtf8(std::to_string(check->Value()));
  }
  if (const auto* option = dynamic_cast<const ui::OptionButton*>(&control)) {
    return option->Value() ? u"1" : u"0";
  }
  return std::nullopt;
}

// "name" or "name(3)".
ui::Control& Find(const ui::Form& form, std::u16string_view written) {
  std::u16string_view name = written;
  std::optional<std::size_t> index;
  const std::size_t open = written.find(u'(');
  // Only a trailing ")" together with a "(" makes an index, parsed by ParseCount from the text
  // between them; any other name is looked up whole with no index.
  if (open != std::u16string_view::npos && written.back() == u')') {
    name = written.substr(0, open);
    index = ParseCount(written.substr(open + 1, written.size() - open - 2), 0);
  }
  ui::Control* control = form.FindControl(name, index);
  if (control == nullptr) {
    throw CommandFailed(text::ToUtf8(form.Name()) + " has no control " + text::ToUtf8(written));
  }
  return *control;
}

std::vector<std::u16string> Entries(const ui::ListControl& list) {
  std::vector<std::u16string> entries;
  for (std::size_t i = 0; i < list.ListCount(); ++i)
    entries.push_back(list.List(i));
  return entries;
}

// A person's action on a control that cannot take it (disabled, hidden) fails the command.
template <class F>
void AsPerson(const ui::Control& control, F&& action) {
  if (!control.IsReachable()) {
    // The reason names hidden before disabled; a control that is enabled and visible yet
    // unreachable is blocked by its container.
    throw CommandFailed(NameOf(control) + " cannot be reached (" +
                        (control.Enabled() && control.Visible() ? std::string("its container")
                         : !control.Visible()                   ? std::string("hidden")
                                                                : std::string("disabled")) +
                        ")");
  }
  try {
    action();
  } catch (const std::logic_error& e) {
    throw CommandFailed(NameOf(control) + ": " + e.what());
  }
}

}  // namespace

std::string DescribeForm(const ui::Form& form) {
  std::string lines = "form " + text::ToUtf8(form.Name()) + " " + Quote(form.Caption()) + "\n";
  form.ForEachControl([&](const ui::Control& control) {
    const auto value = ValueOf(control);
    // Controls with no value, such as buttons and labels, are left out.
    if (!value) return;
    lines += NameOf(control) + " " + Quote(*value) + Flags(control) + "\n";
  });
  return lines;
}

std::string DescribeButtons(const ui::Form& form) {
  std::string lines;
  form.ForEachControl([&](const ui::Control& control) {
    const auto* button = dynamic_cast<const ui::CommandButton*>(&control);
    if (button == nullptr) return;
    lines += NameOf(control) + " " + Quote(button->Caption()) + Flags(control);
    if (button->Default()) lines += " default";
    if (button->Cancel()) lines += " cancel";
    lines += "\n";
  });
  return lines;
}

std::string DescribeLabels(const ui::Form& form) {
  std::string lines;
  form.ForEachControl([&](const ui::Control& control) {
    if (dynamic_cast<const ui::Label*>(&control) == nullptr &&
        dynamic_cast<const ui::Frame*>(&control) == nullptr) {
      return;
    }
    lines += NameOf(control) + " " + Quote(control.Caption()) + Flags(control) + "\n";
  });
  return lines;
}

std::string DescribeEntries(const ui::Form& form, std::u16string_view name) {
  const auto* list = dynamic_cast<const ui::ListControl*>(&Find(form, name));
  if (list == nullptr) throw CommandFailed(text::ToUtf8(name) + " is no list");
  std::string lines;
  for (std::size_t i = 0; i < list->ListCount(); ++i) {
    lines += std::to_string(i) + " " + Quote(list->List(i));
    // The selected entry is marked by comparing ListIndex with each index.
    if (list->ListIndex() == i) lines += " selected";
    lines += "\n";
  }
  return lines;
}

void SetValue(ui::Form& form, std::u16string_view name, std::u16string_view value) {
  ui::Control& control = Find(form, name);
  // The casts are tried in order, so a control is handled by the first kind it matches, starting
  // with a text box.
  if (auto* box = dynamic_cast<ui::TextBox*>(&control)) {
    return AsPerson(control, [&] { ui::user::ReplaceText(*box, value); });
  }
  if (auto* check = dynamic_cast<ui::CheckBox*>(&control)) {
    const std::size_t state = ParseCount(value, 0);
    // The value is range-checked before AsPerson, so an out-of-range state fails even on a
    // disabled box.
    if (state > 2) throw CommandFailed("a check box takes 0, 1 or 2");
    return AsPerson(control, [&] { check->SetValue(static_cast<int>(state)); });
  }
  if (auto* option = dynamic_cast<ui::OptionButton*>(&control)) {
    const std::size_t state = ParseCount(value, 0);
    if (state > 1) throw CommandFailed("an option button takes 0 or 1");
    return AsPerson(control, [&] {
      // Setting an option goes through a click, so it acts as a person's click would; clearing one
      // only sets its value to false.
      if (state == 1) {
        ui::user::Click(*option);
      } else {
        option->SetValue(false);
      }
    });
  }
  if (auto* list = dynamic_cast<ui::ListControl*>(&control)) {
    auto* combo = dynamic_cast<ui::ComboBox*>(list);
    // An editable combo takes the value as text unless it is "#" followed by at least one
    // character, which picks by index; a lone "#" is typed.
    const bool typed =
        combo != nullptr && combo->IsEditable() && !(value.size() > 1 && value.front() == u'#');
    return AsPerson(control, [&] {
      if (typed) {
        // An editable combo takes any text; one that names an entry chooses it.
        const std::vector<std::u16string> entries = Entries(*list);
        for (std::size_t i = 0; i < entries.size(); ++i) {
          // Text equal to an entry chooses that entry by its index instead of typing it.
          if (entries[i] == value) return ui::user::Choose(*list, i);
        }
        return ui::user::Type(*combo, value);
      }
      // Lists and non-editable combos resolve the entry with FindEntry over the entry texts.
      ui::user::Choose(*list, FindEntry(Entries(*list), value));
    });
  }
  // Controls matching none of the kinds above, such as command buttons, have no value to set.
  throw CommandFailed(NameOf(control) + " takes no value (press clicks it)");
}

void Press(ui::Form& form, std::u16string_view name) {
  ui::Control& control = Find(form, name);
  // Any reachable control can be clicked, not only buttons.
  AsPerson(control, [&] { ui::user::Click(control); });
}

}  // namespace quillet::app::drive
