/*
 * Sets up the HTML source dialog. The text box is multi-line, OK is the default button and Cancel
 * the cancel button, each wired to its click handler, and the form is localized on load.
 */
#include "dialogs/frm_html.h"

#include "config/localize.h"

namespace quillet::dialogs {

frmHtml::frmHtml() : OkCancelForm(u"frmHtml") {
  SetCaption(u"HTML");
  SetTag(u"htm");
  TextHTML.SetMultiLine(true);
  lblHtml.SetCaption(u"&HTML:");
  lblHtml.SetTag(u"htm1");
  cmdOK.SetCaption(u"OK");
  cmdOK.SetTag(u"stdOK");
  cmdOK.SetDefault(true);
  cmdCancel.SetCaption(u"Cancel");
  cmdCancel.SetTag(u"stdCancel");
  cmdCancel.SetCancel(true);
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmHtml::Form_Load() {
  Localize();
}

void frmHtml::Localize() {
  config::LocalizeForm(*this);
}

}  // namespace quillet::dialogs
