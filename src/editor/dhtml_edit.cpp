#include "editor/dhtml_edit.h"

#include <initializer_list>

#include "config/localize.h"
#include "config/msgbox.h"
#include "config/wddx.h"
#include "html/element_access.h"
#include "html/file_functions.h"
#include "html/guarded.h"
#include "html/output_pipeline.h"
#include "html/page_location.h"
#include "platform/engine/style.h"
#include "platform/text/number.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"

namespace quillet::editor {
using html::Step;

namespace {

constexpr std::u16string_view kEmptyDocumentBody = u"\r\n<P>&nbsp;</P>";

}  // namespace

std::u16string MisspellingStyleRule(std::u16string_view picture) {
  if (picture.empty()) return {};
  return u"SPAN.ovMisspelled {BACKGROUND-IMAGE: url(" + html::ResolveUrl(picture) +
         u");BACKGROUND-POSITION: bottom left;BACKGROUND-REPEAT: repeat-x}";
}

std::u16string BuildEditorDocument(std::u16string_view html, std::u16string_view styleBlock) {
  // Each form is built in one buffer of its final size: documents can be large.
  auto join = [](std::initializer_list<std::u16string_view> parts) {
    std::size_t size = 0;
    for (auto part : parts)
      size += part.size();
    std::u16string out;
    out.reserve(size);
    for (auto part : parts)
      out.append(part);
    return out;
  };
  const std::size_t body = text::FindIgnoreCase(html, u"<BODY");
  if (body == text::kNotFound) {
    return join({u"<HEAD>", styleBlock, u"</HEAD><BODY>", html, u"</BODY>"});
  }
  const std::size_t head = text::FindIgnoreCase(html, u"<HEAD");
  if (head != text::kNotFound) {
    const std::size_t close = html.find(u'>', head);
    if (close == text::kNotFound) return {};
    return join({html.substr(0, close + 1), styleBlock, html.substr(close + 1)});
  }
  if (html.find(u'>', body) == text::kNotFound) return {};
  return join({html.substr(0, body), u"<HEAD>", styleBlock, u"</HEAD>", html.substr(body)});
}

CDhtmlEdit::CDhtmlEdit() : options_(std::make_shared<config::CXml>()) {}

CDhtmlEdit::~CDhtmlEdit() {
  if (component_ != nullptr) component_->DocumentComplete = nullptr;
}

void CDhtmlEdit::Init(editing::EditingComponent& component) {
  component_ = &component;
  component_->DocumentComplete = [this] { DocumentComplete(); };
  pendingTask_ = Task::None;
}

void CDhtmlEdit::SetOptions(std::shared_ptr<config::CXml> options) {
  options_ = options ? std::move(options) : std::make_shared<config::CXml>();
}

engine::Element* CDhtmlEdit::Body() const {
  if (component_ == nullptr) return nullptr;
  return component_->DOM().body().get();
}

std::u16string CDhtmlEdit::GetFilteredBodyHtml() const {
  engine::Element* body = Body();
  return body == nullptr ? std::u16string() : html::FilterSourceCode(body->innerHTML());
}

bool CDhtmlEdit::HasOfficeMarkup() const {
  engine::Element* body = Body();
  return body != nullptr &&
         text::FindIgnoreCase(body->innerHTML(), u"<o:p></o:p>") != text::kNotFound;
}

void CDhtmlEdit::SetHighlight(bool /*show*/) {
  // The misspelling highlight exists only while spelling runs in the background.
  if (!backgroundSpelling_) return;
}

void CDhtmlEdit::SetViewAsHtml(bool value) {
  if (value == sourceView_) return;
  sourceView_ = value;
  engine::Element* body = Body();
  if (body == nullptr) return;
  auto bodyPtr = component_->DOM().body();
  if (value) {
    Step([&] { SetHighlight(false); });
    const std::u16string source = GetFilteredBodyHtml();
    Step([&] { body->setInnerText(source); });
    Step([&] {
      engine::Style style(bodyPtr);
      style.setFontFamily(u"monospace");
      style.setFontSize(u"10pt");
    });
  } else {
    std::u16string source = body->innerText();
    Step([&] { html::SetInnerHtml(*body, source); });
    Step([&] {
      engine::Style style(bodyPtr);
      style.setFontFamily(u"");
      style.setFontSize(u"");
    });
    Step([&] { SetHighlight(true); });
  }
}

void CDhtmlEdit::SetBodyHTML(std::u16string_view htmlText) {
  if (sourceView_) SetViewAsHtml(false);
  const std::u16string picture =
      options_->AttrValue(u"spellcheck/as-you-type", u"mark-misspelled-src", u"wavyred.gif");
  const std::u16string rule = MisspellingStyleRule(picture);
  const std::u16string styleBlock = rule.empty() ? u"" : u"<STYLE>" + rule + u"</STYLE>";
  if (component_ != nullptr) component_->DocumentHTML(BuildEditorDocument(htmlText, styleBlock));
}

std::u16string CDhtmlEdit::BodyHTML() {
  const bool wasSource = sourceView_;
  if (wasSource) SetViewAsHtml(false);
  SetHighlight(false);
  std::u16string result = GetFilteredBodyHtml();
  SetHighlight(true);
  if (wasSource) SetViewAsHtml(true);
  return result;
}

std::u16string CDhtmlEdit::OutgoingBodyHtml() {
  engine::Element* body = Body();
  const double threshold =
      text::LeadingNumber(options_->TextValue(u"filter/show-on-size", u"1024")).value_or(0.0);
  config::frmMsgDlg dialog;
  progress_ = &dialog;
  if (body != nullptr && static_cast<double>(body->innerHTML().size()) > threshold) {
    pendingTask_ = Task::PrepareOutgoingHtml;
    dialog.ExecuteLongTask(*this);
  } else {
    dialog.Load();
    PrepareOutgoingHtml();
  }
  dialog.Unload();
  progress_ = nullptr;
  return std::exchange(workingHtml_, std::u16string());
}

void CDhtmlEdit::PrepareOutgoingHtml() {
  engine::Element* body = Body();
  if (body == nullptr) return;
  html::OutgoingOptions options;
  options.mode = options_->AttrValue(u"filter", u"on-get", u"clean-html", config::kCaseLower);
  options_->GetValueList(u"filter/remove/end-tag", options.removeEndTags);
  options_->GetValueList(u"filter/remove/attribute", options.removeAttributes);
  std::u16string face = defaultFontName_;
  workingHtml_ = html::PrepareOutgoingHtml(*body, options, face, html::ThreadPageLocation().baseUrl,
                                           config::ThreadWddxLists().fontFaces, progress_);
}

void CDhtmlEdit::CleanHtml() {
  if (engine::Element* body = Body()) html::CleanHtml(*body, progress_);
}

void CDhtmlEdit::ExecuteTask() {
  const bool wasSource = sourceView_;
  if (wasSource) Step([&] { SetViewAsHtml(false); });
  Step([&] { SetHighlight(false); });
  if (progress_) progress_->Update();
  switch (pendingTask_) {
    case Task::CleanHtml:
      Step([&] { CleanHtml(); });
      Step([&] { SetHighlight(true); });
      if (progress_) progress_->Update();
      if (wasSource) Step([&] { SetViewAsHtml(true); });
      break;
    case Task::PrepareOutgoingHtml:
      Step([&] { PrepareOutgoingHtml(); });
      break;
    case Task::None:
      break;
  }
}

int CDhtmlEdit::CheckHtml() {
  if (sourceView_ || !HasOfficeMarkup()) return kNotAsked;
  return AskCleanHtml(false);
}

int CDhtmlEdit::AskCleanHtml(bool fromMenu) {
  using config::LocalizeString;
  std::u16string message;
  auto append = [&message](std::u16string_view separator, std::u16string_view text) {
    if (!message.empty()) message += separator;
    message += text;
  };
  if (fromMenu) {
    message = LocalizeString(
        u"filTxt1",
        u"Copying and pasting can result in HTML code that is unnecessary or incompatible.");
  } else {
    message = LocalizeString(u"filTxt2", u"HTML code generated by Office 2000 has been detected.");
    append(u"\r\n", LocalizeString(u"filTxt3",
                                   u"There is excessive HTML code that may prevent you from "
                                   u"changing text format."));
    append(u"\r\n\r\n", LocalizeString(u"filTxt4",
                                       u"You may clean the HTML code later by right-clicking and "
                                       u"selecting \"Clean HTML Code\"."));
  }
  append(u"\r\n\r\n", LocalizeString(u"filAsk", u"Do you want to clean the HTML code now?"));
  const int answer = config::ShowMsgBox(message, ui::msgbox::kQuestion | ui::msgbox::kYesNo,
                                        LocalizeString(u"filRHtml", u"Clean HTML Code"));
  if (answer == ui::msgbox::kYes) {
    pendingTask_ = Task::CleanHtml;
    config::frmMsgDlg dialog;
    progress_ = &dialog;
    dialog.ExecuteLongTask(*this);
    dialog.Unload();
    progress_ = nullptr;
    workingHtml_.clear();
  }
  return answer;
}

void CDhtmlEdit::DocumentComplete() {
  if (GetFilteredBodyHtml() == kEmptyDocumentBody) {
    if (engine::Element* body = Body()) body->setInnerText(u"");
  }
  if (documentCompleted) documentCompleted();
}

}  // namespace quillet::editor
