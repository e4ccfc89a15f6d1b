// The wrapper's paste of HTML that comes from outside the control.
#include "editor/dhtml_edit.h"

#include "html/output_pipeline.h"
#include "html/plain_text_html.h"
#include "html/script_free.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"

namespace quillet::editor {
namespace {

// The office markup the clean-up question is put for, as in a loaded body.
bool CarriesOfficeMarkup(std::u16string_view html) {
  return text::FindIgnoreCase(html, u"<o:p></o:p>") != text::kNotFound;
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
