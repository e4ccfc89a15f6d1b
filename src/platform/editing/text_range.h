// The object model the editing component shows on top of the engine's document: the
// document with its selection (`DOM`), text ranges and control ranges.
//
// Range end points are boundaries in the tree. Every range handed out is live: an edit
// made through this module (typing, commands, pasteHTML, text) moves the end points of
// other ranges with the content, and a range whose nodes were taken out of the document
// by other writes (innerHTML, outerHTML) falls back to the start of the body instead of
// pointing into content that is gone.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/editing/position.h"
#include "platform/engine/document.h"

namespace quillet::editing {

// Where an end point was, as the ancestors that held it: when other writes take its
// node out of the document, the point falls back to the nearest ancestor still in it.
struct BoundaryAnchors {
  struct Anchor {
    std::weak_ptr<Node> node;
    std::size_t index = 0;
  };
  std::array<Anchor, 3> chain;
};

struct RangeState {
  Boundary start;
  Boundary end;
  BoundaryAnchors startAnchors;
  BoundaryAnchors endAnchors;
};

// The document being edited plus the bookkeeping of its live ranges and selection.
class EditableDocument {
 public:
  EditableDocument();

  engine::Document& document() { return document_; }
  const ElementPtr& body() const { return document_.body(); }

  std::shared_ptr<RangeState> NewRange(Boundary start, Boundary end);
  // Makes a range's end points usable: nodes still in the document, in order.
  void Validate(RangeState& range) const;
  bool InDocument(const Node& node) const;
  // Puts b at the nearest remembered ancestor still in the document.
  bool Recover(Boundary& b, const BoundaryAnchors& anchors) const;
  Boundary BodyStart() const;

  // Edits inside scope keep every other live range (except skip) at the same place in
  // the visible text: call Capture before, then Restore with what the edit did to the
  // text of scope (offsets [from, to) replaced by `inserted` units).
  class Keeper {
   public:
    Keeper(EditableDocument& doc, const Element& scope, const RangeState* skip);
    // Only the children [first, first + count) of scope change; offsets count from the
    // start of that span, so the work does not grow with what lies before it.
    Keeper(EditableDocument& doc, const Element& scope, std::size_t first, std::size_t count,
           const RangeState* skip);
    void Restore(std::size_t from, std::size_t to, std::size_t inserted);
    void RestoreUnchanged() { Restore(0, 0, 0); }
    bool empty() const { return saved_.empty(); }

   private:
    struct Saved {
      std::shared_ptr<RangeState> range;
      std::optional<std::size_t> start;
      std::optional<std::size_t> end;
    };
    EditableDocument& doc_;
    ElementPtr scope_;
    Boundary origin_;
    std::vector<Saved> saved_;
  };

  // Selection: a caret or text selection (range) or a selected object (control).
  enum class SelectionType { None, Text, Control };
  SelectionType selectionType() const;
  const std::shared_ptr<RangeState>& selectionRange() const { return selection_; }
  const ElementPtr& selectedControl() const { return control_; }
  void SetSelection(const Boundary& start, const Boundary& end);
  void SetControlSelection(ElementPtr element);

  // Called after the selection changed through a range's select() and after content
  // changed through a range; the component raises DisplayChanged then.
  std::function<void()> selectionChanged;
  std::function<void()> contentChanged;

  // Resets ranges and selection after a whole new document was loaded.
  void Reloaded();

 private:
  engine::Document document_;
  std::vector<std::weak_ptr<RangeState>> ranges_;
  std::shared_ptr<RangeState> selection_;
  ElementPtr control_;
};

enum class CompareHow { StartToStart, StartToEnd, EndToStart, EndToEnd };
// "StartToStart", "StartToEnd", "EndToStart", "EndToEnd" (case-insensitive).
std::optional<CompareHow> ParseCompareHow(std::u16string_view how);
enum class MoveUnit { Character, Word };
// "character" and "word" (case-insensitive).
std::optional<MoveUnit> ParseMoveUnit(std::u16string_view unit);

class TextRange {
 public:
  TextRange(std::shared_ptr<EditableDocument> doc, std::shared_ptr<RangeState> state);

  // Visible text: blocks and BR as CR LF, U+00A0 as a space.
  std::u16string text() const;
  // Replaces the content by plain text (CR LF, CR or LF become BR); collapses after it.
  void setText(std::u16string_view text);
  // The content as HTML, wrapped in the inline elements around it up to its block.
  std::u16string HtmlText() const;
  // Replaces the content by parsed HTML and collapses after it.
  void pasteHTML(std::u16string_view html);
  void Collapse(bool toStart = true);
  // The element that holds the whole range.
  ElementPtr parentElement() const;
  TextRange duplicate() const;
  // The range covers the element's content.
  bool MoveToElementText(const Element& element);
  // True when other lies within this range.
  bool InRange(const TextRange& other) const;
  int CompareEndPoints(CompareHow how, const TextRange& other) const;
  int CompareEndPoints(std::u16string_view how, const TextRange& other) const;
  // Collapse to the start, then move count units; the result is how far it moved
  // (negative backwards), 0 when it could not move at all.
  long Move(MoveUnit unit, long count = 1);
  long MoveStart(MoveUnit unit, long count = 1);
  long moveEnd(MoveUnit unit, long count = 1);
  long Move(std::u16string_view unit, long count = 1);
  long MoveStart(std::u16string_view unit, long count = 1);
  long moveEnd(std::u16string_view unit, long count = 1);
  // Makes this range the document's selection.
  void select();

  bool collapsed() const;
  Boundary start() const;
  Boundary end() const;
  void SetEnds(const Boundary& start, const Boundary& end);

 private:
  long MoveBoundary(Boundary& b, MoveUnit unit, long count) const;
  void Replace(const std::function<Boundary(const Boundary&)>& insert, bool blockContent);

  std::shared_ptr<EditableDocument> doc_;
  std::shared_ptr<RangeState> state_;
};

class ControlRange {
 public:
  ControlRange(std::shared_ptr<EditableDocument> doc, std::vector<ElementPtr> items);
  std::size_t length() const { return items_.size(); }
  ElementPtr item(std::size_t index) const;
  ElementPtr commonParentElement() const;
  void select();

 private:
  std::shared_ptr<EditableDocument> doc_;
  std::vector<ElementPtr> items_;
};

using SelectionRange = std::variant<TextRange, ControlRange>;

class Selection {
 public:
  explicit Selection(std::shared_ptr<EditableDocument> doc) : doc_(std::move(doc)) {}
  // "None", "Text" or "Control".
  std::u16string Type() const;
  SelectionRange createRange() const;
  // Places the caret at the start of the body.
  void empty();

 private:
  std::shared_ptr<EditableDocument> doc_;
};

// What the component's DOM gives: the engine's document plus selection and ranges.
class HtmlDocument {
 public:
  explicit HtmlDocument(std::shared_ptr<EditableDocument> doc) : doc_(std::move(doc)) {}
  engine::Document& document() const { return doc_->document(); }
  const ElementPtr& body() const { return doc_->body(); }
  Selection selection() const { return Selection(doc_); }
  // A text range over the body's content (the body's createTextRange).
  TextRange createTextRange() const;
  engine::ElementCollection all() const { return doc_->document().all(); }
  engine::ElementCollection anchors() const { return doc_->document().anchors(); }

 private:
  std::shared_ptr<EditableDocument> doc_;
};

}  // namespace quillet::editing
