#include "support/corpus.h"

#include <libxml/parser.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/engine/collection.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"

namespace quillet::testing {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(QUILLET_SOURCE_DIR) / ".." / "shared" / "corpus";
  for (const char* folder : {"word", "web"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::directory_iterator(root / folder))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

std::u16string Collapse(std::u16string_view raw) {
  std::u16string out;
  bool space = true;
  for (char16_t c : raw) {
    const bool blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0';
    if (blank) {
      if (!space) out.push_back(u' ');
      space = true;
    } else {
      out.push_back(c);
      space = false;
    }
  }
  while (!out.empty() && out.back() == u' ')
    out.pop_back();
  return out;
}

}  // namespace

std::u16string VisibleDocumentText(std::u16string_view documentHtml) {
  engine::Document doc;
  doc.setDocumentHTML(documentHtml);
  return Collapse(doc.body()->innerText());
}

std::u16string VisibleText(std::u16string_view bodyHtml) {
  return VisibleDocumentText(u"<HTML><BODY>" + std::u16string(bodyHtml) + u"</BODY></HTML>");
}

std::vector<std::u16string> UnclosedElements(std::u16string_view bodyHtml) {
  engine::Document doc;
  doc.setDocumentHTML(u"<HTML><BODY>" + std::u16string(bodyHtml) + u"</BODY></HTML>");
  std::vector<std::u16string> unclosed;
  for (const auto& e : doc.body()->All()) {
    if (e->isMarkup() || e->isVoid()) continue;
    if (e->isStrayEndTag() || e->endTagOmitted()) unclosed.emplace_back(e->TagName());
  }
  return unclosed;
}

std::string XmlProblem(std::u16string_view fragment) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
      text::ToUtf8(fragment) + "</body></html>";
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  xmlDocPtr parsed = xmlCtxtReadMemory(
      context, doc.data(), static_cast<int>(doc.size()), "corpus.xhtml", "UTF-8",
      XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::string problem;
  if (parsed == nullptr || !context->wellFormed) {
    const xmlError* error = xmlCtxtGetLastError(context);
    problem = error != nullptr && error->message != nullptr ? error->message : "not well-formed";
  }
  if (parsed != nullptr) xmlFreeDoc(parsed);
  xmlFreeParserCtxt(context);
  return problem;
}

}  // namespace quillet::testing
