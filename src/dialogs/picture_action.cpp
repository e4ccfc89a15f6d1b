// The picture action: reads the selected picture into frmImage and puts the picture the
// dialog describes in place of the selection. The attributes the dialog does not manage
// (class, id, title, style, usemap, data-...) stay with the picture.
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "dialogs/attribute_text.h"
#include "dialogs/editing_actions.h"
#include "dialogs/frm_image.h"
#include "dialogs/selection_edit.h"
#include "dialogs/upload_handoff.h"
#include "html/file_functions.h"
#include "html/guarded.h"
#include "platform/text/text.h"

namespace quillet::dialogs {
namespace {

using html::Step;

// The attributes the dialog manages, in the order they are written, with their fields.
struct Managed {
  std::u16string_view name;
  std::u16string_view field;  // empty: not a number field
};
constexpr std::array<Managed, 8> kManaged = {{{u"SRC", {}},
                                              {u"ALT", {}},
                                              {u"ALIGN", {}},
                                              {u"WIDTH", u"txtWidth"},
                                              {u"HEIGHT", u"txtHeight"},
                                              {u"BORDER", u"txtBorder"},
                                              {u"HSPACE", u"txtHorzSpacing"},
                                              {u"VSPACE", u"txtVertSpacing"}}};

bool IsManaged(std::u16string_view name) {
  for (const Managed& m : kManaged) {
    if (text::EqualsIgnoreCase(m.name, name)) return true;
  }
  return false;
}

// The selected picture, or null.
engine::ElementPtr SelectedPicture(const editing::EditingComponent& component) {
  auto range = component.DOM().selection().createRange();
  const auto* control = std::get_if<editing::ControlRange>(&range);
  if (control == nullptr) return nullptr;
  engine::ElementPtr element = control->commonParentElement();
  return element && element->tagId() == engine::TagId::IMG ? element : nullptr;
}

std::u16string ValueOf(const engine::ElementPtr& picture, std::u16string_view name) {
  if (!picture) return {};
  return picture->getAttribute(name).value_or(std::u16string());
}

// The attributes of the old picture the dialog leaves alone, written as they stand.
std::u16string UnmanagedAttributes(const engine::ElementPtr& picture) {
  std::u16string written;
  if (!picture) return written;
  for (const engine::Attribute& a : picture->attributes()) {
    if (IsManaged(a.name)) continue;
    if (a.hasValue) {
      written += AttributeText(a.name, a.value);
    } else {
      written += u' ';
      written += text::ToLower(a.name);
    }
  }
  return written;
}

}  // namespace

void InsertPicture(editing::EditingComponent& component) {
  const ScopedUploadEditor uploadEditor(&component);
  engine::ElementPtr old;
  Step([&] { old = SelectedPicture(component); });

  frmImage dialog;
  Step([&] { dialog.Load(); });
  Step([&] {
    std::u16string src = ValueOf(old, u"src");
    html::SlashesForBackslashes(src);
    if (!src.empty()) dialog.SetTxtURL(src);
    if (const std::u16string alt = ValueOf(old, u"alt"); !alt.empty()) dialog.SetTitle(alt);
    if (const std::u16string align = ValueOf(old, u"align"); !align.empty())
      dialog.SetTxtAlign(align);
    for (const Managed& m : kManaged) {
      if (m.field.empty()) continue;
      if (std::u16string value = ValueOf(old, m.name); !value.empty())
        dialog.SetFieldText(m.field, std::move(value));
    }
  });
  Step([&] { dialog.Init(); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  Step([&] {
    if (dialog.Cancelled()) return;
    const std::u16string src = dialog.txtURL();
    if (src.empty()) return;
    // The managed attributes always go in this order, empty ones left out; the others
    // follow as the old picture had them.
    std::u16string picture = u"<IMG" + AttributeText(u"SRC", src);
    std::u16string alt = dialog.Title();
    html::SlashesForBackslashes(alt);
    if (!alt.empty()) picture += AttributeText(u"ALT", alt);
    const std::u16string align = dialog.txtAlign();
    if (!align.empty()) picture += AttributeText(u"ALIGN", align);
    for (const Managed& m : kManaged) {
      if (m.field.empty()) continue;
      const std::u16string value = dialog.FieldText(m.field);
      if (!value.empty()) picture += AttributeText(m.name, value);
    }
    picture += UnmanagedAttributes(old) + u">";
    component.ChangeAsOneStep([&] { InsertHtmlAtSelection(component, picture, true); });
  });
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
