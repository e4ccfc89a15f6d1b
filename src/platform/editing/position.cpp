/*
 * Maps the element tree to a flat sequence of units for caret movement and text extraction: each
 * UTF-16 code unit of shown text is one unit, each object element (a picture, a control, a BR) is
 * one unit, and hidden elements are skipped whole. Block edges split the units into runs, and the
 * scanners report whether one lies between a boundary and the next unit. The full walk turns the
 * edges between two units into a single break unit. Canonicalize settles a boundary beside a unit
 * of its own run, and the stepping, word and offset functions start from that form. Word moves
 * gather the run around a boundary as a string, ask a per-thread ICU word iterator for breaks, and
 * map string indices back to boundaries through the run.
 */
#include "platform/editing/position.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace quillet::editing {
namespace {

using engine::TagId;

// Needs n owned by a shared pointer; the const is cast away so boundaries can hold the node.
NodePtr Share(const Node* n) {
  return std::const_pointer_cast<Node>(n->shared_from_this());
}

// Blank for word moves: the listed ASCII blanks, the non-breaking space, or any character ICU
// calls white space.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u00A0' ||
         u_isUWhiteSpace(c);
}

// Result of scanning from a boundary to the nearest unit in one direction.
struct Scan {
  std::optional<Unit> unit;
  bool crossed = false;  // a block edge lies between the boundary and the unit
};

// A character unit carries the UTF-16 code unit at i, so a surrogate pair makes two units.
Unit CharUnit(const Node* text, std::size_t i) {
  return Unit{Unit::Kind::Char, static_cast<const Text*>(text)->data()[i], text, i};
}
// An object is one unit: a BR reads as a newline, anything else as the object replacement
// character, so stream offsets count it once.
Unit ObjectUnit(const Element* e) {
  return Unit{Unit::Kind::Object, e->tagId() == TagId::BR ? u'\n' : u'\uFFFC', e, 0};
}

// Walks document order from b inside root to the first character or object; entering or leaving
// any block other than root on the way sets crossed. Example: from the end of a paragraph holding
// "ab" into a next one holding "cd", leaving and entering both set crossed and the unit is 'c'.
// The walk ends at root's close with no unit.
Scan ScanForward(const Boundary& b, const Element& root) {
  Scan scan;
  const Node* node = b.node.get();
  std::size_t off = b.offset;
  while (node != nullptr) {
    if (const Text* t = node->asText()) {
      if (off < t->data().size()) {
        scan.unit = CharUnit(t, off);
        return scan;
      }
    } else {
      const Element* e = static_cast<const Element*>(node);  // not text, so an element
      const auto& kids = e->childNodes();
      if (off < kids.size()) {
        const Node* c = kids[off].get();
        if (c->isText()) {
          node = c;
          off = 0;
          continue;
        }
        const Element* ce = static_cast<const Element*>(c);
        if (IsHiddenNode(*ce)) {
          ++off;
          continue;
        }
        if (IsObjectElement(*ce)) {
          scan.unit = ObjectUnit(ce);
          return scan;
        }
        // Entering a block is an edge even when the block holds nothing.
        if (IsBlockElement(*ce)) scan.crossed = true;
        node = c;
        off = 0;
        continue;
      }
      // Children used up: leaving this block is an edge too, but leaving root is not.
      if (IsBlockElement(*e) && e != &root) scan.crossed = true;
    }
    // Climbing resumes just after the node left.
    if (node == &root || node->parentRaw() == nullptr) break;
    off = node->indexInParent() + 1;
    node = node->parentRaw();
  }
  return scan;
}

// The mirror of ScanForward: a text is entered at its end, an element climbed out of resumes
// before itself, and offsets past the end are clamped.
Scan ScanBackward(const Boundary& b, const Element& root) {
  Scan scan;
  const Node* node = b.node.get();
  std::size_t off = b.offset;
  while (node != nullptr) {
    if (const Text* t = node->asText()) {
      if (off > 0) {
        // The clamp lets a boundary past the text's end read its last character.
        scan.unit = CharUnit(t, std::min(off, t->data().size()) - 1);
        return scan;
      }
    } else {
      const Element* e = static_cast<const Element*>(node);  // not text, so an element
      const auto& kids = e->childNodes();
      if (off > kids.size()) off = kids.size();
      if (off > 0) {
        const Node* c = kids[off - 1].get();
        if (const Text* ct = c->asText()) {
          node = c;
          off = ct->data().size();
          continue;
        }
        const Element* ce = static_cast<const Element*>(c);
        if (IsHiddenNode(*ce)) {
          --off;
          continue;
        }
        if (IsObjectElement(*ce)) {
          scan.unit = ObjectUnit(ce);
          return scan;
        }
        if (IsBlockElement(*ce)) scan.crossed = true;
        node = c;
        off = ce->childNodes().size();
        continue;
      }
      if (IsBlockElement(*e) && e != &root) scan.crossed = true;
    }
    if (node == &root || node->parentRaw() == nullptr) break;
    off = node->indexInParent();
    node = node->parentRaw();
  }
  return scan;
}

