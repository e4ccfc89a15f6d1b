// The toolbar and its popup menus at work: building the toolbar from the group
// properties, button clicks and menu choices turned into component commands and dialogs,
// the menus' check marks, and button states that follow the document.
#include <string>

#include "config/progress_dialog.h"
#include "control/quillet_control.h"
#include "control/toolbar_arrangement.h"
#include "control/toolbar_design.h"
#include "dialogs/editing_actions.h"
#include "html/do_command.h"
#include "html/document_helpers.h"
#include "html/guarded.h"
#include "platform/text/text.h"
#include "tables/color_lib.h"
#include "tables/table_menu.h"

namespace quillet::control {
using html::Step;

namespace {

// The menus hang two screen pixels below their button.
constexpr ui::Twips kMenuGap = 2 * ui::kTwipsPerPixel;

// Font sizes go to the component as decimal text, for example 3 becomes u"3".
std::u16string DecimalText(int value) {
  return text::FromUtf8(std::to_string(value));
}

// A VT_NULL answer from a GET command is treated as having no single value; the callers then fall
// back to the control's default property.
bool IsNull(const com::Variant& value) {
  return value.Type() == com::VT_NULL;
}

}  // namespace

void Quillet::BuildToolbar() {
  auto& toolbar = surface_.Toolbar1;
  // A button that is not there any more throws and ends the build here.
  for (const ButtonGroup group : GroupRemovalOrder()) {
    if (!Buttons(group)) RemoveGroupButtons(toolbar, group);
  }
  // Separators are collapsed only after all removals, once the groups have left gaps behind.
  CollapseSeparators(toolbar);
  // A saved arrangement is restored only when the toolbar allows customizing.
  if (toolbar.AllowCustomize()) RestoreToolbarArrangement(toolbar);
}

void Quillet::Toolbar1_Change() {
  // Saves the arrangement after each user change to the toolbar, so the next restore in
  // BuildToolbar finds it.
  Step([&] { SaveToolbarArrangement(surface_.Toolbar1); });
}

void Quillet::ShowFontFaceButton(bool offered) {
  auto& toolbar = surface_.Toolbar1;
  if (toolbar.IndexOf(u"FontFace") == ui::Toolbar::kNoButton) return;
  auto& button = toolbar.Item(u"FontFace");
  button.enabled = offered;
  button.visible = offered;
}

void Quillet::PressSpellAsYouType() {
  auto& toolbar = surface_.Toolbar1;
  const std::size_t position = toolbar.IndexOf(u"SpellAYT");
  if (position == ui::Toolbar::kNoButton) return;
  ui::ToolbarButton& button = toolbar.At(position);
  // Marked pressed first, because the click handler reads the pressed state to switch background
  // checking on.
  button.value = ui::ButtonValue::Pressed;
  Toolbar1_ButtonClick(button);
}

bool Quillet::ClickButton(std::u16string_view key) {
  auto& toolbar = surface_.Toolbar1;
  const std::size_t position = toolbar.IndexOf(key);
  if (position == ui::Toolbar::kNoButton) return false;
  ui::ToolbarButton& button = toolbar.At(position);
  if (button.IsSeparator() || !button.visible || !button.enabled) return false;
  if (button.style == ui::ButtonStyle::Check) {
    button.value = button.value == ui::ButtonValue::Pressed ? ui::ButtonValue::Unpressed
                                                            : ui::ButtonValue::Pressed;
  } else if (button.style == ui::ButtonStyle::ButtonGroup) {
    const auto inGroup = [&](std::size_t i) {
      return toolbar.At(i).style == ui::ButtonStyle::ButtonGroup;
    };
    // The decrement in the test walks left from position - 1 down to 0 and stops at the first
    // button outside the group. For example, with position 5, where buttons 4 and 3 are group
    // buttons and 2 is not, it releases 4 and 3.
    for (std::size_t i = position; i-- > 0 && inGroup(i);) {
      toolbar.At(i).value = ui::ButtonValue::Unpressed;
    }
    // The same walk to the right, stopping at the toolbar's end or the first non-group button.
    for (std::size_t i = position + 1; i < toolbar.Count() && inGroup(i); ++i) {
      toolbar.At(i).value = ui::ButtonValue::Unpressed;
    }
    button.value = ui::ButtonValue::Pressed;
  }
  // Raised after the state change, so a handler sees the button's new value.
  toolbar.ButtonClick(button);
  return true;
}

void Quillet::Toolbar1_ButtonClick(ui::ToolbarButton& button) {
  // Modal dialogs run posted work, which may rebuild the toolbar: keep what is needed.
  const std::u16string key = button.key;
  const bool pressed = button.value == ui::ButtonValue::Pressed;
  Step([&] {
    // A direct row in the command table takes precedence over every named key below.
    if (const CommandRow* row = commands_.FindCommand(key); row != nullptr && row->direct) {
      html::DoCommand(component_, row->command);
    } else if (key == u"About") {
      config::frmAbout about;
      about.Show(ui::ShowMode::Modal);
    } else if (key == u"Find") {
      component_.ExecCommand(editing::DECMD_FINDTEXT);
    } else if (key == u"Spelling") {
      wrapper_.SpellCheck();
    } else if (key == u"SpellAYT") {
      wrapper_.SpellCheckInBackground(pressed);
    } else if (key == u"FontFace") {
      // Check marks are brought up to date before the menu opens, so they reflect the current
      // selection.
      UpdateFontFaceChecks();
      ShowMenuUnder(mnuPopupFontFace_, key);
    } else if (key == u"FontSize") {
      UpdateFontSizeChecks();
      ShowMenuUnder(mnuPopupFontSize_, key);
    } else if (key == u"FontColor") {
      ChooseFontColor();
    } else if (key == u"Bookmark") {
      dialogs::InsertBookmark(component_);
    } else if (key == u"Hyperlink") {
      dialogs::InsertHyperlink(component_);
    } else if (key == u"Picture") {
      dialogs::InsertPicture(component_);
    } else if (key == u"Table") {
      UpdateTableMenu();
      ShowMenuUnder(mnuPopupTable_, key);
    }
  });
}

void Quillet::ShowMenuUnder(ui::Menu& menu, std::u16string_view key) {
  const auto& toolbar = surface_.Toolbar1;
  const std::size_t position = toolbar.IndexOf(key);
  if (position == ui::Toolbar::kNoButton) return;
  const ui::Twips x = toolbar.ButtonLeft(position);
  // The menu opens at the button's left edge, one button height plus two pixels below the button's
  // top.
  const ui::Twips y = toolbar.ButtonTop(position) + toolbar.ButtonHeight() + kMenuGap;
  menu.Popup(x, y);
}

void Quillet::UpdateFontFaceChecks() {
  for (std::size_t i = 0; i < mnuPopupFontFace_.Count(); ++i) {
    mnuPopupFontFace_.Item(i).checked = false;
  }
  std::u16string current;
  // current stays empty when the command is disabled or its answer cannot be read as text, and
  // then no item is checked.
  if (html::IsCommandEnabled(component_, editing::DECMD_GETFONTNAME)) {
    const com::Variant value = component_.ExecCommand(editing::DECMD_GETFONTNAME);
    if (IsNull(value)) {
      current = fontName_;
    } else {
      com::Variant name;
      const com::Bstr* text =
          value.ChangeType(com::VT_BSTR, name) == com::S_OK ? name.Get<com::Bstr>() : nullptr;
      if (text != nullptr) current = *text;
    }
  }
  for (std::size_t i = 0; i < mnuPopupFontFace_.Count(); ++i) {
    ui::MenuItem& item = mnuPopupFontFace_.Item(i);
    // Matches the first caption found anywhere inside the reported name, ignoring case, and checks
    // only that one. For example, "arial, helvetica" checks an "Arial" item.
    if (text::FindIgnoreCase(current, item.caption) != text::kNotFound) {
      item.checked = true;
      return;
    }
  }
}

void Quillet::UpdateFontSizeChecks() {
  for (std::size_t i = 0; i < mnuPopupFontSize_.Count(); ++i) {
    mnuPopupFontSize_.Item(i).checked = false;
  }
  if (!html::IsCommandEnabled(component_, editing::DECMD_GETFONTSIZE)) return;
  const com::Variant value = component_.ExecCommand(editing::DECMD_GETFONTSIZE);
  // The control's FontSize is used when the component reports null.
  std::int32_t size = fontSize_;
  if (!IsNull(value)) {
    com::Variant number;
    const std::int32_t* read =
        value.ChangeType(com::VT_I4, number) == com::S_OK ? number.Get<std::int32_t>() : nullptr;
    if (read == nullptr) return;
    size = *read;
  }
  // The item index is the size itself, so size 3 checks item 3; negative or too-large sizes check
  // nothing.
  if (size >= 0 && static_cast<std::size_t>(size) < mnuPopupFontSize_.Count()) {
    mnuPopupFontSize_.Item(static_cast<std::size_t>(size)).checked = true;
  }
}

void Quillet::UpdateTableMenu() {
  const auto& commands = tables::TableMenuCommands();
  for (std::size_t i = 0; i < commands.size() && i < mnuPopupTable_.Count(); ++i) {
    // A zero entry has no command, and that item's enabled state is left as it is.
    if (commands[i] == 0) continue;
    mnuPopupTable_.Item(i).enabled = html::IsCommandEnabled(component_, commands[i]);
  }
}

void Quillet::mnuFontFace_Click(std::size_t index) {
  // Item 0 stands for the control's default FontName; every other item sends its own caption.
  const std::u16string name = index == 0 ? fontName_ : mnuPopupFontFace_.Item(index).caption;
  html::DoCommand(component_, editing::DECMD_SETFONTNAME, com::Variant(name));
}

void Quillet::mnuFontSize_Click(std::size_t index) {
  // Item 0 sends the FontSize property, and any other item sends its index as the size. For
  // example, item 5 sends "5".
  const int size = index == 0 ? fontSize_ : static_cast<int>(index);
  html::DoCommand(component_, editing::DECMD_SETFONTSIZE, com::Variant(DecimalText(size)));
}

void Quillet::mnuTable_Click(std::size_t index) {
  tables::TableMenuClick(component_, index);
}

void Quillet::ChooseFontColor() {
  const std::optional<ui::ColorRef> color = tables::ChooseColorDialog();
  // Nothing happens when the colour dialog returns no colour.
  if (!color) return;
  html::DoCommand(component_, editing::DECMD_SETFORECOLOR,
                  com::Variant(tables::ColorToHtml(*color)));
}

void Quillet::RefreshToolbar() {
  auto& toolbar = surface_.Toolbar1;
  for (std::size_t i = 0; i < commands_.Count(); ++i) {
    const CommandRow& row = commands_.Row(i);
    // Rows with command 0 have no state to query and are skipped.
    if (row.command == 0) continue;
    Step([&] {
      const std::size_t position = toolbar.IndexOf(row.key);
      if (position == ui::Toolbar::kNoButton) return;
      ui::ToolbarButton& button = toolbar.At(position);
      button.enabled = html::IsCommandEnabled(component_, row.command);
      // Only a latched status shows the button pressed; any other status releases it.
      button.value = component_.QueryStatus(row.command) == editing::kLatched
                         ? ui::ButtonValue::Pressed
                         : ui::ButtonValue::Unpressed;
    });
  }
}

}  // namespace quillet::control
