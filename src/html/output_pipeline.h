// The sequences that turn the editing surface's body into outgoing HTML: the office-markup
// clean-up, the well-formedness pass, the XHTML writer, and the outgoing text filters in
// the order the output mode asks for.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/node.h"

namespace quillet::html {

// Where a long task reports what it is doing; the progress dialog implements it.
class TaskProgress {
 public:
  virtual ~TaskProgress() = default;
  virtual void StatusMsg(std::u16string_view text) = 0;
  virtual void Update() = 0;
};

// How far the clean-up goes with office markup: the standard clean-up, or the thorough one
// that also makes Word's lists real lists and leaves no office styles, classes, conditional
// blocks or office elements (the options document's filter office="thorough").
enum class OfficeCleanup { Standard, Thorough };
// "thorough" (any case) is Thorough; anything else Standard.
OfficeCleanup OfficeCleanupNamed(std::u16string_view name);

// The options the pipeline reads, taken from the options document by its owner.
struct OutgoingOptions {
  std::u16string mode = u"clean-html";  // "minimal", "xhtml" or anything else (full clean-up)
  OfficeCleanup office = OfficeCleanup::Standard;
  std::vector<std::u16string> removeEndTags;
  std::vector<std::u16string> removeAttributes;
  // Scripts, embedded pages and objects, event handlers and script addresses are taken
  // out first (the options document's filter scripts="remove").
  bool scriptFree = false;
};

// The body's HTML as the editor shows it as source: design-time markers and protection
// wrappers removed.
std::u16string FilterSourceCode(std::u16string html);

// Reduces office markup, font spans and redundant formatting in the body, in place.
// The thorough clean-up turns Word's lists into lists first and removes what is left of
// office markup last.
void CleanHtml(engine::Element& body, TaskProgress* progress,
               OfficeCleanup office = OfficeCleanup::Standard);
// Gives every unclosed non-void element its end tag and drops stray end tags.
void MakeWellFormed(engine::Element& body, TaskProgress* progress);
// The body written as XHTML, without editor markers.
std::u16string MakeXhtml(engine::Element& body, TaskProgress* progress);

// Runs the output mode's passes on the body and returns the outgoing HTML. defaultFace is
// the default font face (an empty one becomes the first offered font); fonts are the faces
// the page offers; pageBaseUrl makes the page's own links relative.
std::u16string PrepareOutgoingHtml(engine::Element& body, const OutgoingOptions& options,
                                   std::u16string& defaultFace, std::u16string_view pageBaseUrl,
                                   std::span<const std::u16string> fonts, TaskProgress* progress);

}  // namespace quillet::html