Boundary Before(const Unit& u) {
  if (u.kind == Unit::Kind::Char) return {Share(u.node), u.index};
  return BoundaryBefore(*u.node);
}
Boundary After(const Unit& u) {
  if (u.kind == Unit::Kind::Char) return {Share(u.node), u.index + 1};
  return BoundaryAfter(*u.node);
}

// Each thread makes one root-locale word iterator on first use and reuses it; every caller resets
// it with setText.
icu::BreakIterator& ThreadWordBreaker() {
  thread_local std::unique_ptr<icu::BreakIterator> breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> b(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    return b;
  }();
  return *breaker;
}

// Calls emit(unit) for each unit from start (canonical) up to end (canonical), breaks
// included; emit returns false to stop early.
template <class Emit>
void ForEachUnit(const Boundary& start, const Boundary* end, const Element& root, Emit&& emit) {
  // Several block edges between two units become one break, emitted only before a following unit
  // or when end lies right at the next text or object; edges after the last unit give nothing.
  const Node* node = start.node.get();
  std::size_t off = start.offset;
  bool crossed = false;
  // A null end runs to the close of root.
  auto beforeEnd = [&](const Boundary& b) {
    return end == nullptr || CompareBoundaries(b, *end) < 0;
  };
  auto breakIfCrossed = [&]() {
    if (crossed) {
      crossed = false;
      return emit(Unit{Unit::Kind::Break, u'\n', nullptr, 0});
    }
    return true;
  };
  while (node != nullptr) {
    if (const Text* t = node->asText()) {
      const std::size_t len = t->data().size();
      if (off < len) {
        std::size_t limit = len;
        if (end != nullptr) {
          // End inside this text stops the characters there; a text wholly at or past end yields
          // none.
          if (end->node.get() == t) {
            limit = std::min(end->offset, len);
          } else if (!beforeEnd({Share(t), off})) {
            limit = off;
          }
        }
        // A range ending at the very start of the next block's text keeps the break it crossed,
        // then stops.
        if (off == limit && crossed && end != nullptr && end->node.get() == t &&
            end->offset == off) {
          emit(Unit{Unit::Kind::Break, u'\n', nullptr, 0});
          return;
        }
        if (off < limit && !breakIfCrossed()) return;
        for (; off < limit; ++off) {
          if (!emit(CharUnit(t, off))) return;
        }
        // End fell inside this text: nothing after it is read.
        if (limit < len) return;
      }
    } else {
      const Element* e = static_cast<const Element*>(node);  // not text, so an element
      const auto& kids = e->childNodes();
      if (off < kids.size()) {
        const Node* c = kids[off].get();
        if (c->isText()) {
          node = c;
          off = 0;
          continue;
        }
        const Element* ce = static_cast<const Element*>(c);
        if (IsHiddenNode(*ce)) {
          ++off;
          continue;
        }
        if (IsObjectElement(*ce)) {
          // Ends are checked only at texts and objects; element edges past end just build up
          // crossed, which is dropped unless end sits right before this object.
          if (!beforeEnd(BoundaryBefore(*ce))) {
            if (crossed && CompareBoundaries(BoundaryBefore(*ce), *end) == 0) breakIfCrossed();
            return;
          }
          if (!breakIfCrossed()) return;
          if (!emit(ObjectUnit(ce))) return;
          ++off;
          continue;
        }
        if (IsBlockElement(*ce)) crossed = true;
        node = c;
        off = 0;
        continue;
      }
      if (IsBlockElement(*e) && e != &root) crossed = true;
    }
    if (node == &root || node->parentRaw() == nullptr) break;
    off = node->indexInParent() + 1;
    node = node->parentRaw();
  }
}

}  // namespace

