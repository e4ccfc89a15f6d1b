/*
 * Keeps every live range correct while the tree is edited. EditableDocument holds weak handles to
 * each RangeState it hands out. Validate repairs an end whose node has left the body, using the
 * ancestor anchors recorded at the last check. Keeper saves the other ranges' ends as stream
 * offsets before an edit and maps them back afterwards. TextRange wraps one shared RangeState and
 * validates it before each read; Replace deletes, inserts and then restores the other ranges.
 * ControlRange, Selection and HtmlDocument build their results from these ranges and from the
 * document's selection state.
 */
#include "platform/editing/text_range.h"

#include <algorithm>

#include "platform/editing/tree_edit.h"
#include "platform/engine/serializer.h"
#include "platform/text/text.h"

namespace quillet::editing {

// --- EditableDocument

EditableDocument::EditableDocument() {
  Reloaded();
}

// Drops all registered ranges and the control selection, then starts a collapsed selection at the
// body start. TextRange objects made earlier keep their state, but Keeper no longer adjusts it.
void EditableDocument::Reloaded() {
  ranges_.clear();
  control_.reset();
  selection_ = NewRange(BodyStart(), BodyStart());
}

// The body's first canonical caret position; Validate and empty selections fall back to it.
Boundary EditableDocument::BodyStart() const {
  return Canonicalize({body(), 0}, *body());
}

// The document holds only a weak handle, so the caller's shared pointer decides how long the range
// lives. Expired handles are pruned on each call, which keeps the list from growing with dead
// ranges. Anchors start empty and are filled by the first Validate.
std::shared_ptr<RangeState> EditableDocument::NewRange(Boundary start, Boundary end) {
  auto state = std::make_shared<RangeState>(RangeState{std::move(start), std::move(end), {}, {}});
  std::erase_if(ranges_, [](const std::weak_ptr<RangeState>& w) { return w.expired(); });
  ranges_.push_back(state);
  return state;
}

bool EditableDocument::InDocument(const Node& node) const {
  return IsInclusiveAncestor(*body(), node);
}

namespace {

// Fills the chain from the boundary's node upward, one level per entry: the parent and the node's
// index in it. Entries past the root are cleared. For a boundary in text T inside B inside P,
// entry 0 is {B, index of T} and entry 1 is {P, index of B}.
void Record(const Boundary& b, BoundaryAnchors& anchors) {
  const Node* n = b.node.get();
  for (auto& anchor : anchors.chain) {
    const Element* parent = n ? n->parentRaw() : nullptr;
    if (parent == nullptr) {
      anchor = {};
      continue;
    }
    anchor = {std::const_pointer_cast<Node>(parent->shared_from_this()), n->indexInParent()};
    n = parent;
  }
}

}  // namespace

// Tries anchors from the innermost outward and takes the first whose node still lies under the
// body. Its index is clamped to the node's current length, since children may have been removed.
// Returns false when no anchor survives.
bool EditableDocument::Recover(Boundary& b, const BoundaryAnchors& anchors) const {
  for (const auto& anchor : anchors.chain) {
    NodePtr n = anchor.node.lock();
    if (n && InDocument(*n)) {
      b = {n, std::min(anchor.index, NodeLength(*n))};
      return true;
    }
  }
  return false;
}

// An end is usable when its node is under the body and its offset is within NodeLength. A bad
// start is recovered or reset to the body start; a bad end is recovered or collapsed to the start.
// Reversed ends collapse to the start. Anchors are re-recorded afterwards so that the next
// recovery starts from the repaired positions.
void EditableDocument::Validate(RangeState& range) const {
  auto usable = [&](const Boundary& b) {
    return b.node && InDocument(*b.node) && b.offset <= NodeLength(*b.node);
  };
  const bool startOk = usable(range.start);
  const bool endOk = usable(range.end);
  if (!startOk && !Recover(range.start, range.startAnchors)) range.start = BodyStart();
  if (!endOk && !Recover(range.end, range.endAnchors)) range.end = range.start;
  if (CompareBoundaries(range.start, range.end) > 0) range.end = range.start;
  Record(range.start, range.startAnchors);
  Record(range.end, range.endAnchors);
}

EditableDocument::Keeper::Keeper(EditableDocument& doc, const Element& scope,
                                 const RangeState* skip)
    : Keeper(doc, scope, 0, scope.childNodes().size(), skip) {}

// For each live registered range except skip, saves the stream offset of each end that lies in
// children [first, first+count) of scope, counted from origin_. A boundary on scope itself counts
// for offsets first to first+count inclusive. A deeper boundary counts through its ancestor that
// is a child of scope. A boundary outside scope climbs to null and is not saved.
EditableDocument::Keeper::Keeper(EditableDocument& doc, const Element& scope, std::size_t first,
                                 std::size_t count, const RangeState* skip)
    : doc_(doc),
      scope_(std::static_pointer_cast<Element>(
          std::const_pointer_cast<Node>(scope.shared_from_this()))),
      origin_{scope_, first} {
  auto inSpan = [&](const Boundary& b) {
    if (b.node.get() == &scope) return b.offset >= first && b.offset <= first + count;
    const Node* n = b.node.get();
    while (n != nullptr && n->parentRaw() != &scope)
      n = n->parentRaw();
    return n != nullptr && n->indexInParent() >= first && n->indexInParent() < first + count;
  };
  for (const auto& weak : doc.ranges_) {
    auto range = weak.lock();
    if (!range || range.get() == skip) continue;
    // Stale ends are repaired before they are measured, so the saved offsets are taken from valid
    // positions.
    doc.Validate(*range);
    Saved saved{range, std::nullopt, std::nullopt};
    if (inSpan(range->start)) saved.start = StreamOffsetFrom(origin_, range->start, scope);
    if (inSpan(range->end)) saved.end = StreamOffsetFrom(origin_, range->end, scope);
    if (saved.start || saved.end) saved_.push_back(std::move(saved));
  }
}

// Offsets before from stay; offsets inside [from, to) collapse to from; an offset exactly at a
// non-empty to moves after the inserted text; later ones shift by inserted minus (to - from). With
// from=3, to=7, inserted=2: 2 stays 2, 5 becomes 3, 7 becomes 5 and 10 becomes 8. For a pure
// insertion (from == to), a point at from moves to from + inserted.
void EditableDocument::Keeper::Restore(std::size_t from, std::size_t to, std::size_t inserted) {
  auto map = [&](std::size_t off) {
    if (off < from) return off;
    if (off < to) return from;
    if (off == to && to > from) return from + inserted;
    return off - (to - from) + inserted;
  };
  for (Saved& s : saved_) {
    if (s.start) s.range->start = BoundaryAtOffsetFrom(origin_, map(*s.start), *scope_);
    if (s.end) s.range->end = BoundaryAtOffsetFrom(origin_, map(*s.end), *scope_);
    doc_.Validate(*s.range);
  }
}

// A control selection wins only while its element is still in the document. Otherwise the
// selection is compared in canonical form, so two equivalent points count as None.
EditableDocument::SelectionType EditableDocument::selectionType() const {
  if (control_ && InDocument(*control_)) return SelectionType::Control;
  Validate(*selection_);
  if (CompareBoundaries(Canonicalize(selection_->start, *body()),
                        Canonicalize(selection_->end, *body())) == 0) {
    return SelectionType::None;
  }
  return SelectionType::Text;
}

void EditableDocument::SetSelection(const Boundary& start, const Boundary& end) {
  control_.reset();
  selection_->start = start;
  selection_->end = end;
  Validate(*selection_);
}

// A null or detached element, or the body, is ignored and the previous selection kept. Otherwise
// the text range is set to span the element within its parent.
void EditableDocument::SetControlSelection(ElementPtr element) {
  if (!element || !InDocument(*element) || element == body()) return;
  control_ = std::move(element);
  {
    selection_->start = BoundaryBefore(*control_);
    selection_->end = BoundaryAfter(*control_);
  }
}

// --- parsing of names

std::optional<CompareHow> ParseCompareHow(std::u16string_view how) {
  using text::EqualsIgnoreCase;
  // Names match without regard to case; any other name yields nullopt.
  if (EqualsIgnoreCase(how, u"StartToStart")) return CompareHow::StartToStart;
  if (EqualsIgnoreCase(how, u"StartToEnd")) return CompareHow::StartToEnd;
  if (EqualsIgnoreCase(how, u"EndToStart")) return CompareHow::EndToStart;
  if (EqualsIgnoreCase(how, u"EndToEnd")) return CompareHow::EndToEnd;
  return std::nullopt;
}

std::optional<MoveUnit> ParseMoveUnit(std::u16string_view unit) {
  if (text::EqualsIgnoreCase(unit, u"character")) return MoveUnit::Character;
  if (text::EqualsIgnoreCase(unit, u"word")) return MoveUnit::Word;
  return std::nullopt;
}

// --- TextRange

TextRange::TextRange(std::shared_ptr<EditableDocument> doc, std::shared_ptr<RangeState> state)
    : doc_(std::move(doc)), state_(std::move(state)) {}

// Every read validates the shared state first, so the ends are valid in the current tree.
Boundary TextRange::start() const {
  doc_->Validate(*state_);
  return state_->start;
}
Boundary TextRange::end() const {
  doc_->Validate(*state_);
  return state_->end;
}
// Ends given in reverse order are collapsed to the start by Validate.
void TextRange::SetEnds(const Boundary& start, const Boundary& end) {
  state_->start = start;
  state_->end = end;
  doc_->Validate(*state_);
}

// Canonical forms are compared, so ends that differ only in where they sit in the tree count as
// collapsed.
bool TextRange::collapsed() const {
  const Element& body = *doc_->body();
  return CompareBoundaries(Canonicalize(start(), body), Canonicalize(end(), body)) == 0;
}

std::u16string TextRange::text() const {
  return TextBetween(start(), end(), *doc_->body());
}

namespace {
// A start at the end of a text node moves to the next unit of its run, so that the
// range lies inside the element that holds its first character.
Boundary ForwardAffine(const Boundary& b, const Element& root) {
  // Only a start at the very end of a text node is changed. Stepping forward and then back must
  // return to the canonical b, so the step crossed exactly the next unit. The point just before
  // that character, in its own text node, is then used.
  const Text* t = b.node->asText();
  if (t == nullptr || b.offset < t->data().size()) return b;
  if (auto next = StepForward(b, root)) {
    if (auto back = StepBackward(*next, root);
        back && CompareBoundaries(Canonicalize(b, root), *back) == 0) {
      if (next->node->isText() && next->offset > 0) return {next->node, next->offset - 1};
    }
  }
  return b;
}
}  // namespace

// Returns empty when the adjusted start is not before the end. The cloned contents are then
// wrapped in shallow copies of the common ancestor and its inline ancestors, innermost first, up
// to the first block or the body. This keeps in the fragment the formatting that encloses the
// whole range, written with explicit end tags.
std::u16string TextRange::HtmlText() const {
  const Boundary s = ForwardAffine(start(), *doc_->body());
  const Boundary e = end();
  if (CompareBoundaries(s, e) >= 0) return {};
  ElementPtr holder = CloneContents(s, e);
  ElementPtr common = CommonAncestor(*s.node, *e.node);
  for (Element* a = common.get(); a != nullptr && a != doc_->body().get() && !IsBlockElement(*a);
       a = a->parentRaw()) {
    ElementPtr copy = CloneElementShallow(*a);
    copy->setEndTagOmitted(false);
    for (NodePtr c : holder->takeChildren())
      copy->appendChild(std::move(c));
    holder->appendChild(copy);
  }
  std::u16string out;
  engine::AppendInnerHtml(*holder, out);
  return out;
}

// The scope is the block around the ends' common ancestor, or the body. With block content it is
// lifted one more level, and table parts other than cells are climbed past. Other ranges are saved
// relative to that scope; this range is skipped because it is set directly below.
void TextRange::Replace(const std::function<Boundary(const Boundary&)>& insert, bool blockContent) {
  doc_->Validate(*state_);
  const Element& body = *doc_->body();
  ElementPtr common = CommonAncestor(*state_->start.node, *state_->end.node);
  ElementPtr scope = common ? BlockOf(*common) : doc_->body();
  if (!scope || !IsInclusiveAncestor(body, *scope)) scope = doc_->body();
  if (blockContent && scope != doc_->body()) scope = scope->parentElement();
  while (scope != doc_->body() && IsTablePart(*scope) && scope->tagId() != engine::TagId::TD &&
         scope->tagId() != engine::TagId::TH) {
    scope = scope->parentElement();
  }
  EditableDocument::Keeper keeper(*doc_, *scope, state_.get());
  const std::size_t from = StreamOffset(state_->start, *scope);
  const std::size_t to = StreamOffset(state_->end, *scope);
  // Deleting comes first, so insert receives the single caret left where the old content was
  // joined.
  const Boundary caret = DeleteContents(state_->start, state_->end, body);
  const Boundary after = Canonicalize(insert(caret), body);
  const std::size_t now = StreamOffset(after, *scope);
  // The inserted length is how far the stream grew past from; a result below from counts as zero.
  keeper.Restore(from, to, now > from ? now - from : 0);
  state_->start = after;
  state_->end = after;
  // The range ends collapsed after the inserted content; the callback fires only when one is set.
  if (doc_->contentChanged) doc_->contentChanged();
}

// Each CR, LF or CR LF pair becomes one BR, and the text between them becomes text nodes. For
// example, "a\r\nb\n" gives text a, BR, text b, BR. A lone text node goes through InsertText;
// anything else, including an empty value, goes through InsertNodes.
void TextRange::setText(std::u16string_view value) {
  Replace(
      [&](const Boundary& at) {
        std::vector<NodePtr> nodes;
        std::u16string line;
        auto flush = [&] {
          if (!line.empty()) nodes.push_back(engine::CreateText(std::move(line)));
          line.clear();
        };
        for (std::size_t i = 0; i < value.size(); ++i) {
          const char16_t c = value[i];
          if (c == u'\r' || c == u'\n') {
            flush();
            nodes.push_back(engine::CreateElement(engine::TagId::BR));
            if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
          } else {
            line.push_back(c);
          }
        }
        flush();
        if (nodes.size() == 1 && nodes.front()->isText()) {
          return InsertText(at, nodes.front()->asText()->data());
        }
        return InsertNodes(at, std::move(nodes));
      },
      false);
}

// The parsed fragment's table parts are gathered first. Any block content makes Replace lift its
// scope one level above the range's block.
void TextRange::pasteHTML(std::u16string_view html) {
  ElementPtr holder = ParseFragment(html);
  GatherTableParts(*holder);
  const bool blocks = HasBlockContent(*holder);
  Replace([&](const Boundary& at) { return InsertNodes(at, holder->takeChildren()); }, blocks);
}

void TextRange::Collapse(bool toStart) {
  doc_->Validate(*state_);
  if (toStart) {
    state_->end = state_->start;
  } else {
    state_->start = state_->end;
  }
}

// An empty range reports the element that holds its start. Otherwise the forward-adjusted start
// keeps a range that begins at the end of a text node from reporting an outer element.
ElementPtr TextRange::parentElement() const {
  const Boundary s = ForwardAffine(start(), *doc_->body());
  const Boundary e = end();
  if (CompareBoundaries(s, e) >= 0) return ContainerElement(start());
  return CommonAncestor(*s.node, *e.node);
}

// The copy gets its own registered state, so moving either range leaves the other alone.
TextRange TextRange::duplicate() const {
  return TextRange(doc_, doc_->NewRange(start(), end()));
}

// Both ends are canonicalized within the element itself, so they cannot be pulled into
// neighbouring content. Returns false for an element outside the body.
bool TextRange::MoveToElementText(const Element& element) {
  if (!doc_->InDocument(element)) return false;
  NodePtr node = std::const_pointer_cast<Node>(element.shared_from_this());
  state_->start = Canonicalize({node, 0}, element);
  state_->end = Canonicalize({node, element.childNodes().size()}, element);
  doc_->Validate(*state_);
  return true;
}

// how picks which end of each range is compared. Both points are canonicalized first, so
// equivalent positions compare as 0.
int TextRange::CompareEndPoints(CompareHow how, const TextRange& other) const {
  const Element& body = *doc_->body();
  const bool mineStart = how == CompareHow::StartToStart || how == CompareHow::StartToEnd;
  const bool otherStart = how == CompareHow::StartToStart || how == CompareHow::EndToStart;
  const Boundary a = Canonicalize(mineStart ? start() : end(), body);
  const Boundary b = Canonicalize(otherStart ? other.start() : other.end(), body);
  return CompareBoundaries(a, b);
}

// An unknown name compares as 0.
int TextRange::CompareEndPoints(std::u16string_view how, const TextRange& other) const {
  const auto parsed = ParseCompareHow(how);
  return parsed ? CompareEndPoints(*parsed, other) : 0;
}

// True when other's start is at or after this start and other's end is at or before this end.
bool TextRange::InRange(const TextRange& other) const {
  return CompareEndPoints(CompareHow::StartToStart, other) <= 0 &&
         CompareEndPoints(CompareHow::EndToEnd, other) >= 0;
}

// Takes up to |count| steps and stops early when a step returns nullopt. Returns the signed number
// actually taken, so count -5 with only 3 steps available gives -3, and count 0 gives 0.
long TextRange::MoveBoundary(Boundary& b, MoveUnit unit, long count) const {
  const Element& body = *doc_->body();
  long moved = 0;
  while (moved < std::labs(count)) {
    std::optional<Boundary> next;
    if (unit == MoveUnit::Character) {
      next = count > 0 ? StepForward(b, body) : StepBackward(b, body);
    } else {
      next = count > 0 ? WordForward(b, body) : WordBackward(b, body);
    }
    if (!next) break;
    b = *next;
    ++moved;
  }
  return count > 0 ? moved : -moved;
}

// The range collapses at the moved start.
long TextRange::Move(MoveUnit unit, long count) {
  doc_->Validate(*state_);
  Boundary b = state_->start;
  const long moved = MoveBoundary(b, unit, count);
  state_->start = b;
  state_->end = b;
  return moved;
}

// When the start passes the end, the end is pulled along with it.
long TextRange::MoveStart(MoveUnit unit, long count) {
  doc_->Validate(*state_);
  Boundary b = state_->start;
  const long moved = MoveBoundary(b, unit, count);
  state_->start = b;
  if (CompareBoundaries(state_->start, state_->end) > 0) state_->end = b;
  return moved;
}

long TextRange::moveEnd(MoveUnit unit, long count) {
  doc_->Validate(*state_);
  Boundary b = state_->end;
  const long moved = MoveBoundary(b, unit, count);
  state_->end = b;
  // When the end moves before the start, the start is pulled along with it.
  if (CompareBoundaries(state_->start, state_->end) > 0) state_->start = b;
  return moved;
}

// An unknown unit moves nothing and returns 0.
long TextRange::Move(std::u16string_view unit, long count) {
  const auto u = ParseMoveUnit(unit);
  return u ? Move(*u, count) : 0;
}
long TextRange::MoveStart(std::u16string_view unit, long count) {
  const auto u = ParseMoveUnit(unit);
  return u ? MoveStart(*u, count) : 0;
}
long TextRange::moveEnd(std::u16string_view unit, long count) {
  const auto u = ParseMoveUnit(unit);
  return u ? moveEnd(*u, count) : 0;
}

// The selection gets copies of the ends, and any control selection is cleared.
void TextRange::select() {
  doc_->SetSelection(start(), end());
  if (doc_->selectionChanged) doc_->selectionChanged();
}

// --- ControlRange, Selection, HtmlDocument

ControlRange::ControlRange(std::shared_ptr<EditableDocument> doc, std::vector<ElementPtr> items)
    : doc_(std::move(doc)), items_(std::move(items)) {}

// Yields null for an index past the end.
ElementPtr ControlRange::item(std::size_t index) const {
  return index < items_.size() ? items_[index] : nullptr;
}

// Folds CommonAncestor over all items; a single item is its own common parent.
ElementPtr ControlRange::commonParentElement() const {
  if (items_.empty()) return nullptr;
  if (items_.size() == 1) return items_.front();
  ElementPtr common = items_.front();
  for (const ElementPtr& e : items_)
    common = CommonAncestor(*common, *e);
  return common;
}

// Only the first item becomes the document's control selection.
void ControlRange::select() {
  if (items_.empty()) return;
  doc_->SetControlSelection(items_.front());
  if (doc_->selectionChanged) doc_->selectionChanged();
}

std::u16string Selection::Type() const {
  switch (doc_->selectionType()) {
    case EditableDocument::SelectionType::None:
      return u"None";
    case EditableDocument::SelectionType::Text:
      return u"Text";
    case EditableDocument::SelectionType::Control:
      return u"Control";
  }
  // Reached only for a value outside the enum.
  return u"None";
}

// A text selection gets a new state copied from the selection, so moving the returned range leaves
// the selection in place.
SelectionRange Selection::createRange() const {
  if (doc_->selectionType() == EditableDocument::SelectionType::Control) {
    return ControlRange(doc_, {doc_->selectedControl()});
  }
  const auto& sel = doc_->selectionRange();
  return TextRange(doc_, doc_->NewRange(sel->start, sel->end));
}

void Selection::empty() {
  doc_->SetSelection(doc_->BodyStart(), doc_->BodyStart());
  if (doc_->selectionChanged) doc_->selectionChanged();
}

// The range starts collapsed and is then stretched over the whole body content.
TextRange HtmlDocument::createTextRange() const {
  const ElementPtr& body = doc_->body();
  TextRange range(doc_, doc_->NewRange(doc_->BodyStart(), doc_->BodyStart()));
  range.MoveToElementText(*body);
  return range;
}

}  // namespace quillet::editing
