/*
 * Helpers for tests that run over the shared corpus of HTML files: they list and read the files,
 * reduce a document to its visible text, list elements with omitted or stray end tags, and check a
 * body fragment as XHTML 1.0 Transitional with libxml2. The XHTML checks wrap the fragment in a
 * full document and parse it with ParsedXhtml, which collects libxml2's structured errors during
 * the parse. DtdFound parses once and caches whether the DTD loads; when it did not, every check
 * reports kNoDtd.
 */
#include "support/corpus.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/engine/collection.h"
#include "platform/engine/document.h"
#include "platform/text/text.h"

namespace quillet::testing {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  // The corpus lies beside the source directory; each of the folders word and web is skipped when
  // it does not exist.
  const fs::path root = fs::path(QUILLET_SOURCE_DIR) / ".." / "shared" / "corpus";
  for (const char* folder : {"word", "web"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::directory_iterator(root / folder))
      files.push_back(entry.path());
  }
  // Sorted so the file order does not depend on the order of the directory listing.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

namespace {

// space starts true, so leading blanks are dropped; each run of blanks, no-break space included,
// becomes one space and the trailing one is cut. Example: two spaces, a, a newline, b and a space
// give "a b".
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

// The full document is parsed by the engine and its body's innerText collapsed, so markup and
// spacing differences do not matter.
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
    // Markup nodes and void elements are passed over, since a void element never has an end tag.
    if (e->isMarkup() || e->isVoid()) continue;
    if (e->isStrayEndTag() || e->endTagOmitted()) unclosed.emplace_back(e->TagName());
  }
  return unclosed;
}

namespace {

struct XmlError {
  int domain;
  int code;
  std::string message;
};

// A fragment parsed inside an XHTML 1.0 Transitional document, with the errors libxml2
// reported on the way.
class ParsedXhtml {
 public:
  // The fragment becomes the body of a complete document with the XHTML 1.0 Transitional doctype,
  // so the DTD can be loaded for it.
  ParsedXhtml(std::u16string_view fragment, bool validate) {
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
        text::ToUtf8(fragment) + "</body></html>";
    // The DTD is loaded without network access and libxml2 prints nothing itself; validation is
    // added only when asked for.
    int options = XML_PARSE_DTDLOAD | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                  XML_PARSE_NOWARNING;
    if (validate) options |= XML_PARSE_DTDVALID;
    context_ = xmlNewParserCtxt();
    // The error handler is global to libxml2 and gets this object as its context, so it is set
    // only for the read and cleared right after.
    xmlSetStructuredErrorFunc(this, &ParsedXhtml::Collect);
    doc_ = xmlCtxtReadMemory(context_, doc.data(), static_cast<int>(doc.size()), "corpus.xhtml",
                             "UTF-8", options);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
  }
  ~ParsedXhtml() {
    if (doc_ != nullptr) xmlFreeDoc(doc_);
    xmlFreeParserCtxt(context_);
  }
  ParsedXhtml(const ParsedXhtml&) = delete;
  ParsedXhtml& operator=(const ParsedXhtml&) = delete;

  // A document can come back while the context still marks it not well-formed, so both are
  // required.
  bool wellFormed() const { return doc_ != nullptr && context_->wellFormed; }
  // extSubset is present only when the external DTD was read.
  bool dtdLoaded() const { return doc_ != nullptr && doc_->extSubset != nullptr; }
  const std::vector<XmlError>& errors() const { return errors_; }

 private:
  static void Collect(void* self, xmlErrorPtr error) {
    if (error == nullptr) return;
    std::string message = error->message != nullptr ? error->message : "";
    // Trailing newlines are cut so the messages compare and print on one line.
    while (!message.empty() && message.back() == '\n')
      message.pop_back();
    static_cast<ParsedXhtml*>(self)->errors_.push_back({error->domain, error->code, message});
  }

