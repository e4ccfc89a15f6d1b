// The wrapper's paste of HTML that comes from outside the control.
#include "editor/dhtml_edit.h"

#include <algorithm>
#include <initializer_list>

#include "html/output_pipeline.h"
#include "html/plain_text_html.h"
#include "html/script_free.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"

namespace quillet::editor {
namespace {

// Office markup a pasted piece carries: besides the empty o:p elements a loaded body is
// asked about, a piece copied from an office program without them (a table) still carries
// its styles, classes and conditional blocks.
bool CarriesOfficeMarkup(std::u16string_view html) {
  return std::ranges::any_of(
      std::initializer_list<std::u16string_view>{u"<o:p></o:p>", u"mso-", u"class=Mso",
                                                 u"class=\"Mso", u"<!--[if"},
      [&](std::u16string_view needle) {
        return text::FindIgnoreCase(html, needle) != text::kNotFound;
      });
}

}  // namespace

void CDhtmlEdit::PasteHtml(std::u16string_view html, bool askAboutOffice) {
  if (component_ == nullptr) return;
  // Read as a document of its own: a whole page's head stays out, and nothing in the piece
  // can close or reach into the person's document.
  engine::Document piece;
  piece.setDocumentHTML(html);
  engine::Element& body = *piece.body();
  if (sourceView_) {
    component_->PasteHtml(html::PlainTextAsHtml(body.innerText()));
    return;
  }
  if (askAboutOffice && CarriesOfficeMarkup(body.innerHTML()) &&
      AskToClean(false) == ui::msgbox::kYes) {
    html::CleanHtml(body, nullptr, OfficeCleanupOption());
  }
  html::RemoveScripting(body);
  component_->PasteHtml(body.innerHTML());
}

}  // namespace quillet::editor
