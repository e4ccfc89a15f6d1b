#include "platform/engine/parser.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/entities.h"
#include "platform/engine/tags.h"

namespace quillet::engine {
namespace {

constexpr std::uint32_t kNoKey = static_cast<std::uint32_t>(-1);

bool IsNameEnd(char16_t c) {
  return IsAsciiSpace(c) || c == u'/' || c == u'>';
}

// Attributes beyond this many are checked for duplicates through a hash set, so a tag
// with thousands of attributes stays linear.
constexpr std::size_t kLinearAttributeCheck = 16;
// The room for attributes kept from one tag to the next.
constexpr std::size_t kKeptAttributeRoom = 64;

class Parser {
 public:
  explicit Parser(std::u16string_view src) : s_(src) {
    lastGt_ = s_.rfind(u'>');
    lastQuote_ = s_.rfind(u'"');
    lastApos_ = s_.rfind(u'\'');
    lastCommentEnd_ = s_.rfind(u"-->");
    last_.assign(kTagCount, 0);
  }

  // Builds only the base's own children, without their content: text, "!" nodes, stray
  // end tags, attributes and every element below the base are dropped as soon as they
  // are read. None of them moves an element, so the base's children are the elements
  // that a full parse would put there.
  void KeepShapeOnly() { shapeOnly_ = true; }

  // The base and its ancestors open below the fragment's content, as a reload reads
  // it: end tags and implied ends see them (inside PRE or LISTING the content keeps its
  // white space as written), but nothing closes them.
  bool ParseFragment(Element& base, const Element* ancestors) {
    std::vector<Element*> context{&base};
    for (const Element* a = ancestors; a != nullptr; a = a->parentRaw())
      context.push_back(const_cast<Element*>(a));  // never changed: context is not closed
    for (auto it = context.rbegin(); it != context.rend(); ++it)
      Push(**it, ContextKey(**it));
    baseDepth_ = stack_.size();
    Run();
    Finish();
    return !closesContext_;
  }

  ParsedDocument ParseWholeDocument() {
    documentMode_ = true;
    doc_.html = CreateElement(TagId::HTML);
    doc_.head = CreateElement(TagId::HEAD);
    doc_.html->appendChild(doc_.head);
    Push(*doc_.html, kNoKey);
    Run();
    FlushText();
    if (!doc_.body) StartBody();
    Finish();
    doc_.body->setEndTagOmitted(false);
    return std::move(doc_);
  }

 private:
  struct Open {
    Element* element;
    std::uint32_t key;
    std::uint32_t previousSame;  // position + 1 of the next open element with this key
  };

  // ------------------------------------------------------------ main loop

  void Run() {
    const std::size_t n = s_.size();
    while (pos_ < n) {
      const char16_t c = s_[pos_];
      if (c == u'<') {
        if (!TryMarkupAt()) {
          AddChar(u'<');
          ++pos_;
        }
      } else if (c == u'&') {
        if (auto ref = DecodeReference(s_, pos_, false)) {
          AddCodePoint(ref->codePoint);
          pos_ += ref->length;
        } else {
          AddChar(u'&');
          ++pos_;
        }
      } else {
        AddTextRun();
      }
    }
  }

  // Appends plain characters up to the next '<' or '&'.
  void AddTextRun() {
    const std::size_t n = s_.size();
    std::size_t i = pos_;
    if (Preformatted()) {
      while (i < n && s_[i] != u'<' && s_[i] != u'&')
        ++i;
      text_.append(s_.substr(pos_, i - pos_));
    } else {
      while (i < n) {
        const char16_t c = s_[i];
        if (c == u'<' || c == u'&') break;
        if (IsAsciiSpace(c)) {
          if (text_.empty() || text_.back() != u' ') text_.push_back(u' ');
          ++i;
          while (i < n && IsAsciiSpace(s_[i]))
            ++i;
          continue;
        }
        const std::size_t start = i;
        while (i < n && !IsAsciiSpace(s_[i]) && s_[i] != u'<' && s_[i] != u'&')
          ++i;
        text_.append(s_.substr(start, i - start));
      }
    }
    pos_ = i;
  }

  void AddChar(char16_t c) {
    if (IsAsciiSpace(c) && !Preformatted()) {
      if (text_.empty() || text_.back() != u' ') text_.push_back(u' ');
      return;
    }
    text_.push_back(c);
  }

