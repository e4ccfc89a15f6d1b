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

// Empty when the XHTML fragment is well-formed XML inside an XHTML 1.0 document whose DTD,
// from the system's catalog (never the network), declares the entities; else the reason.
std::string XmlProblem(std::u16string_view fragment);

}  // namespace quillet::testing
