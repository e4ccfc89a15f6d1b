/*
 * Turns commands, typed text and key presses into edits of one EditableDocument, with undo through
 * UndoHistory. An edit opens an undo step over a scope (BeginStep, or UndoHistory::SaveChildren
 * for a narrower span) before it changes the tree, uses an EditableDocument::Keeper to carry live
 * ranges across the change, and ends with Edited(), which tidies the body and raises
 * DisplayChanged. Consecutive typing and in-block deletions in one block form a burst that shares
 * one step until another step begins or the selection moves. Styles and fonts chosen at a caret
 * wait in pendingInline_ and pendingFont_ for the next typed text.
 */
#include "platform/editing/editing_component.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/editing/find_dialog.h"
#include "platform/editing/formatting.h"
#include "platform/editing/tree_edit.h"
#include "platform/editing/typed_spaces.h"
#include "platform/editing/undo_history.h"
#include "platform/engine/serializer.h"
#include "platform/text/text.h"
#include "platform/ui/event_loop.h"

namespace quillet::editing {
namespace {

using engine::TagId;

// Holds only the latest data; Get returns nothing until the first Set.
class InProcessClipboard : public Clipboard {
 public:
  void Set(ClipboardData data) override { data_ = std::move(data); }
  std::optional<ClipboardData> Get() const override { return data_; }