bool IsBlockElement(const Element& e) {
  return e.isBlock();
}

// Elements that count as one unit; the walks never enter them.
bool IsObjectElement(const Element& e) {
  switch (e.tagId()) {
    case TagId::IMG:
    case TagId::BR:
    case TagId::INPUT:
    case TagId::EMBED:
    case TagId::OBJECT:
    case TagId::APPLET:
    case TagId::IFRAME:
    case TagId::SELECT:
    case TagId::TEXTAREA:
    case TagId::BUTTON:
    case TagId::MARQUEE:
      return true;
    default:
      return false;
  }
}

// Elements the walks skip whole, contents included; text is never hidden.
bool IsHiddenNode(const Node& n) {
  const Element* e = n.asElement();
  if (e == nullptr) return false;
  switch (e->tagId()) {
    case TagId::Markup:
    case TagId::Stray:
    case TagId::SCRIPT:
    case TagId::STYLE:
    case TagId::COMMENT:
    case TagId::TITLE:
    case TagId::HEAD:
    case TagId::META:
    case TagId::LINK:
    case TagId::BASE:
    case TagId::NOSCRIPT:
    case TagId::NOEMBED:
    case TagId::NOFRAMES:
    case TagId::PARAM:
    case TagId::COL:
    case TagId::COLGROUP:
      return true;
    default:
      return false;
  }
}

bool IsTablePart(const Element& e) {
  return engine::HasFlag(e.tagId(), engine::kTablePart);
}

// The largest offset a boundary in n can have: code units for text, children for an element.
std::size_t NodeLength(const Node& n) {
  if (const Text* t = n.asText()) return t->data().size();
  return static_cast<const Element&>(n).childNodes().size();
}

bool IsInclusiveAncestor(const Node& root, const Node& node) {
  for (const Node* n = &node; n != nullptr; n = n->parentRaw()) {
    if (n == &root) return true;
  }
  return false;
}

// Orders boundaries in tree order as -1, 0 or 1 through root-first ancestor chains; zero comes
// only from equal node and offset, or from a boundary with no node.
int CompareBoundaries(const Boundary& a, const Boundary& b) {
  if (a.node == b.node) return a.offset < b.offset ? -1 : (a.offset > b.offset ? 1 : 0);
  std::vector<const Node*> ca;
  std::vector<const Node*> cb;
  for (const Node* n = a.node.get(); n != nullptr; n = n->parentRaw())
    ca.push_back(n);
  for (const Node* n = b.node.get(); n != nullptr; n = n->parentRaw())
    cb.push_back(n);
  if (ca.empty() || cb.empty()) return 0;
  std::reverse(ca.begin(), ca.end());
  std::reverse(cb.begin(), cb.end());
  // Nodes in separate trees order by the addresses of their roots.
  if (ca.front() != cb.front()) return ca.front() < cb.front() ? -1 : 1;  // different trees
  std::size_t i = 0;
  while (i < ca.size() && i < cb.size() && ca[i] == cb[i])
    ++i;
  // Example: a = {P, 1} and b inside P's child 1 gives 1 <= 1, so -1; with a = {P, 2} the result
  // is 1.
  if (i == ca.size()) {  // a's container holds b
    return a.offset <= cb[i]->indexInParent() ? -1 : 1;
  }
  // Example: b = {P, 1} and a inside child 1: 1 < 1 fails, so a lies after b.
  if (i == cb.size()) {  // b's container holds a
    return ca[i]->indexInParent() < b.offset ? -1 : 1;
  }
  return ca[i]->indexInParent() < cb[i]->indexInParent() ? -1 : 1;
}

// Needs n to have a parent.
Boundary BoundaryBefore(const Node& n) {
  return {Share(n.parentRaw()), n.indexInParent()};
}
Boundary BoundaryAfter(const Node& n) {
  return {Share(n.parentRaw()), n.indexInParent() + 1};
}

// Keeps the outermost void, markup or stray end tag element around b that has a parent, and moves
// b just after it.
Boundary OutsideVoid(const Boundary& b) {
  const Node* outer = nullptr;
  for (const Node* n = b.node.get(); n != nullptr; n = n->parentRaw()) {
    if (const Element* e = n->asElement();
        e && (e->isVoid() || e->isMarkup() || e->isStrayEndTag()) && e->parentRaw() != nullptr) {
      outer = e;
    }
  }
  return outer != nullptr ? BoundaryAfter(*outer) : b;
}