  void AddCodePoint(char32_t cp) {
    if (cp < 0x80) {
      AddChar(static_cast<char16_t>(cp));
    } else {
      AppendCodePoint(text_, cp);
    }
  }

  // At a '<': a tag, an end tag or a "!" node. False when the '<' is plain text.
  bool TryMarkupAt() {
    const std::size_t n = s_.size();
    if (pos_ + 1 >= n) return false;
    // With no '>' left, nothing further can be a tag.
    if (lastGt_ == std::u16string_view::npos || pos_ > lastGt_) return false;
    const char16_t next = s_[pos_ + 1];
    if (IsAsciiAlpha(next)) {
      StartTag();
      return true;
    }
    if (next == u'/' && pos_ + 2 < n && IsAsciiAlpha(s_[pos_ + 2])) {
      EndTag();
      return true;
    }
    if (next == u'!' || next == u'?') return MarkupNode();
    return false;
  }

  // ------------------------------------------------------------ "!" nodes

  // A comment runs to the next "-->"; without one its "<!--" is plain text (taking the
  // rest of the input would swallow whatever is written after it). Other markup runs to
  // the next '>'.
  bool MarkupNode() {
    const std::size_t start = pos_;
    std::size_t end;
    if (s_.substr(pos_, 4) == u"<!--") {
      if (lastCommentEnd_ == std::u16string_view::npos || lastCommentEnd_ < pos_ + 4) return false;
      end = s_.find(u"-->", pos_ + 4) + 3;
    } else {
      const std::size_t close = s_.find(u'>', pos_ + 2);
      end = close == std::u16string_view::npos ? s_.size() : close + 1;
    }
    pos_ = end;
    FlushText();
    if (shapeOnly_) return true;
    ElementPtr node = CreateMarkup(std::u16string(s_.substr(start, end - start)));
    if (documentMode_ && !seenTag_ && !doc_.body) {
      doc_.prelude.push_back(std::move(node));
    } else if (InHead()) {
      doc_.head->appendChild(std::move(node));
    } else {
      Current().appendChild(std::move(node));
    }
    return true;
  }

  // ------------------------------------------------------------ start tags

  // The tag name starting at i, which moves past it.
  std::u16string_view ReadName(std::size_t& i) const {
    const std::size_t start = i;
    while (i < s_.size() && !IsNameEnd(s_[i]))
      ++i;
    return s_.substr(start, i - start);
  }

  void StartTag() {
    std::size_t i = pos_ + 1;
    const std::u16string_view name = ReadName(i);
    attributes_.clear();
    attributeNames_.clear();
    bool selfClosing = false;
    i = ReadAttributes(i, selfClosing);
    pos_ = i;
    seenTag_ = true;

    const TagId id = LookupTag(name);
    switch (id) {
      case TagId::HTML:
        if (documentMode_) MergeAttributes(*doc_.html);
        return;
      case TagId::HEAD:
        if (documentMode_) MergeAttributes(*doc_.head);
        return;
      case TagId::BODY:
        if (documentMode_) {
          FlushText();
          if (!doc_.body) StartBody();
          MergeAttributes(*doc_.body);
        }
        return;
      default:
        break;
    }

    if (HasFlag(id, kBlock)) DropSpaceBeforeBlock();
    FlushText();
    ElementPtr element = id == TagId::Unknown
                             ? std::make_shared<Element>(TagId::Unknown, NormalizeUnknownName(name))
                             : CreateElement(id);
    // The element gets a list of just its attributes; the scratch list keeps its room
    // for the next tag, unless an odd tag made it large.
    if (!shapeOnly_) {
      element->mutableAttributes().assign(std::make_move_iterator(attributes_.begin()),
                                          std::make_move_iterator(attributes_.end()));
    }
    if (attributes_.capacity() > kKeptAttributeRoom) {
      attributes_ = {};
    } else {
      attributes_.clear();
    }

    if (InHead()) {
      if (HasFlag(id, kHeadContent)) {
        doc_.head->appendChild(element);
        if (HasFlag(id, kRawText)) ReadRawText(*element, name);
        return;
      }
      StartBody();
    }

    ApplyImpliedEnds(id);
    Element& parent = Current();
    if (HasFlag(id, kBlock)) TrimTrailingSpace(parent);
    const bool kept = !shapeOnly_ || stack_.size() == baseDepth_;
    if (kept) parent.appendChild(element);

    if (HasFlag(id, kVoid)) return;
    if (HasFlag(id, kRawText)) {
      ReadRawText(*element, name);
      return;
    }
    if (selfClosing && id == TagId::Unknown) return;  // <o:p/>: XML-style empty element
    Push(*element, KeyOf(id, name, true));
    // An open element dropped from the shape lives in the stack until it is closed.
    if (!kept) dropped_.push_back(std::move(element));
  }

