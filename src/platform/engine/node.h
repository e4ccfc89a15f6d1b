// The document model: nodes (elements, "!" markup nodes and text), their attributes and
// the links between them.
//
// Ownership: a parent owns its children through shared pointers and each child points
// back at its parent without owning it. A reference a caller holds keeps its node (and
// the subtree below it) alive after the node leaves the document; the node is then
// detached (no parent). Destroying a tree is iterative, so depth never exhausts the stack.
//
// Every element keeps the full list of its child nodes (childNodes); the object model's
// Children collection shows only the element children, "!" nodes included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/tags.h"

namespace quillet::engine {

class Node;
class Element;
class Text;
class ElementCollection;
class Style;
using NodePtr = std::shared_ptr<Node>;
using ElementPtr = std::shared_ptr<Element>;
using TextPtr = std::shared_ptr<Text>;

inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

enum class NodeType : std::uint8_t { Element, Text };

class Node : public std::enable_shared_from_this<Node> {
 public:
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  NodeType nodeType() const { return type_; }
  bool isElement() const { return type_ == NodeType::Element; }
  bool isText() const { return type_ == NodeType::Text; }
  Element* asElement();
  const Element* asElement() const;
  Text* asText();
  const Text* asText() const;

  // The element that holds this node; null when detached or at the top of a tree.
  ElementPtr parentElement() const;
  Element* parentRaw() const { return parent_; }
  bool detached() const { return parent_ == nullptr; }
  // Position among the parent's child nodes (kNoIndex when detached); O(1).
  std::size_t indexInParent() const { return parent_ ? index_ : kNoIndex; }
  NodePtr previousSibling() const;
  NodePtr nextSibling() const;
  // Takes the node out of its parent; the node and its subtree stay valid.
  void remove();

  // Serialized forms (see serializer.h for the rules).
  std::u16string outerHTML() const;
  std::u16string innerText() const;

 protected:
  explicit Node(NodeType type) : type_(type) {}

 private:
  friend class Element;
  Element* parent_ = nullptr;
  std::uint32_t index_ = 0;  // position among the parent's child nodes
  NodeType type_;
};

// A run of character data. Raw text is the verbatim content of SCRIPT, STYLE, TEXTAREA,
// XMP, COMMENT, TITLE and PLAINTEXT and is written back without escaping.
class Text final : public Node {
 public:
  explicit Text(std::u16string data, bool raw = false)
      : Node(NodeType::Text), data_(std::move(data)), raw_(raw) {}

  const std::u16string& data() const { return data_; }
  void setData(std::u16string data) { data_ = std::move(data); }
  std::u16string& mutableData() { return data_; }
  bool raw() const { return raw_; }

 private:
  std::u16string data_;
  bool raw_;
};

struct Attribute {
  std::u16string name;  // as written or as set
  std::u16string value;
  bool hasValue = true;  // false for a valueless attribute such as NOWRAP
};

// Outcome of a write through innerHTML, outerHTML or innerText. The platform refused
// such writes for some elements (table structure, document structure); callers fall back
// when a write is refused, so a refusal is never silent.
enum class EditStatus {
  Ok,
  Refused,   // the element does not accept this write
  Detached,  // outerHTML set on an element that has no parent
};

struct OuterHtmlResult {
  EditStatus status = EditStatus::Ok;
  std::vector<NodePtr> nodes;  // what now stands where the element stood
  bool ok() const { return status == EditStatus::Ok; }
};

// Flags of getAttribute, setAttribute and removeAttribute.
inline constexpr int kIgnoreCase = 0;
inline constexpr int kMatchCase = 1;

class Element final : public Node {
 public:
  // Use CreateElement / CreateMarkup / CreateStrayEndTag rather than this constructor.
  Element(TagId id, std::u16string name);
  ~Element() override;

  // --- identity
  TagId tagId() const { return id_; }
  // Upper case for known and unknown tags, prefixed names as written, "!" for markup
  // nodes, "/" + name for a stray end tag.
  std::u16string_view TagName() const;
  std::string_view typeName() const { return TypeNameOf(id_); }
  bool isMarkup() const { return id_ == TagId::Markup; }
  bool isStrayEndTag() const { return id_ == TagId::Stray; }
  bool isVoid() const { return HasFlag(id_, kVoid); }
  bool isBlock() const { return HasFlag(id_, kBlock); }
  // The verbatim text of a "!" node ("<!-- ... -->", "<![if ...]>", "<!DOCTYPE ...>").
  // (Empty for other elements.)
  const std::u16string& markup() const { return isMarkup() ? OwnText() : EmptyText(); }
  void setMarkup(std::u16string text) {
    if (isMarkup()) SetOwnText(std::move(text));
  }
  // True when the source did not close the element with its own end tag; it then
  // serializes without one.
  bool endTagOmitted() const { return endTagOmitted_; }
  void setEndTagOmitted(bool omitted) { endTagOmitted_ = omitted; }

