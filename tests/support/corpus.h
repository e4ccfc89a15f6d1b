// Shared by the tests that run over the corpus of real office and web HTML beside the
// checkout: the files, the text a reader sees, unclosed elements and XML well-formedness.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::testing {

// Every document of the corpus (empty when the corpus is not there).
std::vector<std::filesystem::path> CorpusFiles();
std::string ReadBytes(const std::filesystem::path& path);

// The text a reader sees in a body's HTML, every run of white space (non-breaking too)
// as one space.
std::u16string VisibleText(std::u16string_view bodyHtml);
// The same for a whole document.
std::u16string VisibleDocumentText(std::u16string_view documentHtml);

// Tag names of elements that lack their end tag, or stray end tags, in a body's HTML.
std::vector<std::u16string> UnclosedElements(std::u16string_view bodyHtml);

// Empty when the XHTML fragment is well-formed XML inside an XHTML 1.0 Transitional
// document whose DTD, from the system's catalog (never the network), declares the
// entities; else the reason. A DTD that cannot be read is a reason of its own, and so is a
// reference to a C1 control (the code-page references "&#128;" to "&#159;" of the HTML
// modes, which an XML reader takes as U+0080 to U+009F).
std::string XmlProblem(std::u16string_view fragment);

// What the DTD says is invalid in the fragment, inside that same document.
struct ValidityError {
  int code;  // libxml2's error code (XML_DTD_...)
  std::string message;
};
std::vector<ValidityError> XhtmlValidityErrors(std::u16string_view fragment);
// True for what the DTD says about markup the writer keeps as the document has it: elements
// where the DTD does not allow them, elements and attributes it does not declare, values
// outside an attribute's declared set, a missing required attribute (IMG without alt), a
// reference to an id the document lacks. Any other complaint is the writer's own fault.
bool IsKeptMarkupError(int code);

}  // namespace quillet::testing