  // Reads attributes from i up to and including the closing '>'; returns the position
  // after it.
  std::size_t ReadAttributes(std::size_t i, bool& selfClosing) {
    const std::size_t n = s_.size();
    while (i < n) {
      const char16_t c = s_[i];
      if (c == u'>') return i + 1;
      if (IsAsciiSpace(c)) {
        ++i;
        continue;
      }
      if (c == u'/') {
        ++i;
        if (i < n && s_[i] == u'>') selfClosing = true;
        continue;
      }
      if (c == u'=') {
        // A name cannot start with '=': written after a valueless attribute it would
        // read back as that attribute's value.
        ++i;
        continue;
      }
      const std::size_t nameStart = i;
      ++i;
      while (i < n && !IsNameEnd(s_[i]) && s_[i] != u'=')
        ++i;
      const std::u16string_view attrName = s_.substr(nameStart, i - nameStart);
      std::size_t j = i;
      while (j < n && IsAsciiSpace(s_[j]))
        ++j;
      Attribute attr{std::u16string(attrName), std::u16string(), false};
      if (j < n && s_[j] == u'=') {
        ++j;
        while (j < n && IsAsciiSpace(s_[j]))
          ++j;
        i = ReadValue(j, attr.value);
        attr.hasValue = true;
      }
      AddAttribute(std::move(attr));
    }
    return n;
  }

  std::size_t ReadValue(std::size_t i, std::u16string& value) {
    const std::size_t n = s_.size();
    if (i >= n) return i;
    const char16_t q = s_[i];
    std::size_t start;
    std::size_t end;
    std::size_t next;
    if (q == u'"' || q == u'\'') {
      const std::size_t last = q == u'"' ? lastQuote_ : lastApos_;
      std::size_t close = last != std::u16string_view::npos && last > i ? s_.find(q, i + 1)
                                                                        : std::u16string_view::npos;
      start = i + 1;
      if (close == std::u16string_view::npos) {
        // No closing quote: the value runs to the end of the tag.
        close = s_.find(u'>', start);
        if (close == std::u16string_view::npos) close = n;
        end = close;
        next = close;
      } else {
        end = close;
        next = close + 1;
      }
    } else {
      start = i;
      end = i;
      while (end < n && !IsAsciiSpace(s_[end]) && s_[end] != u'>')
        ++end;
      next = end;
    }
    if (!shapeOnly_) DecodeValue(s_.substr(start, end - start), value);
    return next;
  }

  static void DecodeValue(std::u16string_view raw, std::u16string& out) {
    out.reserve(raw.size());
    for (std::size_t k = 0; k < raw.size();) {
      const char16_t c = raw[k];
      if (c == u'&') {
        if (auto ref = DecodeReference(raw, k, true)) {
          AppendCodePoint(out, ref->codePoint);
          k += ref->length;
          continue;
        }
      } else if (c == u'\r' || c == u'\n' || c == u'\t') {
        // A line break in a value reads as one space, so removing line breaks from the
        // serialized text never joins two words.
        out.push_back(u' ');
        if (c == u'\r' && k + 1 < raw.size() && raw[k + 1] == u'\n') ++k;
        ++k;
        continue;
      }
      out.push_back(c);
      ++k;
    }
  }

  void AddAttribute(Attribute&& attr) {
    if (attributes_.size() < kLinearAttributeCheck) {
      for (const Attribute& a : attributes_) {
        if (EqualsAsciiIgnoreCase(a.name, attr.name)) return;  // the first one wins
      }
    } else {
      if (attributeNames_.empty()) {
        for (const Attribute& a : attributes_)
          attributeNames_.insert(LowerAscii(a.name));
      }
      if (!attributeNames_.insert(LowerAscii(attr.name)).second) return;
    }
    attributes_.push_back(std::move(attr));
  }

