// The hyperlink action: finds the link the selection lies in, shows frmHyperlink filled
// from it and puts the new link in place of the selection (or of the whole old link), or
// around the selected content when the person kept the text the dialog showed.
#include <string>
#include <variant>

#include "dialogs/attribute_text.h"
#include "dialogs/editing_actions.h"
#include "dialogs/frm_hyperlink.h"
#include "dialogs/selection_edit.h"
#include "html/element_access.h"
#include "html/file_functions.h"
#include "html/guarded.h"

namespace quillet::dialogs {
namespace {

using html::Step;

bool IsAnchor(const engine::Element& element) {
  return element.typeName() == "HTMLAnchorElement";
}

// What the selection says about the link to edit.
struct LinkContext {
  bool controlMode = false;
  bool selectedText = false;   // a text selection that is not empty
  std::u16string text;         // the link's content as the dialog shows it
  std::u16string prefix;       // formatting of the old link before the selected content
  std::u16string suffix;       // and after it
  engine::ElementPtr oldLink;  // the link the selection lies in
};

// Selects the element with its own tags, so that what is pasted next replaces it whole
// (a new link must not go inside the old one).
void SelectWhole(editing::TextRange& range, const engine::Element& element) {
  range.MoveToElementText(element);
  if (const engine::ElementPtr parent = element.parentElement()) {
    const std::size_t at = element.indexInParent();
    range.SetEnds({parent, at}, {parent, at + 1});
  }
  range.select();
}

// A text selection: the anchor is looked for among all the elements around the range's
// parent, however deep the formatting inside it, so that no link goes inside another. The
// range then covers the whole anchor, so that the old link is replaced whole.
void AnalyseText(editing::TextRange& range, LinkContext& link) {
  link.text = range.text();
  link.selectedText = !link.text.empty();
  std::u16string levelOneHtml;
  engine::ElementPtr element = range.parentElement();
  for (int level = 1; element && element->tagId() != engine::TagId::BODY;
       ++level, element = element->parentElement()) {
    if (level == 1) levelOneHtml = html::GetInnerHtml(*element);
    if (!IsAnchor(*element)) continue;
    const std::u16string anchorHtml = html::GetInnerHtml(*element);
    if (level == 1) {
      link.text = anchorHtml;
    } else {
      link.text = levelOneHtml;
      const std::size_t at = anchorHtml.find(levelOneHtml);
      if (at != std::u16string::npos) {
        link.prefix = anchorHtml.substr(0, at);
        link.suffix = anchorHtml.substr(at + levelOneHtml.size());
      }
    }
    link.oldLink = element;
    SelectWhole(range, *element);
    return;
  }
}

// A selected object is the link's content; the anchor is looked for up to three
// elements up from it. When there is one, the new link takes the old one's place, as for
// a text selection; otherwise the selected object is replaced by the new link around it.
void AnalyseControl(const editing::EditingComponent& component, const editing::ControlRange& range,
                    LinkContext& link) {
  link.controlMode = true;
  engine::ElementPtr element = range.commonParentElement();
  if (!element) return;
  link.text = html::GetOuterHtml(*element);
  for (int level = 1; element && level <= 3; ++level, element = element->parentElement()) {
    if (!IsAnchor(*element)) continue;
    link.text = html::GetInnerHtml(*element);
    link.oldLink = element;
    editing::TextRange whole = component.DOM().createTextRange();
    SelectWhole(whole, *element);
    return;
  }
}

std::u16string AttributeOf(const engine::ElementPtr& element, std::u16string_view name) {
  if (!element) return {};
  return element->getAttribute(name).value_or(std::u16string());
}

}  // namespace

void InsertHyperlink(editing::EditingComponent& component) {
  LinkContext link;
  Step([&] {
    auto range = component.DOM().selection().createRange();
    if (auto* text = std::get_if<editing::TextRange>(&range)) {
      AnalyseText(*text, link);
    } else if (auto* control = std::get_if<editing::ControlRange>(&range)) {
      AnalyseControl(component, *control, link);
    }
  });
  // The old link's values as the document holds them (character references read).
  std::u16string oldHref = AttributeOf(link.oldLink, u"href");
  html::SlashesForBackslashes(oldHref);
  const std::u16string oldTarget = AttributeOf(link.oldLink, u"target");

  frmHyperlink dialog;
  Step([&] { dialog.Load(); });
  Step([&] {
    if (!oldHref.empty()) dialog.SetTxtURL(oldHref);
  });
  Step([&] {
    if (link.controlMode) {
      dialog.DisableLinkText();
    } else if (!link.text.empty()) {
      dialog.SetLinkText(link.text);
    }
  });
  Step([&] {
    if (!oldTarget.empty()) dialog.SetTargetFrame(oldTarget);
  });
  Step([&] { dialog.Init(component); });
  Step([&] { dialog.Show(ui::ShowMode::Modal); });
  Step([&] {
    if (dialog.Cancelled()) return;
    std::u16string address = dialog.txtURL();
    html::SlashesForBackslashes(address);
    if (address.empty()) return;
    const std::u16string target = dialog.TargetFrame();
    // Selected content the person did not retype is linked where it stands, keeping its
    // formatting and paragraphs.
    if (!link.oldLink && link.selectedText && dialog.LinkText() == link.text) {
      const auto makeLink = [&] {
        engine::ElementPtr anchor = engine::CreateElement(engine::TagId::A);
        anchor->setAttribute(u"href", address);
        if (!target.empty()) anchor->setAttribute(u"target", target);
        return anchor;
      };
      bool linked = false;
      component.ChangeAsOneStep([&] { linked = LinkSelectedContent(component, makeLink); });
      if (linked) return;
    }
    if (!link.controlMode) link.text = dialog.LinkText();
    html::SlashesForBackslashes(link.text);
    std::u16string anchor = u"<A" + AttributeText(u"href", address);
    if (!target.empty()) anchor += AttributeText(u"target", target);
    anchor += u">" + link.prefix + link.text + link.suffix + u"</A>";
    component.ChangeAsOneStep([&] { InsertHtmlAtSelection(component, anchor, true); });
  });
  Step([&] { dialog.Unload(); });
}

}  // namespace quillet::dialogs
