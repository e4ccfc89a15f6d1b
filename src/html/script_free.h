// Taking everything active out of a document: what a host asks for when it will show the
// values it stores to other people. Script elements, embedded pages and objects go whole;
// event handlers, script addresses and script-bearing styles go from the elements that
// carry them; the text and the rest of the markup stay as they are.
#pragma once

#include <string_view>

#include "platform/engine/node.h"

namespace quillet::html {

// Whether an address would run script when followed or loaded (javascript:, vbscript:,
// livescript:, data: pages), as a browser reads it: blanks and control characters inside
// the scheme are ignored, any case.
bool IsScriptAddress(std::u16string_view address);

// Removes scripting below element (not the element itself): script, noscript, iframe,
// frame, frameset, object, embed, applet, base, link, meta and comment elements and the
// editing surface's protection wrappers with their content; on* attributes; srcdoc; addresses that
// are script addresses; styles with expression(, behaviours, bindings or script addresses.
void RemoveScripting(engine::Element& element);

}  // namespace quillet::html