 private:
  std::optional<ClipboardData> data_;
};

// Any value that converts to text is accepted, so 5 gives "5" and true gives "True". A failed
// conversion gives an empty string, which callers treat as no argument.
std::u16string ArgumentText(const com::Variant& argument) {
  com::Variant text;
  if (argument.Deref().ChangeType(com::VT_BSTR, text) == com::S_OK) {
    if (const auto* s = text.Get<com::Bstr>()) return *s;
  }
  return {};
}

// A FONT size: 1 to 7, or a size relative to the base size 3 that stays within them.
bool IsFontSize(std::u16string_view v) {
  if (v.size() == 1) return v[0] >= u'1' && v[0] <= u'7';
  // Worked cases: "7" and "+4" (3 + 4) pass; "+5", "-3", "0", "+0" and "" fail.
  if (v.size() != 2 || v[1] < u'1') return false;
  return (v[0] == u'+' && v[1] <= u'4') || (v[0] == u'-' && v[1] <= u'2');
}

// HTML that parses to one TABLE, with nothing but white space around it.
bool IsTableHtml(std::u16string_view html) {
  // Only the parsed fragment's top-level children are checked; white-space text is allowed,
  // anything else besides the single table is not.
  const ElementPtr holder = ParseFragment(html);
  std::size_t tables = 0;
  for (const NodePtr& c : holder->childNodes()) {
    if (const Text* t = c->asText()) {
      if (t->data().find_first_not_of(u" \t\r\n") != std::u16string::npos) return false;
    } else if (static_cast<const Element&>(*c).tagId() == TagId::TABLE) {
      ++tables;
    } else {
      return false;
    }
  }
  // Zero tables or two tables both fail.
  return tables == 1;
}

bool HasVisibleContent(const Element& e) {
  for (const NodePtr& c : e.childNodes()) {
    // Text counts when it is non-empty, even if it is only spaces; an element counts unless
    // IsHiddenNode says it is hidden.
    if (const Text* t = c->asText(); t && !t->data().empty()) return true;
    if (const Element* ce = c->asElement(); ce && !IsHiddenNode(*ce)) return true;
  }
  return false;
}

bool IsList(const Element& e) {
  const TagId id = e.tagId();
  return id == TagId::UL || id == TagId::OL || id == TagId::DL || id == TagId::DIR ||
         id == TagId::MENU;
}

bool IsEmptyList(const Node& n) {
  const Element* e = n.asElement();
  // A list needs a parent so that DropEmptyLists can remove it.
  return e != nullptr && IsList(*e) && e->parentRaw() != nullptr && !HasVisibleContent(*e);
}

// Lists a deletion left without items go; the caret stands where they stood.
Boundary DropEmptyLists(Boundary caret) {
  for (;;) {
    if (caret.node == nullptr) return caret;
    Node* list = nullptr;
    // The walk keeps overwriting list, so the outermost empty list around the caret is the one
    // chosen.
    for (Node* p = caret.node.get(); p != nullptr; p = p->parentRaw()) {
      if (IsEmptyList(*p)) list = p;
    }
    if (const Element* e = caret.node->asElement(); e != nullptr && list == nullptr) {
      const auto& kids = e->childNodes();
      // Looks at the children just before and after the caret; at offset 0, offset - 1 wraps to
      // the largest size_t and the size test skips it.
      for (std::size_t i : {caret.offset - 1, caret.offset}) {
        if (i < kids.size() && IsEmptyList(*kids[i])) list = kids[i].get();
      }
    }
    if (list == nullptr) return caret;
    // The caret is moved before the list is removed, so it stays in a node that remains in the
    // tree. The loop repeats because removing one list can leave its parent list empty.
    caret = BoundaryBefore(*list);
    list->remove();
  }
}

// A body left with nothing to show gets one empty paragraph for the caret, as after
// loading an empty document; true when it did.
bool KeepsCaretParagraph(EditableDocument& doc) {
  Element& body = *doc.body();
  for (const NodePtr& c : body.childNodes()) {
    if (const Text* t = c->asText()) {
      // White-space text and hidden nodes count as nothing to show.
      if (t->data().find_first_not_of(u" \r\n\t") != std::u16string::npos) return false;
    } else if (!IsHiddenNode(*c)) {
      return false;
    }
  }
  // All remaining children go, so EnsureEditableBody starts from an empty body.
  while (body.hasChildNodes())
    body.removeChildAt(0);
  doc.document().EnsureEditableBody();
  return true;
}

// An emptied paragraph shows one non-breaking space, like a new document.
void FillIfEmpty(Element& block) {
  if (IsParagraphBlock(block) && !HasVisibleContent(block)) {
    // Only paragraph blocks are filled; other blocks are left empty.
    block.appendChild(engine::CreateText(u"\u00A0"));
  }
}

// The single placeholder space of an otherwise empty paragraph, if that is all it holds.
Text* Placeholder(const Element& block) {
  if (block.childNodes().size() != 1) return nullptr;
  Text* t = block.childNodes().front()->asText();
  // The text must be exactly one non-breaking space, and the block's only child.
  return t && t->data() == u"\u00A0" ? t : nullptr;
}

// The table cell around a node, or null.
const Element* CellAround(const Node& n) {
  // The walk includes the node itself, so a cell finds itself, and a node in a nested table finds
  // its innermost cell.
  for (const Node* p = &n; p != nullptr; p = p->parentRaw()) {
    if (const Element* e = p->asElement();
        e && (e->tagId() == TagId::TD || e->tagId() == TagId::TH)) {
      return e;
    }
  }
  return nullptr;
}

const Element* TableAround(const Element& cell) {
  // Starts at the parent, so it gives the nearest table that encloses the cell.
  for (const Element* p = cell.parentRaw(); p != nullptr; p = p->parentRaw()) {
    if (p->tagId() == TagId::TABLE) return p;
  }
  return nullptr;
}

// The cells of a table (not of the tables inside it) in document order.
void CellsOf(const Element& e, const Element& table, std::vector<Element*>& out) {
  for (const NodePtr& c : e.childNodes()) {
    Element* ce = c->asElement();
    if (ce == nullptr) continue;
    // A cell whose nearest table is a different one is skipped, and nested TABLE elements are not
    // entered, so only this table's own cells are collected.
    if ((ce->tagId() == TagId::TD || ce->tagId() == TagId::TH) && TableAround(*ce) == &table) {
      out.push_back(ce);
    } else if (ce->tagId() != TagId::TABLE) {
      CellsOf(*ce, table, out);
    }
  }
}

// A selection from one cell into another of the same table empties the cells it
// touches and keeps them; the caret goes into the first. nullopt for other selections.
std::optional<Boundary> EmptySelectedCells(const Boundary& start, const Boundary& end) {
  const Element* first = CellAround(*start.node);
  const Element* last = CellAround(*end.node);
  if (first == nullptr || last == nullptr || first == last) return std::nullopt;
  const Element* table = TableAround(*first);
  if (table == nullptr || TableAround(*last) != table) return std::nullopt;
  std::vector<Element*> cells;
  CellsOf(*table, *table, cells);
  // The cells between are those in document order, not a rectangle: in a two-by-two table,
  // selecting from row one column two to row two column one empties those two cells only.
  const auto from = std::find(cells.begin(), cells.end(), first);
  const auto to = std::find(cells.begin(), cells.end(), last);
  // A selection that ends in an earlier cell than it starts gets no special handling.
  if (from == cells.end() || to == cells.end() || to < from) return std::nullopt;
  for (auto it = from; it <= to; ++it) {
    Element& cell = **it;
    while (cell.hasChildNodes())
      cell.removeChildAt(0);
    cell.appendChild(engine::CreateText(u"\u00A0"));
  }
  Element& cell = **from;
  // The caret goes to the canonical start of the first emptied cell.
  return Canonicalize({std::static_pointer_cast<Element>(cell.shared_from_this()), 0}, cell);
}

}  // namespace

Clipboard& ThreadClipboard() {
  // Each thread has one clipboard, shared by every component on it.
  thread_local InProcessClipboard clipboard;
  return clipboard;
}

EditingComponent::EditingComponent(PostFn post)
    : doc_(std::make_shared<EditableDocument>()),
      undo_(std::make_unique<UndoHistory>()),
      post_(std::move(post)) {
  // Without a post function, work goes to the current thread's UI loop.
  if (!post_) post_ = [](std::function<void()> work) { ui::ThreadLoop().Post(std::move(work)); };
  doc_->selectionChanged = [this] { SelectionMoved(); };
  doc_->contentChanged = [this] { Changed(); };
  // The body is made editable before Reloaded, so the document starts with a place for the caret.
  doc_->document().EnsureEditableBody();
  doc_->Reloaded();
}

EditingComponent::~EditingComponent() = default;

void EditingComponent::DocumentHTML(std::u16string_view html) {
  doc_->document().setDocumentHTML(html);
  doc_->document().EnsureEditableBody();
  doc_->Reloaded();
  // Old undo steps describe the previous document, so they are dropped with any burst.
  undo_->Clear();
  EndBurst();
  pendingInline_.clear();  // styles chosen at a caret of the old document
  pendingFont_.clear();
  // A weak copy of alive_ lets the posted work see that the component has gone, since
  // DocumentComplete is raised later, not during this call.
  std::weak_ptr<int> alive = alive_;
  post_([this, alive] {
    if (alive.expired()) return;
    if (DocumentComplete) DocumentComplete();
  });
}

std::u16string EditingComponent::DocumentHTML() const {
  return doc_->document().documentHTML();
}

void EditingComponent::Changed() {
  if (DisplayChanged) DisplayChanged();
}

void EditingComponent::Edited() {
  // The caret goes to the start of the body when the body was reset to one paragraph.
  if (KeepsCaretParagraph(*doc_)) doc_->SetSelection(doc_->BodyStart(), doc_->BodyStart());
  // A caret left in the body with no paragraph beside it, between an HR or a table and
  // the body's ends, gets a paragraph.
  const RangeState& sel = *doc_->selectionRange();
  if (doc_->selectionType() == EditableDocument::SelectionType::None &&
      sel.start.node == doc_->body() && sel.end == sel.start) {
    Element& body = *doc_->body();
    const auto blockOrNone = [&](std::size_t i) {
      // An index past the end, including offset - 1 wrapping at 0, counts as an edge. With body
      // children TABLE, HR and a caret at offset 1, both sides are non-paragraph blocks, so a P
      // with a placeholder goes in at 1.
      if (i >= body.childNodes().size()) return true;
      const Element* e = body.childNodes()[i]->asElement();
      return e != nullptr && IsBlockElement(*e) && !IsParagraphBlock(*e);
    };
    if (blockOrNone(sel.start.offset - 1) && blockOrNone(sel.start.offset)) {
      ElementPtr paragraph = engine::CreateElement(TagId::P);
      auto placeholder = engine::CreateText(u"\u00A0");
      paragraph->appendChild(placeholder);
      body.insertChildAt(sel.start.offset, paragraph);
      doc_->SetSelection({placeholder, 0}, {placeholder, 0});
    }
  }
  // Tidying runs in this order, and DisplayChanged is raised only after it, so listeners see the
  // tidied body.
  DropStrayEndTagsThatClose();
  KeepSpacesAtBlockEnds(*doc_->body());
  Changed();
}

void EditingComponent::DropStrayEndTagsThatClose() {
  const std::vector<ElementPtr> strays = StrayEndTagsThatClose(*doc_->body());
  if (strays.empty()) return;
  // They hold no text: every range keeps its place in the text.
  EditableDocument::Keeper keeper(*doc_, *doc_->body(), nullptr);
  for (const ElementPtr& stray : strays)
    stray->remove();
  keeper.RestoreUnchanged();
}

void EditingComponent::SelectionMoved() {
  // Any selection move closes the typing burst and forgets styles chosen at the old caret.
  EndBurst();
  pendingInline_.clear();
  pendingFont_.clear();
  if (DisplayChanged) DisplayChanged();
}

void EditingComponent::BeginStep(const Element& scope) {
  // Ending the burst first makes the next typing open a step of its own instead of joining this
  // one.
  EndBurst();
  undo_->Save(*doc_, scope);
}

const Element& EditingComponent::BlockScope() const {
  return InlineScope(*doc_);
}

TextRange EditingComponent::SelectionRange() const {
  const auto& sel = doc_->selectionRange();
  doc_->Validate(*sel);
  // The returned range is a new range at the selection's ends; moving it does not move the
  // selection.
  return TextRange(doc_, doc_->NewRange(sel->start, sel->end));
}

// --- status and commands

int EditingComponent::InlineStatus(TagId tag) const {
  // No inline style applies to a selected object.
  if (doc_->selectionType() == EditableDocument::SelectionType::Control) return kDisabled;
  if (doc_->selectionType() == EditableDocument::SelectionType::None) {
    // At a caret, a style chosen and not yet typed outweighs what the text around the caret has.
    for (const auto& [pendingTag, on] : pendingInline_) {
      if (pendingTag == tag) return on ? kLatched : kEnabled;
    }
  }
  return SelectionHasInline(*doc_, tag) ? kLatched : kEnabled;
}

int EditingComponent::QueryStatus(int command) const {
  EditableDocument& doc = *doc_;
  const auto type = doc.selectionType();
  const bool control = type == EditableDocument::SelectionType::Control;
  auto latched = [](bool on) { return on ? kLatched : kEnabled; };
  switch (command) {
    case DECMD_BOLD:
      return InlineStatus(TagId::B);
    case DECMD_ITALIC:
      return InlineStatus(TagId::I);
    case DECMD_UNDERLINE:
      return InlineStatus(TagId::U);
    case DECMD_COPY:
    case DECMD_CUT:
      // Any selection that is not a caret, a selected object included, can be copied or cut.
      return type == EditableDocument::SelectionType::None ? kDisabled : kEnabled;
    case DECMD_PASTE:
      // Paste depends only on whether this thread's clipboard holds data.
      return clipboard().Get() ? kEnabled : kDisabled;
    case DECMD_SELECTALL:
    case DECMD_FINDTEXT:
    case DECMD_GETFONTNAME:
    case DECMD_GETFONTSIZE:
      return kEnabled;
    case DECMD_UNDO:
      return undo_->CanUndo() ? kEnabled : kDisabled;
    case DECMD_REDO:
      return undo_->CanRedo() ? kEnabled : kDisabled;
    case DECMD_SETFONTNAME:
    case DECMD_SETFONTSIZE:
    case DECMD_SETFORECOLOR:
    case DECMD_SETBACKCOLOR:
    case DECMD_INDENT:
      return control ? kDisabled : kEnabled;
    case DECMD_OUTDENT:
      return !control && CanOutdent(doc) ? kEnabled : kDisabled;
    case DECMD_ORDERLIST:
      return control ? kDisabled : latched(SelectionInList(doc, TagId::OL));
    case DECMD_UNORDERLIST:
      return control ? kDisabled : latched(SelectionInList(doc, TagId::UL));
    case DECMD_JUSTIFYLEFT:
      return control ? kDisabled : latched(SelectionAligned(doc, u"left"));
    case DECMD_JUSTIFYCENTER:
      return control ? kDisabled : latched(SelectionAligned(doc, u"center"));
    case DECMD_JUSTIFYRIGHT:
      return control ? kDisabled : latched(SelectionAligned(doc, u"right"));
    case DECMD_INSERTTABLE:
    case DECMD_INSERTROW:
    case DECMD_INSERTCOL:
    case DECMD_INSERTCELL:
    case DECMD_DELETEROWS:
    case DECMD_DELETECOLS:
    case DECMD_DELETECELLS:
    case DECMD_MERGECELLS:
    case DECMD_SPLITCELL:
      // Table commands ask the document whether the selection allows them.
      return TableCommandEnabled(doc, command) ? kEnabled : kDisabled;
    default:
      return kNotSupported;
  }
}

com::Variant EditingComponent::ExecCommand(int command, int option, const com::Variant& argument) {
  // Not-supported (0) and disabled (1) commands do nothing and return an empty value; enabled and
  // latched ones run.
  if (QueryStatus(command) < kEnabled) return com::Variant();
  // Pasting or inserting a table never lands inside a void element.
  if (command == DECMD_PASTE || command == DECMD_INSERTTABLE) StepOutOfVoid();
  EditableDocument& doc = *doc_;
  switch (command) {
    case DECMD_BOLD:
    case DECMD_ITALIC:
    case DECMD_UNDERLINE: {
      const TagId tag = command == DECMD_BOLD     ? TagId::B
                        : command == DECMD_ITALIC ? TagId::I
                                                  : TagId::U;
      if (doc.selectionType() == EditableDocument::SelectionType::None) {
        // With a caret the style waits for the next typed text.
        const bool on = InlineStatus(tag) != kLatched;
        // One pending entry per tag is kept, the latest choice last.
        std::erase_if(pendingInline_, [&](const auto& p) { return p.first == tag; });
        pendingInline_.emplace_back(tag, on);
        Changed();
        return com::Variant();
      }
      BeginStep(BlockScope());
      ToggleInline(doc, tag);
      break;
    }
    case DECMD_SETFONTNAME:
    case DECMD_SETFONTSIZE:
    case DECMD_SETFORECOLOR:
    case DECMD_SETBACKCOLOR: {
      const std::u16string value = ArgumentText(argument);
      // The size test runs before the empty test, so an empty or unconvertible size argument
      // throws as well.
      if (command == DECMD_SETFONTSIZE && !IsFontSize(value))
        throw std::invalid_argument("DECMD_SETFONTSIZE takes a size from 1 to 7");
      if (value.empty()) return com::Variant();
      const std::u16string_view attribute = command == DECMD_SETFONTNAME    ? u"face"
                                            : command == DECMD_SETFONTSIZE  ? u"size"
                                            : command == DECMD_SETFORECOLOR ? u"color"
                                                                            : u"background-color";
      if (doc.selectionType() == EditableDocument::SelectionType::None) {
        // With a caret the font waits for the next typed text, unless it is in force there.
        std::erase_if(pendingFont_, [&](const auto& p) { return p.first == attribute; });
        // Choosing the font already in force leaves no pending entry and clears an earlier pending
        // one.
        if (FontValue(doc, attribute) != value) pendingFont_.emplace_back(attribute, value);
        Changed();
        return com::Variant();
      }
      BeginStep(BlockScope());
      ApplyFont(doc, attribute, value);
      break;
    }
    case DECMD_GETFONTNAME:
    case DECMD_GETFONTSIZE: {
      const std::u16string_view attribute = command == DECMD_GETFONTNAME ? u"face" : u"size";
      std::optional<std::u16string> value = FontValue(doc, attribute);
      if (doc.selectionType() == EditableDocument::SelectionType::None) {
        for (const auto& [pending, pendingValue] : pendingFont_) {
          // At a caret a pending font is reported in place of the one in force; the last matching
          // entry wins.
          if (pending == attribute) value = pendingValue;
        }
      }
      // Null when FontValue finds no single value.
      if (!value) return com::Variant::Null();
      if (command == DECMD_GETFONTSIZE) {
        com::Variant number;
        // A size that reads as a number is returned as VT_I4, so "3" gives 3; other text is
        // returned as text.
        if (com::Variant(*value).ChangeType(com::VT_I4, number) == com::S_OK) return number;
      }
      return com::Variant(*value);
    }
    case DECMD_ORDERLIST:
    case DECMD_UNORDERLIST:
      // List, alignment and indent changes can rebuild blocks anywhere, so the step covers the
      // whole body; a caret is first put inside its paragraph so the change has a block to act on.
      BeginStep(*doc.body());
      CaretIntoBlock();
      ToggleList(doc, command == DECMD_ORDERLIST ? TagId::OL : TagId::UL);
      break;
    case DECMD_JUSTIFYLEFT:
    case DECMD_JUSTIFYCENTER:
    case DECMD_JUSTIFYRIGHT:
      BeginStep(*doc.body());
      CaretIntoBlock();
      SetAlignment(doc, command == DECMD_JUSTIFYLEFT     ? u"left"
                        : command == DECMD_JUSTIFYCENTER ? u"center"
                                                         : u"right");
      break;
    case DECMD_INDENT:
      BeginStep(*doc.body());
      CaretIntoBlock();
      Indent(doc);
      break;
    case DECMD_OUTDENT:
      BeginStep(*doc.body());
      Outdent(doc);
      break;
    case DECMD_INSERTTABLE: {
      std::u16string html = ArgumentText(argument);
      if (html.empty()) {
        // With no argument a bordered two-by-two table with a space in each cell is inserted.
        html =
            u"<TABLE border=1><TR><TD>&nbsp;</TD><TD>&nbsp;</TD></TR>"
            u"<TR><TD>&nbsp;</TD><TD>&nbsp;</TD></TR></TABLE>";
      } else if (!IsTableHtml(html)) {
        throw std::invalid_argument("DECMD_INSERTTABLE takes the HTML of a table");
      }
      BeginStep(*doc.body());
      // A selected object is replaced by the table rather than holding it.
      DropSelectedObject();
      TextRange(doc_, doc.selectionRange()).pasteHTML(html);
      break;
    }
    case DECMD_INSERTROW:
    case DECMD_INSERTCOL:
    case DECMD_INSERTCELL:
    case DECMD_DELETEROWS:
    case DECMD_DELETECOLS:
    case DECMD_DELETECELLS:
    case DECMD_MERGECELLS:
    case DECMD_SPLITCELL: {
      BeginStep(*doc.body());
      // Table commands move cells and rows, so the keeper spans the body and restores ranges to
      // their text positions.
      EditableDocument::Keeper keeper(doc, *doc.body(), nullptr);
      RunTableCommand(doc, command);
      keeper.RestoreUnchanged();
      break;
    }
    case DECMD_SELECTALL: {
      const ElementPtr& body = doc.body();
      doc.SetSelection({body, 0}, {body, body->childNodes().size()});
      // Selecting all changes no content, so it returns before Edited and records no undo step.
      SelectionMoved();
      return com::Variant();
    }
    case DECMD_UNDO:
      // The burst is closed first so the typing it covered is a finished step that Undo can take
      // back.
      EndBurst();
      undo_->Undo(doc);
      break;
    case DECMD_REDO:
      EndBurst();
      undo_->Redo(doc);
      break;
    case DECMD_COPY:
    case DECMD_CUT: {
      ClipboardData data;
      // A selected object is copied as HTML only; a text selection gives both HTML and plain text.
      if (doc.selectionType() == EditableDocument::SelectionType::Control) {
        data.html = doc.selectedControl()->outerHTML();
      } else {
        const TextRange range = SelectionRange();
        data.html = range.HtmlText();
        data.text = range.text();
      }
      clipboard().Set(std::move(data));
      // Copy stops here; cut also deletes the selection, as a step of the body.
      if (command == DECMD_COPY) return com::Variant();
      BeginStep(*doc.body());
      DeleteSelection();
      break;
    }
    case DECMD_PASTE: {
      const auto data = clipboard().Get();
      if (!data) return com::Variant();
      std::u16string html = data->html;
      // Plain-text clipboard data is escaped into HTML so it pastes as text.
      if (html.empty()) engine::AppendEscapedText(data->text, html);
      // PasteHtml opens its own step and calls Edited, hence the direct return.
      PasteHtml(html);
      return com::Variant();
    }
    case DECMD_FINDTEXT: {
      const std::u16string what = ArgumentText(argument);
      // Without prompting, a non-empty search text is found at once, ignoring case, and the result
      // is returned as a boolean.
      if (option == kExecDontPrompt && !what.empty()) {
        return com::Variant(FindNext(what, false));
      }
      frmFind dialog(
          [this](const std::u16string& text, bool matchCase) { return FindNext(text, matchCase); });
      dialog.Load();
      if (!what.empty()) dialog.txtFind.SetText(what);
      dialog.Show(ui::ShowMode::Modal);
      dialog.Unload();
      return com::Variant();
    }
    default:
      return com::Variant();
  }
  // Every case that breaks out of the switch changed the document and is tidied here.
  Edited();
  return com::Variant();
}

// Deletes a selected object or the selected text (no undo step of its own). Live
// ranges are kept over span when the deletion stays inside it, else over the body.
void EditingComponent::DeleteSelection(const ChildSpan* span) {
  EditableDocument& doc = *doc_;
  if (doc.selectionType() == EditableDocument::SelectionType::Control) {
    ElementPtr control = doc.selectedControl();
    // The caret goes where the object stood; the collapsed selection then ends the function below
    // unless the body was emptied.
    const Boundary at = BoundaryBefore(*control);
    control->remove();
    doc.SetSelection(at, at);
    if (KeepsCaretParagraph(doc)) {
      doc.SetSelection(doc.BodyStart(), doc.BodyStart());
      return;
    }
  }
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  // A collapsed or reversed selection deletes nothing.
  if (CompareBoundaries(sel.start, sel.end) >= 0) return;
  if (const auto caret = EmptySelectedCells(sel.start, sel.end)) {
    doc.SetSelection(*caret, *caret);
    return;
  }
  const ChildSpan whole{doc.body(), 0, doc.body()->childNodes().size()};
  const ChildSpan& keep = span != nullptr ? *span : whole;
  const Boundary origin{keep.parent, keep.first};
  EditableDocument::Keeper keeper(doc, *keep.parent, keep.first, keep.count, &sel);
  // Stream offsets of both ends are measured from the span's start before the tree changes, so the
  // keeper can place live ranges afterwards, with nothing inserted.
  const std::size_t from = keeper.empty() ? 0 : StreamOffsetFrom(origin, sel.start, *keep.parent);
  const std::size_t to = keeper.empty() ? 0 : StreamOffsetFrom(origin, sel.end, *keep.parent);
  Boundary caret = DropEmptyLists(DeleteContents(sel.start, sel.end, *doc.body()));
  if (KeepsCaretParagraph(doc)) {
    caret = doc.BodyStart();
  } else if (ElementPtr block = BlockOf(*caret.node); block && !HasVisibleContent(*block)) {
    FillIfEmpty(*block);
    caret = Canonicalize({block, 0}, *block);
  }
  keeper.Restore(from, to, 0);
  // The caret is set after the other ranges are restored, so it is the final selection.
  doc.SetSelection(caret, caret);
}

std::optional<EditingComponent::ChildSpan> EditingComponent::NeighbourBlocks(const Node& a,
                                                                             const Node& b) {
  ElementPtr first = BlockOf(a);
  ElementPtr second = BlockOf(b);
  // Only two paragraph blocks that are adjacent siblings, a before b, qualify; anything else makes
  // the deletion a step of the body.
  if (!first || !second || first == second || first->parentRaw() == nullptr ||
      first->parentRaw() != second->parentRaw() ||
      second->indexInParent() != first->indexInParent() + 1 || !IsParagraphBlock(*first) ||
      !IsParagraphBlock(*second)) {
    return std::nullopt;
  }
  return ChildSpan{first->parentElement(), first->indexInParent(), 2};
}

// Deletes [from, to): inside one block as part of the typing burst, across two
// neighbouring blocks as a step of those two, otherwise as a step of the body.
// An emptied paragraph's placeholder (at `to`) goes with it rather than joining the text
// before it; it is cleared once the step is saved.
void EditingComponent::JoinOrDelete(const Boundary& from, const Boundary& to, bool sameBlock,
                                    Text* placeholder) {
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  const Element& scope = BlockScope();
  std::optional<ChildSpan> span;
  if (sameBlock) {
    // Deleting inside the block of the running burst joins its step, so typing and then
    // backspacing undo together.
    if (!InBurst(scope)) {
      BeginStep(scope);
      burst_ = Burst::Typing;
      burstBlock_ = scope.shared_from_this();
    }
  } else {
    span = NeighbourBlocks(*from.node, *to.node);
    if (span) {
      EndBurst();
      // Only the two blocks are saved, which keeps the step small.
      undo_->SaveChildren(doc, *span->parent, span->first, span->count);
    } else {
      BeginStep(*doc.body());
    }
  }
  // The placeholder is cleared after its block was saved, so undo brings it back.
  if (placeholder != nullptr) placeholder->mutableData().clear();
  // The burst is saved and put back around the deletion, so that anything during it that ends the
  // burst does not split the step.
  const Burst keep = burst_;
  sel.start = from;
  sel.end = to;
  DeleteSelection(span ? &*span : nullptr);
  BalanceSpaces(sel.start, 0, *doc.body());
  burst_ = keep;
  Edited();
}

void EditingComponent::CaretIntoBlock() {
  EditableDocument& doc = *doc_;
  if (doc.selectionType() != EditableDocument::SelectionType::None) return;
  const ElementPtr block = CaretParagraph(doc);
  // Only a caret in a paragraph block is moved.
  if (block == nullptr || !IsParagraphBlock(*block)) return;
  const Boundary at = doc.selectionRange()->start;
  if (!HasVisibleContent(*block)) {
    FillIfEmpty(*block);
    const NodePtr placeholder = block->childNodes().back();
    doc.SetSelection({placeholder, 0}, {placeholder, 0});
  } else if (StreamText(*block).empty()) {
    // Nothing in it shows (an empty SPAN, a comment): the placeholder goes at the caret,
    // or at the start of the paragraph the caret stands before.
    const Boundary where =
        IsInclusiveAncestor(*block, *at.node) ? OutsideVoid(at) : Boundary{block, 0};
    const Boundary after = InsertText(where, u"\u00A0");
    // The caret stands before the inserted space, at offset - 1 of the returned position.
    doc.SetSelection({after.node, after.offset - 1}, {after.node, after.offset - 1});
  } else if (!IsInclusiveAncestor(*block, *at.node)) {
    // Beside the block (before it, or after it at the end of its parent): into its text.
    const bool afterIt = CompareBoundaries(at, BoundaryAfter(*block)) >= 0;
    // A caret at or after the block's end goes to its end, otherwise to its start.
    const Boundary inside = Canonicalize({block, afterIt ? NodeLength(*block) : 0}, *block);
    doc.SetSelection(inside, inside);
  }
}

void EditingComponent::StepOutOfVoid() {
  EditableDocument& doc = *doc_;
  if (doc.selectionType() == EditableDocument::SelectionType::Control) return;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  const Boundary start = OutsideVoid(sel.start);
  const Boundary end = OutsideVoid(sel.end);
  if (start == sel.start && end == sel.end) return;
  // If moving out of void elements puts start after end, the selection collapses to start.
  doc.SetSelection(start, CompareBoundaries(start, end) > 0 ? start : end);
}

void EditingComponent::DropSelectedObject() {
  EditableDocument& doc = *doc_;
  if (doc.selectionType() == EditableDocument::SelectionType::Control) DeleteSelection();
}

// --- input

void EditingComponent::SelectElementText(const Element& element) {
  TextRange range = SelectionRange();
  // Does nothing when the range cannot hold the element's text.
  if (!range.MoveToElementText(element)) return;
  doc_->SetSelection(range.start(), range.end());
  SelectionMoved();
}

void EditingComponent::SelectRange(const Boundary& start, const Boundary& end) {
  doc_->SetSelection(start, end);
  SelectionMoved();
}

bool EditingComponent::SelectText(std::u16string_view text) {
  // The search starts at the top of the body and matches case.
  doc_->SetSelection(doc_->BodyStart(), doc_->BodyStart());
  return FindNext(text, true);
}

void EditingComponent::SelectControl(ElementPtr element) {
  // Null elements and elements outside this document are ignored.
  if (!element || !doc_->InDocument(*element)) return;
  doc_->SetControlSelection(std::move(element));
  SelectionMoved();
}

void EditingComponent::PasteHtml(std::u16string_view html) {
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  BeginStep(*doc.body());
  DropSelectedObject();
  TextRange(doc_, doc.selectionRange()).pasteHTML(html);
  Edited();
}

void EditingComponent::TypeText(std::u16string_view typed) {
  if (typed.empty()) return;
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  bool replacing = false;
  if (doc.selectionType() != EditableDocument::SelectionType::None) {
    // The deletion and the typing that follows share this one step.
    BeginStep(*doc.body());  // one step for what the typing replaces and the typing
    DeleteSelection();
    replacing = true;
  }
  const Element& scope = BlockScope();
  // The step was just saved over the body, so typing only marks the burst without saving again.
  if (replacing) {
    burst_ = Burst::Typing;
    burstBlock_ = scope.shared_from_this();
  } else if (!InBurst(scope)) {
    undo_->Save(doc, scope);
    burst_ = Burst::Typing;
    burstBlock_ = scope.shared_from_this();
  }
  Boundary caret = sel.start;
  NodePtr placeholder;
  // A lone space before the caret is one the person typed, not the placeholder.
  if (Text* t = Placeholder(scope);
      t && Canonicalize(caret, *doc.body()) != Boundary{t->shared_from_this(), 1}) {
    t->mutableData().clear();
    placeholder = t->shared_from_this();
    caret = {placeholder, 0};
  }
  const std::u16string text(typed);
  EditableDocument::Keeper keeper(doc, scope, &sel);
  // The insertion point is measured in the scope's text stream before the text goes in.
  const std::size_t from = keeper.empty() ? 0 : StreamOffset(caret, scope);
  Boundary after;
  if (pendingInline_.empty() && pendingFont_.empty()) {
    after = InsertText(caret, text);
  } else {
    // Styled text goes in as a node of its own, then into or out of the elements.
    auto node = engine::CreateText(text);
    // With styles pending, the text goes in as its own node so that SetInline and SetFont can move
    // it into or out of elements without touching the text beside it.
    InsertNodes(caret, {node});
    for (const auto& [tag, on] : pendingInline_)
      SetInline(node, tag, on);
    for (const auto& [attribute, value] : pendingFont_)
      SetFont(node, attribute, value);
    pendingInline_.clear();
    pendingFont_.clear();
    after = {node, node->data().size()};
    // The cleared placeholder is removed if it is still in the tree, since the styled node may
    // have been placed elsewhere.
    if (placeholder && !placeholder->detached()) placeholder->remove();
  }
  // Ranges are restored with the typed length counted as inserted at the caret.
  if (!keeper.empty()) keeper.Restore(from, from, text.size());
  BalanceSpaces(after, text.size(), *doc.body());
  sel.start = after;
  sel.end = after;
  // The burst follows the scope the caret ends in, which styling may have changed.
  burstBlock_ = BlockScope().shared_from_this();
  Edited();
}

void EditingComponent::PressEnter() {
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  const bool replacing = doc.selectionType() != EditableDocument::SelectionType::None;
  if (replacing) {
    BeginStep(*doc.body());  // one step for the deletion and the new paragraph
    DeleteSelection();
  }
  EndBurst();
  ElementPtr block = BlockOf(*sel.start.node);
  // An empty last item of a list that has a parent ends the list; an item with text or followed by
  // others is split instead.
  const bool endsList = block && block->tagId() == TagId::LI && Placeholder(*block) != nullptr &&
                        block->parentRaw() != nullptr && block->nextSibling() == nullptr &&
                        block->parentRaw()->parentRaw() != nullptr;
  const bool splits = !endsList && block && IsParagraphBlock(*block) && block->parentRaw();
  // What changes: the list or the paragraph, or (a line break in a container) its block.
  ChildSpan span;
  if (endsList) {
    Element* list = block->parentRaw();
    span = {list->parentElement(), list->indexInParent(), 1};
  } else if (splits) {
    // Splitting a paragraph changes only that paragraph in its parent.
    span = {block->parentElement(), block->indexInParent(), 1};
  } else {
    const Element& scope = BlockScope();
    span = {
        std::static_pointer_cast<Element>(std::const_pointer_cast<Node>(scope.shared_from_this())),
        0, scope.childNodes().size()};
  }
  // A replacing Enter already saved a step over the body.
  if (!replacing) undo_->SaveChildren(doc, *span.parent, span.first, span.count);
  const std::size_t sizeBefore = span.parent->childNodes().size();
  const Boundary origin{span.parent, span.first};
  EditableDocument::Keeper keeper(doc, *span.parent, span.first, span.count, &sel);
  const std::size_t from = keeper.empty() ? 0 : StreamOffsetFrom(origin, sel.start, *span.parent);

  Boundary caret;
  if (endsList) {
    // Enter in an empty last list item ends the list: the item becomes a paragraph after it.
    Element& list = *block->parentRaw();
    block->remove();
    ElementPtr paragraph = engine::CreateElement(TagId::P);
    paragraph->appendChild(engine::CreateText(u"\u00A0"));
    list.parentRaw()->insertChildAt(list.indexInParent() + 1, paragraph);
    if (!list.hasChildNodes()) list.remove();
    caret = Canonicalize({paragraph, 0}, *paragraph);
  } else if (splits) {
    Element& parent = *block->parentRaw();
    // createdTop is the right half when the split made one. When it made none, a shallow clone
    // without the id is inserted so the two blocks do not share an id.
    const SplitResult split = SplitUpTo(sel.start, parent);
    ElementPtr right;
    if (split.createdTop && split.createdTop->isElement()) {
      right = std::static_pointer_cast<Element>(split.createdTop);
    } else {
      ElementPtr fresh = CloneElementShallow(*block);
      fresh->removeAttribute(u"id");
      // At the start of the block the fresh block goes above and the original becomes the right
      // half.
      if (split.index == block->indexInParent()) {  // caret at the start: new block above
        parent.insertChildAt(split.index, fresh);
        right = block;
        block = fresh;
      } else {
        parent.insertChildAt(block->indexInParent() + 1, fresh);
        right = fresh;
      }
    }
    FillIfEmpty(*block);
    // Both halves get a placeholder if the split left them empty, and the caret goes to the start
    // of the right one.
    FillIfEmpty(*right);
    caret = Canonicalize({right, 0}, *right);
  } else {
    std::vector<NodePtr> br{engine::CreateElement(TagId::BR)};
    // Outside a paragraph block a line break is inserted at the caret.
    caret = InsertNodes(sel.start, std::move(br));
  }
  if (!keeper.empty()) {
    static_cast<void>(sizeBefore);
    // The characters Enter added are the distance from the start offset to the new caret, or 0
    // when the caret did not move forward.
    const std::size_t now = StreamOffsetFrom(origin, caret, *span.parent);
    keeper.Restore(from, from, now > from ? now - from : 0);
  }
  doc.SetSelection(caret, caret);
  Edited();
}

void EditingComponent::PressBackspace() {
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  if (doc.selectionType() != EditableDocument::SelectionType::None) {
    BeginStep(*doc.body());
    DeleteSelection();
    BalanceSpaces(sel.start, 0, *doc.body());
    Edited();
    return;
  }
  // A selection is deleted as one step, with spaces balanced at the caret; only a caret goes on to
  // join.
  const auto prev = StepBackward(sel.start, *doc.body());
  // Nothing to join at the edge of a table cell.
  if (!prev || CellAround(*prev->node) != CellAround(*sel.start.node)) return;
  const bool sameBlock = BlockOf(*prev->node) == BlockOf(*sel.start.node);
  Text* placeholder = nullptr;
  Boundary to = sel.start;
  // When joining into an earlier block from a block that holds only its placeholder, the deletion
  // ends before the placeholder, which is then cleared so the emptied block goes away.
  if (ElementPtr block = BlockOf(*sel.start.node); !sameBlock && block) {
    placeholder = Placeholder(*block);
    if (placeholder != nullptr) to = {placeholder->shared_from_this(), 0};
  }
  JoinOrDelete(*prev, to, sameBlock, placeholder);
}

void EditingComponent::PressDelete() {
  StepOutOfVoid();
  EditableDocument& doc = *doc_;
  RangeState& sel = *doc.selectionRange();
  doc.Validate(sel);
  if (doc.selectionType() != EditableDocument::SelectionType::None) {
    BeginStep(*doc.body());
    DeleteSelection();
    BalanceSpaces(sel.start, 0, *doc.body());
    Edited();
    return;
  }
  auto next = StepForward(sel.end, *doc.body());
  // At the end of the body, or when the next position is in another cell, nothing happens.
  if (!next || CellAround(*next->node) != CellAround(*sel.end.node)) return;
  const bool sameBlock = BlockOf(*next->node) == BlockOf(*sel.end.node);
  Text* placeholder = nullptr;
  // When the next block holds only its placeholder, the deletion reaches the placeholder's start
  // and it is cleared, so the empty block goes rather than adding a space.
  if (ElementPtr block = BlockOf(*next->node); !sameBlock && block) {
    placeholder = Placeholder(*block);
    if (placeholder != nullptr) *next = {placeholder->shared_from_this(), 0};
  }
  JoinOrDelete(sel.end, *next, sameBlock, placeholder);
}

void EditingComponent::ChangeAsOneStep(const std::function<void()>& change) {
  // A nested call runs inside the outer step.
  if (inChange_) {
    change();
    return;
  }
  BeginStep(*doc_->body());
  inChange_ = true;
  // The step is settled and the document tidied whether or not the change finishes.
  const auto settle = [this] {
    inChange_ = false;
    // A step that changed nothing is dropped, so an empty change leaves no undo entry.
    undo_->DropIfUnchanged(*doc_);
    Edited();
  };
  try {
    change();
  } catch (...) {
    settle();
    // The exception goes on to the caller after the step is settled.
    throw;
  }
  settle();
}

void EditingComponent::SetContextMenu(std::vector<std::u16string> texts, std::vector<int> states) {
  menuTexts_ = std::move(texts);
  menuStates_ = std::move(states);
}

void EditingComponent::OpenContextMenu(int x, int y) {
  // Old entries are cleared before ShowContextMenu, which may fill them through SetContextMenu; if
  // it does not, no entry can be chosen.
  menuTexts_.clear();
  menuStates_.clear();
  if (ShowContextMenu) ShowContextMenu(x, y);
}

bool EditingComponent::ChooseContextMenuEntry(std::size_t index) {
  if (index >= menuTexts_.size() || menuTexts_[index].empty()) return false;
  // Entries with empty text, and entries whose state is nonzero, cannot be chosen; an entry
  // without a state counts as 0.
  if (index < menuStates_.size() && menuStates_[index] != 0) return false;
  if (ContextMenuAction) ContextMenuAction(static_cast<int>(index));
  return true;
}

bool EditingComponent::FindNext(std::u16string_view what, bool matchCase) {
  if (what.empty()) return false;
  EditableDocument& doc = *doc_;
  const Element& body = *doc.body();
  doc.Validate(*doc.selectionRange());
  // The search starts at the selection's end, so repeated finds move past the last match.
  const Boundary from = Canonicalize(doc.selectionRange()->end, body);
  const auto mode = matchCase ? text::Compare::Binary : text::Compare::Text;
  Boundary pos = from;
  bool wrapped = false;
  for (;;) {
    const Run run = RunAt(pos, body);
    if (!run.empty()) {
      // Text compare mode is the case-insensitive search.
      const std::size_t at = text::Find(run.text, what, run.offset, mode);
      if (at != text::kNotFound) {
        doc.SetSelection(run.PositionAt(at), run.PositionAt(at + what.size()));
        SelectionMoved();
        return true;
      }
    }
    // The next run is looked for from the end of this one, or from pos when there was no text.
    const Boundary end = run.empty() ? pos : run.PositionAt(run.text.size());
    const auto next = StepForward(end, body);
    if (!next) {
      if (wrapped) return false;
      wrapped = true;
      pos = doc.BodyStart();
      // The search wraps to the body's start once; if it started there, the whole body has been
      // searched already.
      if (CompareBoundaries(pos, from) >= 0) return false;
      continue;
    }
    pos = *next;
    // After wrapping the search stops once it passes its starting point, so each position is
    // searched at most once.
    if (wrapped && CompareBoundaries(pos, from) > 0) return false;
  }
}

}  // namespace quillet::editing