  xmlParserCtxtPtr context_ = nullptr;
  xmlDocPtr doc_ = nullptr;
  std::vector<XmlError> errors_;
};

// Whether the DTD can be read: without it the entities would be undeclared and nothing
// could be validated, so every check fails with kNoDtd instead of passing by accident.
bool DtdFound() {
  // Parsed once, with an empty fragment, and cached for the whole run.
  static const bool found = ParsedXhtml(u"", false).dtdLoaded();
  return found;
}

constexpr const char* kNoDtd =
    "the XHTML 1.0 Transitional DTD could not be read offline through the XML catalog "
    "(scripts/install-deps installs it with the package w3c-sgml-lib)";

// The first numeric character reference to a C1 control in text, or empty.
std::string C1Reference(std::u16string_view text) {
  // Each "&#" is examined in turn; after an x or X the digits are read in base 16.
  for (std::size_t p = text.find(u"&#"); p != std::u16string_view::npos;
       p = text.find(u"&#", p + 2)) {
    std::size_t i = p + 2;
    int base = 10;
    if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
      base = 16;
      ++i;
    }
    const std::size_t end = text.find(u';', i);
    // A reference without a semicolon, without digits or with more than eight characters is
    // skipped.
    if (end == std::u16string_view::npos || end == i || end - i > 8) continue;
    const std::string digits = text::ToUtf8(text.substr(i, end - i));
    char* stop = nullptr;
    const long value = std::strtol(digits.c_str(), &stop, base);
    // All the digits must parse and the value must lie from 0x80 to 0x9F. Example: "&#x85;" reads
    // 85 in hex, which is 133, inside the range, so "&#x85;" is returned; "&#150;" is 0x96 and
    // also matches.
    if (*stop == '\0' && value >= 0x80 && value <= 0x9F) {
      return text::ToUtf8(text.substr(p, end + 1 - p));
    }
  }
  return {};
}

}  // namespace

// An empty result means no problem. When the fragment is not well-formed, the first error outside
// the validity domain is reported, else a fixed text; a well-formed fragment can still fail on a
// C1 reference.
std::string XmlProblem(std::u16string_view fragment) {
  if (!DtdFound()) return kNoDtd;
  const ParsedXhtml parsed(fragment, false);
  if (!parsed.wellFormed()) {
    for (const auto& e : parsed.errors()) {
      if (e.domain != XML_FROM_VALID) return e.message;
    }
    return "not well-formed";
  }
  if (const std::string ref = C1Reference(fragment); !ref.empty()) {
    return "reference to a C1 control: " + ref;
  }
  return {};
}

std::vector<ValidityError> XhtmlValidityErrors(std::u16string_view fragment) {
  // Without the DTD the single error carries XML_DTD_NO_DTD and the kNoDtd text.
  if (!DtdFound()) return {{XML_DTD_NO_DTD, kNoDtd}};
  const ParsedXhtml parsed(fragment, true);
  std::vector<ValidityError> errors;
  for (const auto& e : parsed.errors()) {
    // Only errors from the validity domain are kept; well-formedness errors go through XmlProblem.
    if (e.domain == XML_FROM_VALID) errors.push_back({e.code, e.message});
  }
  return errors;
}

// The listed DTD error codes return true and any other code returns false.
bool IsKeptMarkupError(int code) {
  switch (code) {
    case XML_DTD_ATTRIBUTE_VALUE:
    case XML_DTD_CONTENT_MODEL:
    case XML_DTD_INVALID_CHILD:
    case XML_DTD_MISSING_ATTRIBUTE:
    case XML_DTD_NOT_EMPTY:
    case XML_DTD_NOT_PCDATA:
    case XML_DTD_UNKNOWN_ATTRIBUTE:
    case XML_DTD_UNKNOWN_ELEM:
    case XML_DTD_UNKNOWN_ID:
      return true;
    default:
      return false;
  }
}

}  // namespace quillet::testing
