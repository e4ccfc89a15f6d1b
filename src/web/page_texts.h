// The texts of the page's own chrome around the view (the colour chooser, message box,
// input box and file chooser buttons, the connection and draft notices, the close button),
// in the language of this thread's localization document. "%1" and "%2" in a text stand
// for what the page puts there (a file name, a time).
#pragma once

#include "web/json.h"

namespace quillet::web {

// An object of key -> text for every chrome text: the loaded document's text, else English.
json::Value PageTexts();

}  // namespace quillet::web