// The first of b's inclusive ancestors that is also a's; a shared text gives its parent, and nodes
// of separate trees give null.
ElementPtr CommonAncestor(const Node& a, const Node& b) {
  std::vector<const Node*> ca;
  for (const Node* n = &a; n != nullptr; n = n->parentRaw())
    ca.push_back(n);
  for (const Node* n = &b; n != nullptr; n = n->parentRaw()) {
    if (std::find(ca.begin(), ca.end(), n) != ca.end()) {
      const Node* e = n->isElement() ? n : n->parentRaw();
      return e ? std::static_pointer_cast<Element>(Share(e)) : nullptr;
    }
  }
  return nullptr;
}

ElementPtr ContainerElement(const Boundary& b) {
  if (!b.node) return nullptr;
  if (b.node->isElement()) return std::static_pointer_cast<Element>(b.node);
  return b.node->parentElement();
}

ElementPtr BlockOf(const Node& n) {
  for (const Node* p = &n; p != nullptr; p = p->parentRaw()) {
    if (const Element* e = p->asElement(); e && IsBlockElement(*e)) {
      return std::static_pointer_cast<Element>(Share(e));
    }
  }
  return nullptr;
}

// Prefers the spot after the previous unit of the same run, then before the next one; only when no
// unit shares b's run does it cross a block edge, forward first. Example: {P, 0} where P holds the
// text "ab" finds nothing before it inside P and becomes {text, 0}.
Boundary Canonicalize(const Boundary& given, const Element& root) {
  // A point inside an object stands right after it, in the object's run.
  const Boundary b = OutsideVoid(given);
  const Scan back = ScanBackward(b, root);
  if (back.unit && !back.crossed) return After(*back.unit);
  const Scan fwd = ScanForward(b, root);
  if (fwd.unit && !fwd.crossed) return Before(*fwd.unit);
  if (fwd.unit) return Before(*fwd.unit);
  if (back.unit) return After(*back.unit);
  return b;
}

// Only a unit in b's own run: a block edge in between gives nothing.
std::optional<Unit> UnitBefore(const Boundary& b, const Element& root) {
  const Scan back = ScanBackward(b, root);
  if (back.crossed) return std::nullopt;
  return back.unit;
}

std::optional<Unit> UnitAfter(const Boundary& b, const Element& root) {
  const Scan fwd = ScanForward(b, root);
  if (fwd.crossed) return std::nullopt;
  return fwd.unit;
}

Boundary BoundaryBefore(const Unit& u) {
  return Before(u);
}

Boundary BoundaryAfter(const Unit& u) {
  return After(u);
}

// A block edge counts as one step: it lands before the next block's first unit rather than after
// it.
std::optional<Boundary> StepForward(const Boundary& b, const Element& root) {
  const Boundary c = Canonicalize(b, root);
  const Scan fwd = ScanForward(c, root);
  if (!fwd.unit) return std::nullopt;
  return fwd.crossed ? Before(*fwd.unit) : After(*fwd.unit);
}

std::optional<Boundary> StepBackward(const Boundary& b, const Element& root) {
  const Boundary c = Canonicalize(b, root);
  const Scan back = ScanBackward(c, root);
  if (!back.unit) return std::nullopt;
  // Crossing back lands at the end of the previous block; otherwise the spot before the unit is
  // canonicalized, so at a text's start it moves after the unit of the run that precedes it.
  if (back.crossed) return After(*back.unit);
  return Canonicalize(Before(*back.unit), root);
}

// Position k lies after unit k-1, k past the end clamps to the last unit, and an empty run gives
// an empty boundary.
Boundary Run::PositionAt(std::size_t k) const {
  if (units.empty()) return {};
  if (k == 0) return Before(units.front());
  return After(units[std::min(k, units.size()) - 1]);
}