  static std::u16string LowerAscii(std::u16string_view s) {
    std::u16string r(s);
    for (char16_t& c : r)
      c = AsciiLower(c);
    return r;
  }

  // Adds attributes of a repeated HTML, HEAD or BODY tag that the element lacks.
  void MergeAttributes(Element& element) {
    for (Attribute& a : attributes_) {
      if (!element.hasAttribute(a.name)) element.mutableAttributes().push_back(std::move(a));
    }
    attributes_.clear();
  }

  // Content of a raw text element, verbatim up to "</name" (any case) followed by a
  // blank, '/' or '>'; to the end of the input when there is none. (PLAINTEXT too ends at
  // its end tag, so that what is written after it reads back outside it.)
  void ReadRawText(Element& element, std::u16string_view name) {
    const std::size_t n = s_.size();
    const std::size_t start = pos_;
    std::size_t contentEnd = n;
    std::size_t after = n;
    bool closed = false;
    {
      std::size_t i = start;
      while ((i = s_.find(u"</", i)) != std::u16string_view::npos) {
        const std::size_t nameEnd = i + 2 + name.size();
        if (nameEnd <= n && EqualsAsciiIgnoreCase(s_.substr(i + 2, name.size()), name) &&
            (nameEnd == n || IsNameEnd(s_[nameEnd]))) {
          contentEnd = i;
          const std::size_t gt = s_.find(u'>', nameEnd);
          after = gt == std::u16string_view::npos ? n : gt + 1;
          closed = true;
          break;
        }
        i += 2;
      }
    }
    if (contentEnd > start && !shapeOnly_) {
      element.appendChild(
          std::make_shared<Text>(std::u16string(s_.substr(start, contentEnd - start)), true));
    }
    element.setEndTagOmitted(!closed);
    pos_ = after;
  }

  // ------------------------------------------------------------ end tags

  void EndTag() {
    std::size_t i = pos_ + 2;
    const std::u16string_view name = ReadName(i);
    const std::size_t gt = s_.find(u'>', i);
    pos_ = gt == std::u16string_view::npos ? s_.size() : gt + 1;
    seenTag_ = true;

    const TagId id = LookupTag(name);
    if (id == TagId::HTML || id == TagId::HEAD || id == TagId::BODY) return;
    FlushText();
    const std::uint32_t key = KeyOf(id, name, false);
    const std::uint32_t at = key == kNoKey ? 0 : last_[key];
    if (at == 0) {
      if (shapeOnly_) return;
      ElementPtr stray = CreateStrayEndTag(name);
      if (InHead()) {
        doc_.head->appendChild(std::move(stray));
      } else {
        Current().appendChild(std::move(stray));
      }
      return;
    }
    // An end tag of the base or an ancestor closes nothing the fragment holds; left in
    // the content as a stray end tag it would close them on reload: it is dropped.
    if (at - 1 < baseDepth_) return;
    CloseThrough(at - 1, true);
  }

  // The key an element of the context is found by; HTML and BODY have none (their end
  // tags are ignored) and neither have "!" nodes and stray end tags.
  std::uint32_t ContextKey(const Element& e) {
    switch (e.tagId()) {
      case TagId::HTML:
      case TagId::HEAD:
      case TagId::BODY:
      case TagId::Markup:
      case TagId::Stray:
        return kNoKey;
      default:
        return KeyOf(e.tagId(), e.TagName(), true);
    }
  }

  // ------------------------------------------------------------ implied ends

  std::uint32_t Last(TagId id) const { return last_[static_cast<std::size_t>(id)]; }

  // Innermost open element that implied ends may not cross (position + 1, 0 if none).
  std::uint32_t Boundary() const {
    return std::max({Last(TagId::TABLE), Last(TagId::TD), Last(TagId::TH), Last(TagId::CAPTION),
                     Last(TagId::BUTTON), Last(TagId::OBJECT), Last(TagId::APPLET),
                     Last(TagId::MARQUEE)});
  }

  // An implied end that reaches the base or an ancestor is not applied: the fragment
  // then holds what a reload would read differently (a block in a P, an item in an item).
  void CloseIfAbove(std::uint32_t at, std::uint32_t floor) {
    if (at == 0 || at <= floor) return;
    if (at - 1 < baseDepth_) {
      closesContext_ = true;
      return;
    }
    CloseThrough(at - 1, false);
  }

