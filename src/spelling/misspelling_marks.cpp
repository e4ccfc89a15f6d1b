/*
 * Puts, finds and removes the spans that mark misspelled words in an editor's document. MarkWord
 * takes the WordPosition that NextWord left on a word, then either wraps the word in a mark or
 * unwraps the mark around it. It also sets movedOn, which decides whether the next NextWord steps
 * past the word or reads on from the point where the range was collapsed.
 */
#include "spelling/misspelling_marks.h"

#include <string>

#include "html/element_access.h"
#include "platform/engine/collection.h"
#include "platform/text/text.h"

namespace quillet::spelling {

bool IsMarkingSpan(const engine::Element* element) {
  return element != nullptr && element->tagId() == engine::TagId::SPAN && element->id() == kMarkId;
}

void Unwrap(engine::Element& element) {
  html::UnwrapInPlace(element);
}

void RemoveMarks(const editing::EditingComponent& editor) {
  const engine::ElementCollection marks = editor.DOM().all().namedItems(kMarkId);
  for (const engine::ElementPtr& mark : marks)
    Unwrap(*mark);
}

void MarkWord(WordPosition& position, bool misspelled) {
  if (!position.range) return;
  editing::TextRange& range = *position.range;
  const std::u16string html = range.HtmlText();
  // Both searches ignore case and run over the range's HTML, markup included, so hasMark is also
  // true when the range holds only part of a mark's tag.
  const bool hasMark = text::FindIgnoreCase(html, kMarkId) != text::kNotFound;
  const bool hasWord = text::FindIgnoreCase(html, position.word) != text::kNotFound;
  if (!hasWord && hasMark) {
    // The range only touches a mark: take it away.
    if (const engine::ElementPtr parent = range.parentElement()) {
      if (IsMarkingSpan(parent.get())) {
        Unwrap(*parent);
      } else {
        for (const engine::ElementPtr& e : parent->All()) {
          if (IsMarkingSpan(e.get())) Unwrap(*e);
        }
      }
    }
    range.Collapse();
    position.movedOn = false;
  } else if (misspelled && !hasMark) {
    const engine::ElementPtr parent = range.parentElement();
    // When the parent holds nothing but the word (trailing spaces aside), the mark goes inside the
    // parent around its whole content and the walk moves on; otherwise the range's own HTML is
    // replaced by a marked copy.
    if (parent != nullptr && TrimTrailingSpaces(html::GetInnerHtml(*parent)) == position.word) {
      const std::u16string inner =
          std::u16string(kMarkOpen) + html::GetInnerHtml(*parent) + std::u16string(kMarkClose);
      if (parent->setInnerHTML(inner) == engine::EditStatus::Ok) position.movedOn = true;
    } else {
      range.pasteHTML(u"");
      range.pasteHTML(std::u16string(kMarkOpen) + html + std::u16string(kMarkClose));
      range.Collapse();
      position.movedOn = false;
    }
  } else if (!misspelled && hasMark) {
    range.Collapse();
    const engine::ElementPtr parent = range.parentElement();
    if (IsMarkingSpan(parent.get())) {
      Unwrap(*parent);
    } else {
      // Stretching one character brings the range inside the mark's span, so the climb from its
      // parent reaches the nearest marking ancestor, and only that one is unwrapped.
      range.moveEnd(editing::MoveUnit::Character);
      for (engine::ElementPtr e = range.parentElement(); e != nullptr; e = e->parentElement()) {
        if (IsMarkingSpan(e.get())) {
          Unwrap(*e);
          break;
        }
      }
    }
    range.Collapse();
    position.movedOn = false;
  }
}

}  // namespace quillet::spelling