// Gathers the units of canonical's run, block edge to block edge, with their characters in text;
// offset counts the units before canonical. Example: at {t, 2} in a text holding "abcd", the
// backward scan hits 'b' and takes b, a, reversed later, then the forward scan takes c, d: text
// "abcd", offset 2.
Run RunAt(const Boundary& canonical, const Element& root) {
  // Whole text nodes are taken at once; the scans only cross element edges.
  Run run;
  std::vector<Unit> before;
  Boundary b = canonical;
  for (;;) {
    const Scan s = ScanBackward(b, root);
    if (!s.unit || s.crossed) break;
    const Unit& u = *s.unit;
    if (u.kind == Unit::Kind::Char) {
      // Counts down from u.index to 0, so the units land reversed, as the later reverse expects.
      for (std::size_t i = u.index + 1; i-- > 0;)
        before.push_back(CharUnit(u.node, i));
      b = {Share(u.node), 0};
    } else {
      before.push_back(u);
      b = Before(u);
    }
  }
  std::reverse(before.begin(), before.end());
  run.units = std::move(before);
  run.offset = run.units.size();
  b = canonical;
  for (;;) {
    const Scan s = ScanForward(b, root);
    if (!s.unit || s.crossed) break;
    const Unit& u = *s.unit;
    if (u.kind == Unit::Kind::Char) {
      const std::size_t len = static_cast<const Text*>(u.node)->data().size();
      for (std::size_t i = u.index; i < len; ++i)
        run.units.push_back(CharUnit(u.node, i));
      b = {Share(u.node), len};
    } else {
      run.units.push_back(u);
      b = After(u);
    }
  }
  run.text.reserve(run.units.size());
  for (const Unit& u : run.units)
    run.text.push_back(u.ch);
  return run;
}

namespace {

// An empty range counts as blank.
bool BlankSegment(const std::u16string& text, std::int32_t from, std::int32_t to) {
  return std::all_of(text.begin() + from, text.begin() + to, IsBlank);
}

// The first word start after k, or the end of the text.
std::size_t NextWordStart(const std::u16string& text, std::size_t k) {
  icu::BreakIterator& breaker = ThreadWordBreaker();
  // Aliases text's buffer read-only, without copying.
  icu::UnicodeString u(false, text.data(), static_cast<int32_t>(text.size()));
  breaker.setText(u);
  const auto len = static_cast<std::int32_t>(text.size());
  // Each break segment that is not all blank, punctuation included, starts a word. Example: "ab
  // cd" from 0: segment [2,4) is blank, [4,6) is not, so 4.
  std::int32_t p = breaker.following(static_cast<std::int32_t>(k));
  while (p != icu::BreakIterator::DONE && p < len) {
    std::int32_t q = breaker.next();
    if (q == icu::BreakIterator::DONE) q = len;
    if (!BlankSegment(text, p, q)) return static_cast<std::size_t>(p);
    p = q;
  }
  return text.size();
}

// The last word start before k, or 0.
std::size_t PreviousWordStart(const std::u16string& text, std::size_t k) {
  icu::BreakIterator& breaker = ThreadWordBreaker();
  icu::UnicodeString u(false, text.data(), static_cast<int32_t>(text.size()));
  breaker.setText(u);
  // Example: "ab  cd" from 4: [2,4) is blank, stepping back reaches 0 and the loop ends, giving 0.
  std::int32_t p = breaker.preceding(static_cast<std::int32_t>(k));
  while (p != icu::BreakIterator::DONE && p > 0) {
    std::int32_t q = breaker.following(p);
    if (q == icu::BreakIterator::DONE) q = static_cast<std::int32_t>(text.size());
    if (!BlankSegment(text, p, q)) return static_cast<std::size_t>(p);
    p = breaker.preceding(p);
  }
  return 0;
}

// The end of the first word that ends after k (blanks before it skipped), or the end of
// the text.
std::size_t NextWordEnd(const std::u16string& text, std::size_t k) {
  icu::BreakIterator& breaker = ThreadWordBreaker();
  icu::UnicodeString u(false, text.data(), static_cast<int32_t>(text.size()));
  breaker.setText(u);
  auto from = static_cast<std::int32_t>(k);
  // Grows the segment from k until it holds a non-blank: inside "ab" from 1 that gives 2, and from
  // 2 in "ab  cd" the blanks are passed to 6.
  for (std::int32_t p = breaker.following(from); p != icu::BreakIterator::DONE;
       p = breaker.next()) {
    if (!BlankSegment(text, from, p)) return static_cast<std::size_t>(p);
    from = p;
  }
  return text.size();
}

}  // namespace

// Null at the end of a run: a word end never crosses a block edge.
std::optional<Boundary> WordEndForward(const Boundary& b, const Element& root) {
  const Boundary c = Canonicalize(b, root);
  const Run run = RunAt(c, root);
  if (run.offset >= run.text.size()) return std::nullopt;
  return run.PositionAt(NextWordEnd(run.text, run.offset));
}

