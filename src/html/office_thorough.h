// The thorough office clean-up, chosen by the options document's filter office="thorough":
// Word lists become real lists before the standard clean-up, and what that clean-up keeps
// of office markup goes after it.
#pragma once

#include "html/tree_passes.h"
#include "platform/engine/node.h"

namespace quillet::html {

// Runs after the standard clean-up, in one walk over the tree:
// - every "mso-" declaration leaves style attributes and the style sheets of STYLE
//   elements, and every "Mso..." name leaves class attributes (an attribute left empty
//   goes); lang attributes and those of office namespaces (v:shapes, o:spid) go;
// - conditional blocks go: a hidden one ("<!--[if ...]>...<![endif]-->") with what it
//   holds, unless it holds a picture that no "<![if !vml]>" block after it stands in for,
//   which then stays as an IMG; the bounds of the others go and their content stays;
// - office elements (o:, w:, v:, st1: and any other prefixed name) are replaced by their
//   content, a v:imagedata by an IMG;
// - SPAN and FONT elements without attributes are replaced by their content, and those
//   without content (and without an id) go.
void RemoveOfficeLeftovers(engine::Element& root, const PassProgress& progress = {});

}  // namespace quillet::html
