// The picture action: reads the selected picture into frmImage and puts the picture the
// dialog describes in place of the selection.
#include <string>
#include <string_view>

#include "dialogs/attribute_text.h"
#include "dialogs/editing_actions.h"
#include "dialogs/frm_image.h"
#include "dialogs/upload_handoff.h"
#include "html/document_helpers.h"
#include "html/file_functions.h"
#include "html/guarded.h"
#include "html/parse_html.h"

namespace quillet::dialogs {

using html::Step;

void InsertPicture(editing::EditingComponent& component) {
  const ScopedUploadEditor uploadEditor(&component);
  html::ImageTag old;
  Step([&] { old = html::ParseImageTag(html::GetSelectedHtml(component)); });

  frmImage dialog;
  Step([&] { dialog.Load(); });
  Step([&] {
    if (!old.src.empty()) dialog.SetTxtURL(old.src);
    if (!old.alt.empty()) dialog.SetTitle(old.alt);
    if (!old.align.empty()) dialog.SetTxtAlign(old.align);
    const std::pair<std::u16string_view, const std::u16string*> fields[] = {
        {u"txtWidth", &old.width},
        {u"txtHeight", &old.height},
        {u"txtBorder", &old.border},
        {u"txtHorzSpacing", &old.hspace},
        {u"txtVertSpacing", &old.vspace}};
    for (const auto& [field, value] : fields) {
      if (!value->empty()) dialog.SetFieldText(field, *value);
    }
  });
  Step([&] { dialog.Init(); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  Step([&] {
    if (dialog.Cancelled()) return;
    const std::u16string src = dialog.txtURL();
    if (src.empty()) return;
    // The attributes always go in this order; empty ones are left out.
    std::u16string picture = u"<IMG" + AttributeText(u"SRC", src);
    std::u16string alt = dialog.Title();
    html::SlashesForBackslashes(alt);
    if (!alt.empty()) picture += AttributeText(u"ALT", alt);
    const std::u16string align = dialog.txtAlign();
    if (!align.empty()) picture += AttributeText(u"ALIGN", align);
    const std::pair<std::u16string_view, std::u16string_view> numbers[] = {
        {u"WIDTH", u"txtWidth"},
        {u"HEIGHT", u"txtHeight"},
        {u"BORDER", u"txtBorder"},
        {u"HSPACE", u"txtHorzSpacing"},
        {u"VSPACE", u"txtVertSpacing"}};
    for (const auto& [name, field] : numbers) {
      const std::u16string value = dialog.FieldText(field);
      if (!value.empty()) picture += AttributeText(name, value);
    }
    picture += u">";
    html::ReplaceSelectionHtml(component, picture, true);
  });
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
