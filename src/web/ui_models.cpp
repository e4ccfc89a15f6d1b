/*
 * Builds the JSON models the page draws the user interface from, reading the platform's toolbar,
 * menus and forms without changing them. FormModel walks a form's controls and lets AddKindFields
 * pick each control's kind by its runtime type and add that kind's fields; controls it does not
 * recognise are left out. Geometry is converted from twips to whole pixels. ControlKey gives the
 * name under which a control is referred to, and the model uses it for a control's container too.
 */
#include "web/ui_models.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/web_browser.h"

namespace quillet::web {
namespace {

// Integer division, so any remainder below one pixel is dropped.
int Pixels(ui::Twips twips) {
  return twips / ui::kTwipsPerPixel;
}

// The Check, ButtonGroup and Separator styles map straight to a kind; any other style, including
// Default, becomes "menu" when the button's key is among menuKeys and "button" otherwise.
std::string_view ButtonKind(const ui::ToolbarButton& button,
                            const std::vector<std::u16string_view>& menuKeys) {
  switch (button.style) {
    case ui::ButtonStyle::Check:
      return "check";
    case ui::ButtonStyle::ButtonGroup:
      return "group";
    case ui::ButtonStyle::Separator:
      return "separator";
    case ui::ButtonStyle::Default:
      break;
  }
  const bool opensMenu = std::find(menuKeys.begin(), menuKeys.end(),
                                   std::u16string_view(button.key)) != menuKeys.end();
  return opensMenu ? "menu" : "button";
}

json::Value ItemsOf(const ui::ListControl& list) {
  json::Value items = json::Array();
  for (std::size_t i = 0; i < list.ListCount(); ++i)
    items.Push(list.List(i));
  return items;
}

// The platform's no-selection value is sent as -1, so the page always gets an integer.
json::Value ListIndexOf(const ui::ListControl& list) {
  return list.ListIndex() == ui::kNoItem ? json::Value(-1) : json::Value(list.ListIndex());
}

// The kind-specific fields; nullopt for kinds the page does not show.
std::optional<std::string_view> AddKindFields(const ui::Control& control, json::Value& model,
                                              const PictureLink& picture) {
  // The casts are tried in this order and the first that matches wins, so a class derived from one
  // tested earlier takes that earlier kind. Each branch adds its fields to model after the members
  // FormModel has already set.
  if (dynamic_cast<const ui::Label*>(&control)) return "label";
  if (dynamic_cast<const ui::Frame*>(&control)) return "frame";
  if (const auto* button = dynamic_cast<const ui::CommandButton*>(&control)) {
    if (button->Default()) model.Set("default", true);
    if (button->Cancel()) model.Set("cancel", true);
    return "button";
  }
  if (const auto* box = dynamic_cast<const ui::TextBox*>(&control)) {
    model.Set("text", box->Text());
    if (box->MultiLine()) model.Set("multiline", true);
    if (box->MaxLength() > 0) model.Set("maxLength", box->MaxLength());
    return "text";
  }
  if (const auto* list = dynamic_cast<const ui::ListBox*>(&control)) {
    model.Set("items", ItemsOf(*list));
    model.Set("listIndex", ListIndexOf(*list));
    return "list";
  }
  if (const auto* combo = dynamic_cast<const ui::ComboBox*>(&control)) {
    model.Set("text", combo->Text());
    model.Set("items", ItemsOf(*combo));
    model.Set("listIndex", ListIndexOf(*combo));
    model.Set("editable", combo->IsEditable());
    return "combo";
  }
  if (const auto* check = dynamic_cast<const ui::CheckBox*>(&control)) {
    model.Set("value", check->Value());
    return "check";
  }
  if (const auto* option = dynamic_cast<const ui::OptionButton*>(&control)) {
    // A check box sends its value as the control gives it, while an option button is reduced to 1
    // or 0.
    model.Set("value", option->Value() ? 1 : 0);
    return "option";
  }
  if (const auto* box = dynamic_cast<const ui::PictureBox*>(&control)) {
    // The picture is only linked when the box shows one and a PictureLink function was given;
    // otherwise the field is absent, not empty.
    if (!box->GetPicture().IsNone() && picture)
      model.Set("picture", picture(box->GetPicture().path));
    model.Set("backColor", box->BackColor());
    if (box->ShowsNoneSign()) model.Set("noneSign", true);
    return "picture";
  }
  if (const auto* image = dynamic_cast<const ui::Image*>(&control)) {
    if (!image->GetPicture().IsNone() && picture) {
      model.Set("picture", picture(image->GetPicture().path));
    }
    return "image";
  }
  if (const auto* line = dynamic_cast<const ui::Line*>(&control)) {
    model.Set("x1", Pixels(line->X1));
    model.Set("y1", Pixels(line->Y1));
    model.Set("x2", Pixels(line->X2));
    model.Set("y2", Pixels(line->Y2));
    return "line";
  }
  if (const auto* bar = dynamic_cast<const ui::ProgressBar*>(&control)) {
    model.Set("value", bar->Value());
    model.Set("min", bar->Min());
    model.Set("max", bar->Max());
    return "progress";
  }
  if (dynamic_cast<const ui::WebBrowser*>(&control)) return "browser";
  return std::nullopt;
}

}  // namespace

// The index's decimal digits are widened one by one to UTF-16, e.g. name Text1 with index 3 gives
// Text1(3); a control without an index keeps its bare name.
std::u16string ControlKey(const ui::Control& control) {
  std::u16string key = control.Name();
  if (const auto index = control.Index()) {
    key += u'(';
    for (const char c : std::to_string(*index))
      key += static_cast<char16_t>(c);
    key += u')';
  }
  return key;
}

json::Value ToolbarModel(const ui::Toolbar& toolbar,
                         const std::vector<std::u16string_view>& menuKeys) {
  json::Value buttons = json::Array();
  for (std::size_t i = 0; i < toolbar.Count(); ++i) {
    const ui::ToolbarButton& button = toolbar.At(i);
    json::Value model;
    model.Set("key", button.key);
    model.Set("kind", ButtonKind(button, menuKeys));
    model.Set("tip", button.toolTipText);
    model.Set("enabled", button.enabled);
    model.Set("pressed", button.value == ui::ButtonValue::Pressed);
    model.Set("visible", button.visible);
    buttons.Push(std::move(model));
  }
  return buttons;
}

json::Value MenuModel(const ui::Menu& menu, int x, int y,
                      std::optional<std::u16string_view> button) {
  json::Value items = json::Array();
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    const ui::MenuItem& item = menu.Item(i);
    json::Value model;
    // Separators are sent with an empty caption, whatever caption the item holds.
    model.Set("caption", item.IsSeparator() ? std::u16string() : item.caption);
    model.Set("enabled", item.enabled);
    model.Set("checked", item.checked);
    model.Set("visible", item.visible);
    model.Set("separator", item.IsSeparator());
    items.Push(std::move(model));
  }
  json::Value model;
  model.Set("items", std::move(items));
  model.Set("x", x);
  model.Set("y", y);
  model.Set("button", button ? json::Value(*button) : json::Value());
  return model;
}

