#include "editor/dhtml_edit.h"

#include <algorithm>
#include <initializer_list>

#include "config/localize.h"
#include "config/msgbox.h"
#include "config/wddx.h"
#include "dialogs/editing_actions.h"
#include "html/element_access.h"
#include "html/file_functions.h"
#include "html/guarded.h"
#include "html/output_pipeline.h"
#include "html/page_location.h"
#include "html/parse_html.h"
#include "html/protect_content.h"
#include "platform/access/access.h"
#include "platform/editing/tree_edit.h"
#include "platform/engine/serializer.h"
#include "platform/engine/style.h"
#include "platform/text/number.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"
#include "spelling/spell_check.h"
#include "tables/table_menu.h"

namespace quillet::editor {
using html::Step;

namespace {

constexpr std::u16string_view kEmptyDocumentBody = u"\r\n<P>&nbsp;</P>";

// Whether the element's innerHTML holds any of the needles, ignoring case, searched as it is
// written rather than in a copy: the pieces are gathered into a window, which is searched
// when full and keeps its tail for a match that straddles two windows.
bool InnerHtmlContains(const engine::Element& element,
                       std::initializer_list<std::u16string_view> needles) {
  constexpr std::size_t kWindow = 32 * 1024;
  std::size_t overlap = 0;
  for (std::u16string_view needle : needles)
    overlap = std::max(overlap, needle.size() - 1);
  bool found = false;
  std::u16string window;
  const auto search = [&] {
    found = std::ranges::any_of(needles, [&](std::u16string_view needle) {
      return text::FindIgnoreCase(window, needle) != text::kNotFound;
    });
    window.erase(0, window.size() - std::min(window.size(), overlap));
  };
  engine::WriteInnerHtml(element, [&](std::u16string_view piece) {
    if (found) return;
    window.append(piece);
    if (window.size() >= kWindow) search();
  });
  if (!found) search();
  return found;
}

// Elements whose content the engine reads verbatim up to their end tag.
constexpr std::u16string_view kRawTextTags[] = {u"SCRIPT", u"STYLE",   u"TEXTAREA", u"TITLE",
                                                u"XMP",    u"COMMENT", u"PLAINTEXT"};

constexpr bool EndsTagName(char16_t c) {
  return html::IsTagBlank(c) || c == u'/' || c == u'>';
}

// True when "<" + name, ignoring case, stands at html[at] as a whole tag name.
bool TagNameAt(std::u16string_view html, std::size_t at, std::u16string_view name) {
  const std::size_t after = at + 1 + name.size();
  return after < html.size() && html[at] == u'<' &&
         text::EqualsIgnoreCase(html.substr(at + 1, name.size()), name) && EndsTagName(html[after]);
}

// The "<" of the document tag called name: a whole tag name outside comments, with a ">"
// after it; kNotFound when there is none. A "<name" without them is text, not that tag.
std::size_t FindDocumentTag(std::u16string_view html, std::u16string_view name) {
  std::u16string look = u"<";
  look += name;
  std::size_t comment = html.find(u"<!--");
  for (std::size_t from = 0;;) {
    const std::size_t at = text::FindIgnoreCase(html, look, from);
    if (at == text::kNotFound) return text::kNotFound;
    // A comment runs to the next "-->"; without one its "<!--" is text.
    bool inComment = false;
    while (comment < at) {
      const std::size_t end = html.find(u"-->", comment + 4);
      if (end == text::kNotFound) {
        comment = text::kNotFound;
        break;
      }
      comment = html.find(u"<!--", end + 3);
      if (end + 3 > at) {
        inComment = true;
        from = end + 3;
        break;
      }
    }
    if (inComment) continue;
    if (TagNameAt(html, at, name)) {
      return html.find(u'>', at) == text::kNotFound ? text::kNotFound : at;
    }
    from = at + 1;
  }
}

// The raw-text element that html leaves open at its end, read as the engine reads it, or
// an empty text.
std::u16string_view OpenRawTextElement(std::u16string_view html) {
  html::StartTagReader tags(html);
  const std::size_t lastCommentEnd = html.rfind(u"-->");
  for (std::size_t p = html.find(u'<'); p != text::kNotFound; p = html.find(u'<', p)) {
    if (html.substr(p).starts_with(u"<!--")) {
      p = html::AfterComment(html, p, lastCommentEnd);
      continue;
    }
    const auto raw = std::ranges::find_if(
        kRawTextTags, [&](std::u16string_view name) { return TagNameAt(html, p, name); });
    if (raw == std::end(kRawTextTags)) {
      ++p;
      continue;
    }
    const std::size_t tagEnd = tags.End(p);
    if (tagEnd == text::kNotFound) return {};  // the tag itself does not end
    std::size_t close = tagEnd;
    for (;;) {
      close = text::FindIgnoreCase(html, u"</" + std::u16string(*raw), close + 1);
      if (close == text::kNotFound) return *raw;
      const std::size_t after = close + 2 + raw->size();
      if (after == html.size() || EndsTagName(html[after])) break;
    }
    p = close + 2;
  }
  return {};
}

// How a fragment ends so that nothing in it reads on into the "</BODY>" written after it:
// an open raw-text element is closed, and every "<" after the last ">" (a tag that never
// ends) is written as "&lt;", which the engine reads as the text it would be with no more
// markup after it. The fragment is html's first keep characters followed by tail.
struct FragmentEnd {
  std::size_t keep = 0;
  std::u16string tail;
};

FragmentEnd EndFragment(std::u16string_view html) {
  const std::u16string_view raw = OpenRawTextElement(html);
  if (!raw.empty()) return {html.size(), u"</" + std::u16string(raw) + u">"};
  const std::size_t lastGt = html.rfind(u'>');
  const std::size_t open = html.find(u'<', lastGt == text::kNotFound ? 0 : lastGt + 1);
  if (open == text::kNotFound) return {html.size(), {}};
  FragmentEnd end{open, {}};
  for (const char16_t c : html.substr(open)) {
    if (c == u'<') {
      end.tail += u"&lt;";
    } else {
      end.tail += c;
    }
  }
  return end;
}

}  // namespace

std::u16string MisspellingStyleRule(std::u16string_view picture) {
  if (picture.empty()) return {};
  return u"SPAN.ovMisspelled {BACKGROUND-IMAGE: url(" + html::ResolveUrl(picture) +
         u");BACKGROUND-POSITION: bottom left;BACKGROUND-REPEAT: repeat-x}";
}

std::u16string BuildEditorDocument(std::u16string html, std::u16string_view styleBlock) {
  // Built where the text stands: a long document is not copied, and only moved along when
  // something goes before it.
  const std::size_t body = FindDocumentTag(html, u"BODY");
  if (body == text::kNotFound) {
    const FragmentEnd end = EndFragment(html);
    html.resize(end.keep);
    html.append(end.tail);
    html.append(u"</BODY>");
    std::u16string head = u"<HEAD>";
    head.append(styleBlock);
    head.append(u"</HEAD><BODY>");
    html.insert(0, head);
    return html;
  }
  const std::size_t head = FindDocumentTag(html, u"HEAD");
  if (head != text::kNotFound) {
    const std::size_t close = html.find(u'>', head);
    html.insert(close + 1, styleBlock);
    return html;
  }
  std::u16string wrapped = u"<HEAD>";
  wrapped.append(styleBlock);
  wrapped.append(u"</HEAD>");
  html.insert(body, wrapped);
  return html;
}

CDhtmlEdit::CDhtmlEdit() : options_(std::make_shared<config::CXml>()) {}

CDhtmlEdit::~CDhtmlEdit() {
  if (component_ != nullptr) {
    component_->DocumentComplete = nullptr;
    component_->ShowContextMenu = nullptr;
    component_->ContextMenuAction = nullptr;
  }
  spelling::UnloadSpellCheck();
}

void CDhtmlEdit::Init(editing::EditingComponent& component) {
  component_ = &component;
  component_->DocumentComplete = [this] { DocumentComplete(); };
  component_->ShowContextMenu = [this](int /*x*/, int /*y*/) { ShowContextMenu(); };
  component_->ContextMenuAction = [this](int index) { ContextMenuAction(index); };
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
  return body != nullptr && InnerHtmlContains(*body, {u"<o:p></o:p>"});
}

bool CDhtmlEdit::BodyIsEmptyDocument() const {
  engine::Element* body = Body();
  if (body == nullptr) return false;
  // Filtering only removes, and only where the editor's attributes, comments or protection
  // wrappers stand: a longer body without them is not written out just to be told apart.
  if (engine::InnerHtmlSize(*body) > kEmptyDocumentBody.size() &&
      !InnerHtmlContains(*body,
                         {u"DESIGNTIME", u"TRIEDITCOMMENT-", u"Safe Tag", html::kProtectCloser})) {
    return false;
  }
  return GetFilteredBodyHtml() == kEmptyDocumentBody;
}

void CDhtmlEdit::SetHighlight(bool show) {
  // The misspelling highlight exists only while spelling runs in the background.
  if (!backgroundSpelling_ || component_ == nullptr) return;
  if (show) {
    spelling::RestoreHighlight(*component_);
  } else {
    spelling::HideHighlight(*component_);
  }
}

void CDhtmlEdit::SpellCheck() {
  if (component_ != nullptr) spelling::SpellCheck(*component_);
}

void CDhtmlEdit::SpellCheckInBackground(bool on) {
  if (component_ == nullptr) return;
  spelling::SpellCheckInBackground(*component_, on);
  backgroundSpelling_ = on && spelling::IsBackgroundSpellCheckStarted();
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

void CDhtmlEdit::SetBodyHTML(std::u16string htmlText) {
  if (sourceView_) SetViewAsHtml(false);
  const std::u16string picture =
      options_->AttrValue(u"spellcheck/as-you-type", u"mark-misspelled-src", u"wavyred.gif");
  const std::u16string rule = MisspellingStyleRule(picture);
  const std::u16string styleBlock = rule.empty() ? u"" : u"<STYLE>" + rule + u"</STYLE>";
  if (component_ == nullptr) return;
  // The text becomes the document where it stands, and goes once the engine has read it.
  const std::u16string document = BuildEditorDocument(std::move(htmlText), styleBlock);
  component_->DocumentHTML(document);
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
  // The outgoing HTML carries no misspelling marks; they come back afterwards.
  Step([&] { SetHighlight(false); });
  if (body != nullptr && static_cast<double>(engine::InnerHtmlSize(*body)) > threshold) {
    pendingTask_ = Task::PrepareOutgoingHtml;
    dialog.ExecuteLongTask(*this);
  } else {
    dialog.Load();
    PrepareOutgoingHtml();
  }
  dialog.Unload();
  progress_ = nullptr;
  Step([&] { SetHighlight(true); });
  return std::exchange(workingHtml_, std::u16string());
}

void CDhtmlEdit::PrepareOutgoingHtml() {
  engine::Element* live = Body();
  if (live == nullptr) return;
  html::OutgoingOptions options;
  options.mode = options_->AttrValue(u"filter", u"on-get", u"clean-html", config::kCaseLower);
  options.office = OfficeCleanupOption();
  options.scriptFree =
      access::ScriptFreeValues() ||
      text::EqualsIgnoreCase(options_->AttrValue(u"filter", u"scripts", u"keep"), u"remove");
  options_->GetValueList(u"filter/remove/end-tag", options.removeEndTags);
  options_->GetValueList(u"filter/remove/attribute", options.removeAttributes);
  // The clean-up and the well-formedness pass rewrite the tree they are given: they work on
  // a copy, so that reading the value leaves the person's document, caret and selection as
  // they were. The minimal mode only writes the body out (unless scripts are taken out).
  engine::ElementPtr copy;
  if (!readsInPlace_ && (options.mode != u"minimal" || options.scriptFree))
    copy = std::static_pointer_cast<engine::Element>(editing::CloneNode(*live, true));
  engine::Element& body = copy ? *copy : *live;
  std::u16string face = defaultFontName_;
  workingHtml_ = html::PrepareOutgoingHtml(body, options, face, html::ThreadPageLocation().baseUrl,
                                           config::ThreadWddxLists().fontFaces, progress_);
}

void CDhtmlEdit::CleanHtml() {
  if (engine::Element* body = Body()) html::CleanHtml(*body, progress_, OfficeCleanupOption());
}

html::OfficeCleanup CDhtmlEdit::OfficeCleanupOption() const {
  return html::OfficeCleanupNamed(options_->AttrValue(u"filter", u"office", u"standard"));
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
  const int answer = AskToClean(fromMenu);
  if (answer == ui::msgbox::kYes) {
    pendingTask_ = Task::CleanHtml;
    config::frmMsgDlg dialog;
    progress_ = &dialog;
    // The clean-up is one undo step.
    if (component_ != nullptr) {
      component_->ChangeAsOneStep([&] { dialog.ExecuteLongTask(*this); });
    } else {
      dialog.ExecuteLongTask(*this);
    }
    dialog.Unload();
    progress_ = nullptr;
    workingHtml_.clear();
  }
  return answer;
}

int CDhtmlEdit::AskToClean(bool fromMenu) {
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
  return config::ShowMsgBox(message, ui::msgbox::kQuestion | ui::msgbox::kYesNo,
                            LocalizeString(u"filRHtml", u"Clean HTML Code"));
}

std::vector<std::u16string> CDhtmlEdit::MenuSuggestions() {
  if (!backgroundSpelling_ || component_ == nullptr) return {};
  if (!spellingAvailable_) spellingAvailable_ = spelling::IsSpellCheckAvailable();
  if (!*spellingAvailable_) return {};
  return spelling::SpellingSuggestionsForSelection(*component_);
}

void CDhtmlEdit::ShowContextMenu() {
  if (component_ == nullptr) return;
  std::vector<std::u16string> suggestions;
  Step([&] { suggestions = MenuSuggestions(); });
  // A failing step leaves the entries built so far; the component gets those.
  Step([&] { BuildContextMenu(menu_, *component_, suggestions, sourceView_); });
  Step([&] { component_->SetContextMenu(menu_.Texts(), menu_.States()); });
}

void CDhtmlEdit::ContextMenuAction(int index) {
  if (component_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= menu_.Count()) {
    return;
  }
  const int command = menu_.Commands()[static_cast<std::size_t>(index)];
  // The chosen entry's text, read before the action can build a new menu.
  const std::u16string text = menu_.Texts()[static_cast<std::size_t>(index)];
  editing::EditingComponent& component = *component_;
  Step([&] {
    switch (command) {
      case 0:  // a separator
        break;
      case tables::kTableProperties:
        tables::EditTableProperties(component);
        break;
      case tables::kCellProperties:
        tables::EditCellProperties(component);
        break;
      case kMenuSwitchView:
        SetViewAsHtml(!sourceView_);
        break;
      case kMenuEditHtml:
        dialogs::EditHtml(component);
        break;
      case kMenuHyperlink:
        dialogs::InsertHyperlink(component);
        break;
      case kMenuPicture:
        dialogs::InsertPicture(component);
        break;
      case kMenuReplaceSpelling:
        spelling::ReplaceSpelling(component, text);
        break;
      case kMenuCleanHtml:
        AskCleanHtml(true);
        break;
      default:
        // The state shown in the menu already told whether the command can run.
        component.ExecCommand(command, editing::kExecDontPrompt);
        break;
    }
  });
}

void CDhtmlEdit::DocumentComplete() {
  if (BodyIsEmptyDocument()) {
    if (engine::Element* body = Body()) body->setInnerText(u"");
  }
  if (documentCompleted) documentCompleted();
}

}  // namespace quillet::editor