std::optional<Boundary> WordForward(const Boundary& b, const Element& root) {
  const Boundary c = Canonicalize(b, root);
  const Run run = RunAt(c, root);
  // At the run's end the move goes on as one step into the next run.
  if (run.offset < run.text.size()) return run.PositionAt(NextWordStart(run.text, run.offset));
  return StepForward(c, root);
}

std::optional<Boundary> WordBackward(const Boundary& b, const Element& root) {
  const Boundary c = Canonicalize(b, root);
  const Run run = RunAt(c, root);
  // At the run's start the move goes back one step into the previous run.
  if (run.offset > 0) return run.PositionAt(PreviousWordStart(run.text, run.offset));
  return StepBackward(c, root);
}

// Text for the user: breaks and BR units become CRLF, the non-breaking space a plain space, and
// other objects drop out; reversed or equal ends give an empty string.
std::u16string TextBetween(const Boundary& start, const Boundary& end, const Element& root) {
  std::u16string out;
  const Boundary s = Canonicalize(start, root);
  const Boundary e = Canonicalize(end, root);
  if (CompareBoundaries(s, e) >= 0) return out;
  ForEachUnit(s, &e, root, [&](const Unit& u) {
    if (u.kind == Unit::Kind::Break || u.ch == u'\n') {
      out += u"\r\n";
    } else if (u.kind == Unit::Kind::Char) {
      out.push_back(u.ch == u'\u00A0' ? u' ' : u.ch);
    }
    return true;
  });
  return out;
}

// One character per unit, breaks as newline and objects as the replacement character, so its
// length matches the count StreamOffsetFrom gives.
std::u16string StreamTextBetween(const Boundary& from, const Boundary& to, const Element& root) {
  std::u16string out;
  const Boundary s = Canonicalize(from, root);
  const Boundary e = Canonicalize(to, root);
  if (CompareBoundaries(s, e) >= 0) return out;
  ForEachUnit(s, &e, root, [&](const Unit& u) {
    out.push_back(u.ch);
    return true;
  });
  return out;
}

std::u16string StreamText(const Element& scope) {
  const NodePtr node = Share(&scope);
  return StreamTextBetween({node, 0}, {node, scope.childNodes().size()}, scope);
}

// Counts units, breaks included, from from up to b; zero when b is not after from.
std::size_t StreamOffsetFrom(const Boundary& from, const Boundary& b, const Element& root) {
  const Boundary s = Canonicalize(from, root);
  const Boundary e = Canonicalize(b, root);
  if (CompareBoundaries(s, e) >= 0) return 0;
  std::size_t count = 0;
  ForEachUnit(s, &e, root, [&](const Unit&) {
    ++count;
    return true;
  });
  return count;
}

std::size_t StreamOffset(const Boundary& b, const Element& scope) {
  return StreamOffsetFrom({Share(&scope), 0}, b, scope);
}

// Finds the place offset units after from, breaks counted. An offset ending on a break lands
// before the next unit, at the next block's start; past the stream's end it lands after the last
// non-break unit, or at from when there is none. Example: for paragraphs "ab" and "cd", offset 2
// is after 'b', 3 before 'c', 9 after 'd'.
Boundary BoundaryAtOffsetFrom(const Boundary& from, std::size_t offset, const Element& root) {
  const Boundary s = Canonicalize(from, root);
  if (offset == 0) return s;
  std::size_t count = 0;
  std::optional<Unit> last;
  bool pendingBreak = false;
  Boundary result = s;
  bool found = false;
  ForEachUnit(s, nullptr, root, [&](const Unit& u) {
    if (pendingBreak) {  // the offset lies right after a break: before this unit
      result = Before(u);
      found = true;
      return false;
    }
    ++count;
    if (u.kind == Unit::Kind::Break) {
      if (count == offset) pendingBreak = true;
      return true;
    }
    last = u;
    if (count == offset) {
      result = After(u);
      found = true;
      return false;
    }
    return true;
  });
  if (!found && last) result = After(*last);
  return result;
}

Boundary BoundaryAtOffset(std::size_t offset, const Element& scope) {
  return BoundaryAtOffsetFrom({Share(&scope), 0}, offset, scope);
}

}  // namespace quillet::editing