  void ApplyImpliedEnds(TagId id) {
    if (HasFlag(id, kClosesP)) CloseIfAbove(Last(TagId::P), Boundary());
    switch (id) {
      case TagId::LI:
        CloseIfAbove(Last(TagId::LI), std::max({Boundary(), Last(TagId::UL), Last(TagId::OL),
                                                Last(TagId::DIR), Last(TagId::MENU)}));
        break;
      case TagId::DT:
      case TagId::DD:
        CloseIfAbove(std::max(Last(TagId::DT), Last(TagId::DD)),
                     std::max(Boundary(), Last(TagId::DL)));
        break;
      case TagId::TR:
        CloseIfAbove(Last(TagId::TR), Last(TagId::TABLE));
        CloseIfAbove(std::max(Last(TagId::TD), Last(TagId::TH)), Last(TagId::TABLE));
        break;
      case TagId::TD:
      case TagId::TH:
        CloseIfAbove(std::max(Last(TagId::TD), Last(TagId::TH)), Last(TagId::TABLE));
        break;
      case TagId::THEAD:
      case TagId::TBODY:
      case TagId::TFOOT:
        CloseIfAbove(std::max({Last(TagId::THEAD), Last(TagId::TBODY), Last(TagId::TFOOT)}),
                     Last(TagId::TABLE));
        CloseIfAbove(Last(TagId::TR), Last(TagId::TABLE));
        CloseIfAbove(std::max(Last(TagId::TD), Last(TagId::TH)), Last(TagId::TABLE));
        break;
      case TagId::OPTION:
        CloseIfAbove(Last(TagId::OPTION), Last(TagId::SELECT));
        break;
      case TagId::OPTGROUP:
        CloseIfAbove(Last(TagId::OPTION), Last(TagId::SELECT));
        CloseIfAbove(Last(TagId::OPTGROUP), Last(TagId::SELECT));
        break;
      default:
        break;
    }
  }

  // ------------------------------------------------------------ the open element stack

  // Keys index last_: known tags by TagId, other names by a number given on first use.
  std::uint32_t KeyOf(TagId id, std::u16string_view name, bool create) {
    if (id != TagId::Unknown) return static_cast<std::uint32_t>(id);
    std::u16string folded = LowerAscii(name);
    auto it = unknownKeys_.find(folded);
    if (it != unknownKeys_.end()) return it->second;
    if (!create) return kNoKey;
    const auto key = static_cast<std::uint32_t>(last_.size());
    last_.push_back(0);
    unknownKeys_.emplace(std::move(folded), key);
    return key;
  }

  void Push(Element& element, std::uint32_t key) {
    Open open{&element, key, 0};
    const auto position = static_cast<std::uint32_t>(stack_.size());
    if (key != kNoKey) {
      open.previousSame = last_[key];
      last_[key] = position + 1;
    }
    stack_.push_back(open);
    if (HasFlag(element.tagId(), kPreformatted)) ++preformatted_;
  }

  // Closes every open element above position `at` (their end tags were missing) and
  // the one at `at`, which was closed by its own end tag when `explicitEnd`.
  void CloseThrough(std::size_t at, bool explicitEnd) {
    while (stack_.size() > at + 1)
      Pop(true);
    Pop(!explicitEnd);
  }

  void Pop(bool endTagOmitted) {
    const Open open = stack_.back();
    if (open.element->isBlock()) TrimTrailingSpace(*open.element);
    if (HasFlag(open.element->tagId(), kPreformatted)) --preformatted_;
    open.element->setEndTagOmitted(endTagOmitted);
    if (open.key != kNoKey) last_[open.key] = open.previousSame;
    stack_.pop_back();
    if (shapeOnly_ && !dropped_.empty() && dropped_.back().get() == open.element) {
      dropped_.pop_back();
    }
  }

  void Finish() {
    FlushText();
    while (stack_.size() > baseDepth_)
      Pop(true);
    if (!stack_.empty()) {
      Element& base = *stack_.back().element;
      if (base.isBlock()) TrimTrailingSpace(base);
    }
  }