  // --- tree
  const std::vector<NodePtr>& childNodes() const { return children_; }
  bool hasChildNodes() const { return !children_.empty(); }
  NodePtr firstChild() const;
  NodePtr lastChild() const;
  // Element children, "!" nodes included, in order (a snapshot).
  ElementCollection Children() const;
  // Every element below this one in document order (a snapshot).
  ElementCollection All() const;
  // The child leaves its old parent first. False (and nothing changes) for a null child,
  // this element itself or one of its ancestors.
  bool appendChild(NodePtr child);
  // Inserts before the child at index (index >= childNodes().size() appends).
  bool insertChildAt(std::size_t index, NodePtr child);
  // Inserts before reference, or appends when reference is not a child of this element.
  bool insertBefore(NodePtr child, const Node* reference);
  NodePtr removeChildAt(std::size_t index);
  // Detaches every child and returns them.
  std::vector<NodePtr> takeChildren();

  // --- attributes
  const std::vector<Attribute>& attributes() const { return attributes_; }
  std::vector<Attribute>& mutableAttributes() { return attributes_; }
  const Attribute* findAttribute(std::u16string_view name, int flags = kIgnoreCase) const;
  bool hasAttribute(std::u16string_view name) const { return findAttribute(name) != nullptr; }
  // Value of the attribute; a valueless attribute reads as an empty text.
  std::optional<std::u16string> getAttribute(std::u16string_view name,
                                             int flags = kIgnoreCase) const;
  // Replaces the value of the first attribute of that name (keeping its written name)
  // or appends a new attribute.
  void setAttribute(std::u16string_view name, std::u16string_view value, int flags = kIgnoreCase);
  bool removeAttribute(std::u16string_view name, int flags = kIgnoreCase);
  std::u16string id() const;
  void setId(std::u16string_view value) { setAttribute(u"id", value); }
  std::u16string name() const;
  Style style();

  // --- HTML and text
  std::u16string innerHTML() const;
  // Replaces the content by the parsed HTML. Refused on TABLE, THEAD, TBODY, TFOOT, TR,
  // HTML, void elements, "!" nodes and stray end tags, and when the content would not
  // read back the same (a block in a P, a row or cell outside its table structure).
  EditStatus setInnerHTML(std::u16string_view html);
  // Replaces the element by the parsed HTML in its parent. Refused on TBODY, THEAD,
  // TFOOT, TR, TD, TH, CAPTION, HTML, HEAD and BODY, and when the nodes would not read
  // back the same in the parent (as for innerHTML); Detached without a parent. The
  // element itself becomes detached; the result lists its replacement nodes.
  OuterHtmlResult setOuterHTML(std::u16string_view html);
  // Replaces the content by text; CR LF, CR and LF become BR elements.
  EditStatus setInnerText(std::u16string_view text);

  // --- tables (TABLE, THEAD/TBODY/TFOOT, TR, TD/TH)
  // Rows of a table across its sections, or of one section.
  ElementCollection rows() const;
  // Cells of a row.
  ElementCollection cells() const;
  // Position of a row in its table's rows / of a cell in its row's cells; kNoIndex
  // outside a table.
  std::size_t rowIndex() const;
  std::size_t cellIndex() const;
  // index kNoIndex appends. Null when the index is past the end or this is not a table,
  // section or row.
  ElementPtr insertRow(std::size_t index = kNoIndex);
  bool deleteRow(std::size_t index);
  ElementPtr insertCell(std::size_t index = kNoIndex);
  bool deleteCell(std::size_t index);
  long colSpan() const;
  void setColSpan(long span);
  long rowSpan() const;
  void setRowSpan(long span);

 private:
  friend class Node;
  bool canAdopt(const Node* child) const;
  void renumberFrom(std::size_t index);
  void adopt(Node& child, std::size_t index);

  std::vector<NodePtr> children_;
  std::vector<Attribute> attributes_;
  static const std::u16string& EmptyText();
  const std::u16string& OwnText() const;
  void SetOwnText(std::u16string text);

  // The written name of an unknown tag or stray end tag, or the verbatim text of a "!"
  // node; none for known tags, which are most elements: kept apart, so that they do not
  // carry room for it.
  std::unique_ptr<std::u16string> text_;
  TagId id_;
  bool endTagOmitted_ = false;
};

ElementPtr CreateElement(std::u16string_view tagName);
ElementPtr CreateElement(TagId id);
// A "!" node holding markup verbatim.
ElementPtr CreateMarkup(std::u16string text);
// An empty element standing for an end tag that closed nothing; TagName "/" + name.
ElementPtr CreateStrayEndTag(std::u16string_view writtenName);
TextPtr CreateText(std::u16string data);

// Element-only views.
inline Element* Node::asElement() {
  return isElement() ? static_cast<Element*>(this) : nullptr;
}
inline const Element* Node::asElement() const {
  return isElement() ? static_cast<const Element*>(this) : nullptr;
}
inline Text* Node::asText() {
  return isText() ? static_cast<Text*>(this) : nullptr;
}
inline const Text* Node::asText() const {
  return isText() ? static_cast<const Text*>(this) : nullptr;
}

}  // namespace quillet::engine
