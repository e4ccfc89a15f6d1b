// Reading and writing the HTML of single elements of the editing surface's document.
// Reads drop every CR LF pair (the engine writes one before each block); writes prepare
// the text first and report a refusal instead of raising.
#pragma once

#include <cstddef>
#include <string>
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

}  // namespace quillet::html
