// A whole HTML document: HTML with HEAD and BODY, plus any "!" nodes before the first tag
// (DOCTYPE, leading comments). Loading it from text is what the editing component's
// DocumentHTML does; documentHTML() writes it back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/collection.h"
#include "platform/engine/node.h"

namespace quillet::engine {

class Document {
 public:
  // An empty document: HTML, HEAD and an empty BODY.
  Document();

  // Replaces the whole document by the parsed text (see parser.h for where content goes).
  void setDocumentHTML(std::u16string_view html);
  // Prelude, then "<HTML ...>", HEAD and BODY with their content, and "</HTML>".
  std::u16string documentHTML() const;

  const ElementPtr& documentElement() const { return html_; }
  const ElementPtr& head() const { return head_; }
  const ElementPtr& body() const { return body_; }
  const std::vector<NodePtr>& prelude() const { return prelude_; }

  // Every element of the document in document order, "!" nodes included.
  ElementCollection all() const;
  // A elements that carry a name attribute, in document order.
  ElementCollection anchors() const;

  // The body's text and bgcolor attributes; setting an empty text removes them.
  std::u16string fgColor() const;
  void setFgColor(std::u16string_view color);
  std::u16string bgColor() const;
  void setBgColor(std::u16string_view color);

  // Text of the TITLE element in HEAD (character references decoded).
  std::u16string title() const;
  void setTitle(std::u16string_view title);

  // What the editing component does with a body that has no content: gives it one
  // empty paragraph, so it reads CR LF + "<P>&nbsp;</P>".
  void EnsureEditableBody();

 private:
  std::vector<NodePtr> prelude_;
  ElementPtr html_;
  ElementPtr head_;
  ElementPtr body_;
  std::size_t sourceSize_ = 0;  // length of the text last loaded
};

}  // namespace quillet::engine