json::Value ContextMenuModel(const std::vector<std::u16string>& texts,
                             const std::vector<int>& states, int x, int y) {
  json::Value items = json::Array();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool separator = texts[i].empty();
    json::Value model;
    model.Set("caption", texts[i]);
    // An entry is enabled only when it is not a separator and its state is 0; states shorter than
    // texts leave the remaining entries enabled. E.g. texts {"Cut", "", "Paste"} with states {0,
    // 0, 1} enable only Cut.
    model.Set("enabled", !separator && (i >= states.size() || states[i] == 0));
    model.Set("checked", false);
    model.Set("visible", true);
    model.Set("separator", separator);
    items.Push(std::move(model));
  }
  json::Value model;
  model.Set("items", std::move(items));
  model.Set("x", x);
  model.Set("y", y);
  model.Set("button", json::Value());
  return model;
}

json::Value FormModel(const ui::Form& form, int id, const PictureLink& picture) {
  json::Value controls = json::Array();
  form.ForEachControl([&](const ui::Control& control) {
    json::Value model;
    model.Set("name", control.Name());
    if (const auto index = control.Index()) model.Set("index", *index);
    // The placeholder keeps "kind" in its place after name and index, ahead of the fields
    // AddKindFields appends. Once the kind is known, the members are copied, that one slot is
    // rewritten and the value is rebuilt from them, which leaves the member order unchanged.
    const std::size_t kindAt = model.Members().size();
    model.Set("kind", "");
    const auto kind = AddKindFields(control, model, picture);
    // A control of an unrecognised kind is dropped whole: this lambda returns before it is pushed.
    if (!kind) return;
    json::Object members = model.Members();
    members[kindAt].second = json::Value(*kind);
    model = json::Value(std::move(members));
    model.Set("left", Pixels(control.Left()));
    model.Set("top", Pixels(control.Top()));
    model.Set("width", Pixels(control.Width()));
    model.Set("height", Pixels(control.Height()));
    // The container is named by ControlKey, the same key the page uses for the container's own
    // entry.
    if (control.Container() != nullptr) model.Set("container", ControlKey(*control.Container()));
    if (control.HasCaption()) model.Set("caption", control.Caption());
    model.Set("enabled", control.Enabled());
    model.Set("visible", control.Visible());
    controls.Push(std::move(model));
  });
  json::Value model;
  model.Set("id", id);
  model.Set("name", form.Name());
  model.Set("caption", form.Caption());
  model.Set("width", Pixels(form.Width()));
  model.Set("height", Pixels(form.Height()));
  model.Set("modal", form.IsModal());
  model.Set("controls", std::move(controls));
  return model;
}

}  // namespace quillet::web
