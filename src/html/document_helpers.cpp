/*
 * Wraps the editing component's selection and DOM calls. Each helper makes a range from the
 * current selection and branches on whether it is a text range or a control range, the latter
 * meaning an object is selected. Most calls run inside Quietly with a fallback result. FindTable
 * and IsCommandEnabled build on GetSelectionElement, and the two selection tests build on
 * RangesOverlap and RangesTouch.
 */
#include "html/document_helpers.h"

#include <variant>

#include "html/guarded.h"
#include "html/protect_content.h"
#include "platform/engine/collection.h"

namespace quillet::html {
namespace {

using editing::CompareHow;

}  // namespace

void ReplaceSelectionHtml(editing::EditingComponent& component, std::u16string_view html,
                          bool replace) {
  Quietly(
      [&] {
        // The HTML is copied so that ProtectSpecialContent can rewrite it before it reaches the
        // document, leaving the caller's text as given.
        std::u16string h(html);
        ProtectSpecialContent(h);
        const auto selection = component.DOM().selection();
        auto range = selection.createRange();
        if (auto* text = std::get_if<editing::TextRange>(&range)) {
          // Collapsing the range to its start makes the paste land before the selected text
          // instead of over it.
          if (!replace) text->Collapse(true);
          text->pasteHTML(h);
        } else if (auto* control = std::get_if<editing::ControlRange>(&range)) {
          auto element = control->commonParentElement();
          if (!element) return 0;
          // For a selected object the element's own outer HTML follows the new HTML, so rewriting
          // the element puts both in its place, the insert first.
          if (!replace) h += element->outerHTML();
          element->setOuterHTML(h);
        }
        return 0;
      },
      0);
}

std::u16string GetSelectedHtml(const editing::EditingComponent& component) {
  return Quietly(
      [&] {
        std::u16string html;
        auto range = component.DOM().selection().createRange();
        if (auto* text = std::get_if<editing::TextRange>(&range)) {
          html = text->HtmlText();
        } else if (auto* control = std::get_if<editing::ControlRange>(&range)) {
          if (auto element = control->commonParentElement()) html = element->outerHTML();
        }
        // Markers are stripped for either kind of selection; with neither kind the result stays
        // empty.
        StripEditorMarkers(html);
        return html;
      },
      std::u16string());
}

engine::ElementPtr GetSelectionElement(const editing::EditingComponent& component) {
  return Quietly(
      [&]() -> engine::ElementPtr {
        auto range = component.DOM().selection().createRange();
        if (auto* text = std::get_if<editing::TextRange>(&range)) return text->parentElement();
        if (auto* control = std::get_if<editing::ControlRange>(&range)) {
          return control->commonParentElement();
        }
        return nullptr;
      },
      nullptr);
}

engine::ElementPtr FindTable(const editing::EditingComponent& component) {
  // The walk starts at the selection's own element, so a selected TABLE is found itself; going
  // outward, the nearest TABLE wins.
  for (auto e = GetSelectionElement(component); e; e = e->parentElement()) {
    if (e->tagId() == engine::TagId::TABLE) return e;
  }
  return nullptr;
}

bool IsCommandEnabled(const editing::EditingComponent& component, int command) {
  int status = editing::kDisabled;
  // These two are decided by whether the selection lies in a table, not by QueryStatus; a failing
  // QueryStatus counts as disabled.
  if (command == kTablePropertiesCommand || command == kCellPropertiesCommand) {
    status = FindTable(component) ? editing::kEnabled : editing::kDisabled;
  } else {
    status = Quietly([&] { return component.QueryStatus(command); },
                     static_cast<int>(editing::kDisabled));
  }
  return status >= editing::kEnabled;
}

bool RangesOverlap(const editing::TextRange& r, const editing::TextRange& o) {
  // Besides containment, r overlaps when either of its end points lies strictly inside o; e.g. r
  // starting exactly where o ends gives StartToEnd 0, not -1, so a shared end point alone does not
  // count.
  if (r.InRange(o)) return true;
  if (r.CompareEndPoints(CompareHow::StartToStart, o) == 1 &&
      r.CompareEndPoints(CompareHow::StartToEnd, o) == -1) {
    return true;
  }
  return r.CompareEndPoints(CompareHow::EndToStart, o) == 1 &&
         r.CompareEndPoints(CompareHow::EndToEnd, o) == -1;
}

bool RangesTouch(const editing::TextRange& r, const editing::TextRange& o) {
  if (r.InRange(o)) return true;
  // The same tests as RangesOverlap with the equal case allowed, so ranges whose ends meet also
  // count.
  if (r.CompareEndPoints(CompareHow::StartToStart, o) >= 0 &&
      r.CompareEndPoints(CompareHow::StartToEnd, o) <= 0) {
    return true;
  }
  return r.CompareEndPoints(CompareHow::EndToStart, o) >= 0 &&
         r.CompareEndPoints(CompareHow::EndToEnd, o) <= 0;
}

bool SelectionTouchesRange(const editing::EditingComponent& component,
                           const editing::TextRange& range) {
  return Quietly(
      [&] {
        auto selected = component.DOM().selection().createRange();
        auto* text = std::get_if<editing::TextRange>(&selected);
        // A selected object, or a failure, counts as not touching.
        return text != nullptr && RangesTouch(*text, range);
      },
      false);
}

bool SelectionOverlapsElement(const editing::EditingComponent& component,
                              const engine::Element& element) {
  return Quietly(
      [&] {
        auto selected = component.DOM().selection().createRange();
        auto* text = std::get_if<editing::TextRange>(&selected);
        if (text == nullptr) return true;  // an object is selected
        // A copy is moved onto the element's text so that the live selection range stays where it
        // is.
        editing::TextRange d = text->duplicate();
        d.MoveToElementText(element);
        return RangesOverlap(*text, d);
      },
      false);
}

void FillAnchorList(const editing::EditingComponent& component, std::vector<std::u16string>& list,
                    std::u16string_view prefix) {
  // Appends to what the list already holds; it is not cleared first.
  for (const auto& anchor : component.DOM().anchors()) {
    list.push_back(std::u16string(prefix) + anchor->name());
  }
}

}  // namespace quillet::html