  Element& Current() { return *stack_.back().element; }
  bool Preformatted() const { return preformatted_ > 0; }
  bool InHead() const { return documentMode_ && !doc_.body; }

  void StartBody() {
    doc_.body = CreateElement(TagId::BODY);
    doc_.html->appendChild(doc_.body);
    Push(*doc_.body, kNoKey);
  }

  // ------------------------------------------------------------ text

  static bool EndsLine(const Node& node) {
    const Element* e = node.asElement();
    return e != nullptr && (e->isBlock() || e->tagId() == TagId::BR);
  }

  void FlushText() {
    if (text_.empty()) return;
    if (shapeOnly_) {
      text_.clear();
      return;
    }
    if (InHead()) {
      if (text_.find_first_not_of(u" \t\r\n") == std::u16string::npos) {
        text_.clear();
        return;
      }
      StartBody();
    }
    Element& parent = Current();
    std::u16string_view t = text_;
    const auto& siblings = parent.childNodes();
    Text* previousText = nullptr;
    if (!siblings.empty() && siblings.back()->isText()) {
      auto* pt = siblings.back()->asText();
      if (!pt->raw()) previousText = pt;
    }
    if (!Preformatted() && t.front() == u' ') {
      const bool atLineStart = siblings.empty() ? parent.isBlock() : EndsLine(*siblings.back());
      const bool afterSpace = previousText != nullptr && !previousText->data().empty() &&
                              previousText->data().back() == u' ';
      if (atLineStart || afterSpace) t.remove_prefix(1);
    }
    if (!t.empty()) {
      if (previousText != nullptr) {
        previousText->mutableData().append(t);
      } else {
        parent.appendChild(std::make_shared<Text>(std::u16string(t)));
      }
    }
    text_.clear();
  }

  // White space right before a block's start tag is dropped wherever it would land, even
  // in an inline element that the block's implied ends are about to close.
  void DropSpaceBeforeBlock() {
    if (Preformatted()) return;
    if (!text_.empty()) {
      if (text_.back() == u' ') text_.pop_back();
      if (!text_.empty()) return;
    }
    if (!InHead()) TrimTrailingSpace(Current());
  }

  // Drops a space that ends the element's content (before a block or the end of a block).
  void TrimTrailingSpace(Element& element) {
    if (Preformatted() || HasFlag(element.tagId(), kPreformatted)) return;
    const auto& children = element.childNodes();
    if (children.empty() || !children.back()->isText()) return;
    Text& t = *children.back()->asText();
    if (t.raw() || t.data().empty() || t.data().back() != u' ') return;
    t.mutableData().pop_back();
    if (t.data().empty()) element.removeChildAt(children.size() - 1);
  }

  std::u16string_view s_;
  std::size_t pos_ = 0;
  std::size_t lastGt_;
  std::size_t lastQuote_;
  std::size_t lastApos_;
  std::size_t lastCommentEnd_;
  std::vector<Open> stack_;
  std::vector<std::uint32_t> last_;  // per key: position + 1 of the innermost open element
  std::unordered_map<std::u16string, std::uint32_t> unknownKeys_;
  std::vector<Attribute> attributes_;
  std::unordered_set<std::u16string> attributeNames_;
  std::u16string text_;
  int preformatted_ = 0;
  bool documentMode_ = false;
  bool seenTag_ = false;
  bool shapeOnly_ = false;
  std::vector<ElementPtr> dropped_;  // the open elements that the shape leaves out
  std::size_t baseDepth_ = 1;        // the open elements up to the base, which stay open
  bool closesContext_ = false;
  ParsedDocument doc_;
};

}  // namespace

bool ParseFragmentInto(Element& base, std::u16string_view html) {
  return ParseFragmentInto(base, html, base.parentRaw());
}

bool ParseFragmentInto(Element& base, std::u16string_view html, const Element* ancestors) {
  Parser parser(html);
  return parser.ParseFragment(base, ancestors);
}

bool ParseFragmentShapeInto(Element& base, std::u16string_view html, const Element* ancestors) {
  Parser parser(html);
  parser.KeepShapeOnly();
  return parser.ParseFragment(base, ancestors);
}

ParsedDocument ParseDocument(std::u16string_view html) {
  Parser parser(html);
  return parser.ParseWholeDocument();
}

}  // namespace quillet::engine
