// Reading and writing the HTML of single elements of the editing surface's document.
// Reads drop every CR LF pair (the engine writes one before each block); writes prepare
// the text first and report a refusal instead of raising.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/node.h"

namespace quillet::html {

std::size_t ChildCount(const engine::Element& element);
std::u16string GetInnerHtml(const engine::Element& element);
std::u16string GetOuterHtml(const engine::Element& element);

// Both run PrepareHtmlForElement on html (which the caller sees changed) and return false
// when the element refused the write, leaving it unchanged.
bool SetInnerHtml(engine::Element& element, std::u16string& html);
// replacement, when given, receives the nodes that now stand where the element stood.
bool SetOuterHtml(engine::Element& element, std::u16string& html,
                  std::vector<engine::NodePtr>* replacement = nullptr);

// Replaces the element by its content.
bool UnwrapElement(engine::Element& element, std::vector<engine::NodePtr>* replacement = nullptr);

// The element's opening tag as its outer HTML begins, without writing its content.
std::u16string GetOpeningTag(const engine::Element& element);
// Whether GetInnerHtml would give an empty text, found without writing the content.
bool InnerHtmlIsEmpty(const engine::Element& element);

// The edits below keep the element's content as the nodes it is, rather than writing it
// out and reading it back, so their cost does not grow with the size of the content.
// Content that was read from prepared HTML reads back as it stands, so the result is the
// same as the corresponding write of HTML.

// Replaces the element by its child nodes; false when it has no parent.
bool UnwrapInPlace(engine::Element& element);
// Replaces the element by the element that openingTag (an opening tag of an inline
// element) reads as, holding the element's child nodes; false when the tag does not
// read as one element or the element has no parent.
bool RetagInPlace(engine::Element& element, std::u16string_view openingTag);
// The element that openingTag reads as where the element stands, holding the element's
// child nodes, for the caller to put in the element's place; null (and the element left
// as it is) when the tag does not read as one element or the element has no parent.
engine::NodePtr RetaggedElement(engine::Element& element, std::u16string_view openingTag);

}  // namespace quillet::html
