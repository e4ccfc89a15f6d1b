/*
 * Loads XML into a libxml2 tree from UTF-16 text, a local file or a remotely fetched location,
 * then hands out node views and XPath selections over that tree. Load and LoadXml free the
 * previous tree and pass the bytes to ParseBytes. ParseBytes owns the parser context and either
 * keeps the new tree in Impl or frees it and fills error_ from the parser's last error. XmlNode
 * holds a raw pointer into the tree, so a node dangles after the next load or after the document
 * is destroyed. Each XPath query builds its own context, and XPathResult frees it once the node
 * pointers have been copied out.
 */
#include "platform/xml/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <array>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/access/access.h"
#include "platform/net/fetch.h"
#include "platform/text/text.h"

namespace quillet::xml {
namespace {

// XmlNode stores its node as void* so the header needs no libxml2 types; this restores the type.
xmlNode* AsNode(void* p) {
  return static_cast<xmlNode*>(p);
}

// libxml2 strings are UTF-8. A null pointer, such as a missing name or content, becomes an empty
// string.
std::u16string FromXmlChars(const xmlChar* s) {
  return s == nullptr ? std::u16string() : text::FromUtf8(reinterpret_cast<const char*>(s));
}

std::string ToXmlChars(std::u16string_view s) {
  return text::ToUtf8(s);
}

// Only the four XML white-space characters count, so a non-breaking space survives trimming in
// Text.
bool IsXmlBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string TrimXmlBlanks(std::u16string s) {
  std::size_t b = 0;
  while (b < s.size() && IsXmlBlank(s[b]))
    ++b;
  std::size_t e = s.size();
  // e never goes below b, so an all-blank string such as u" \n" gives b = 2, e = 2 and an empty
  // result.
  while (e > b && IsXmlBlank(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

// The variadic signature matches the generic handler type; both handlers discard everything.
void IgnoreGenericError(void* /*context*/, const char* /*format*/, ...) {}
void IgnoreStructuredError(void* /*context*/, xmlErrorPtr /*error*/) {}

// libxml2 prints errors to stderr by default; the reader reports them through ParseError.
void SilenceLibxml() {
  // The flag is per thread, so the handlers are installed once on each thread that creates a
  // document.
  thread_local bool silenced = false;
  if (silenced) return;
  xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
  xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredError);
  silenced = true;
}

// Owns one query's context and result object; the object is freed before the context it was
// evaluated in.
struct XPathResult {
  xmlXPathContextPtr context = nullptr;
  xmlXPathObjectPtr object = nullptr;
  ~XPathResult() {
    if (object != nullptr) xmlXPathFreeObject(object);
    if (context != nullptr) xmlXPathFreeContext(context);
  }
  std::vector<xmlNode*> Nodes() const {
    std::vector<xmlNode*> nodes;
    // A failed evaluation (null object) or a non-node-set result, such as the number from
    // count(//a), yields no nodes.
    if (object == nullptr || object->type != XPATH_NODESET || object->nodesetval == nullptr) {
      return nodes;
    }
    for (int i = 0; i < object->nodesetval->nodeNr; ++i) {
      nodes.push_back(object->nodesetval->nodeTab[i]);
    }
    return nodes;
  }
};

// The line of source (1-based line number) and the offset in characters where the given
// column of that line starts.
void LocateInSource(std::string_view source, int line, int column, ParseError& error) {
  std::size_t start = 0;
  // Skips line - 1 newlines. If the source has fewer lines, start becomes npos and error keeps its
  // sourceText and filePosition unchanged.
  for (int l = 1; l < line && start != std::string_view::npos; ++l) {
    start = source.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos || start > source.size()) return;
  std::size_t end = source.find('\n', start);
  if (end == std::string_view::npos) end = source.size();
  std::string_view lineText = source.substr(start, end - start);
  // With CR LF line ends, the line text would otherwise end in CR.
  if (!lineText.empty() && lineText.back() == '\r') lineText.remove_suffix(1);
  error.sourceText = text::FromUtf8(lineText);
  const std::size_t offset =
      std::min(source.size(), start + static_cast<std::size_t>(std::max(column - 1, 0)));
  // filePosition counts UTF-16 units of the prefix, not bytes, so earlier multi-byte characters
  // each count as one or two.
  error.filePosition = static_cast<int>(text::FromUtf8(source.substr(0, offset)).size());
}

}  // namespace

// doc is either null or a complete tree. Reset runs before every load and after a failed parse.
struct XmlDocument::Impl {
  xmlDocPtr doc = nullptr;
  void Reset() {
    if (doc != nullptr) xmlFreeDoc(doc);
    doc = nullptr;
  }
  ~Impl() { Reset(); }

  XPathResult Evaluate(std::u16string_view path) const {
    XPathResult result;
    if (doc == nullptr) return result;
    result.context = xmlXPathNewContext(doc);
    if (result.context == nullptr) return result;
    result.context->node = reinterpret_cast<xmlNodePtr>(doc);  // relative paths start here
    const std::string expr = ToXmlChars(path);
    // A syntax error in the path returns a null object, which Nodes turns into an empty selection.
    result.object =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), result.context);
    return result;
  }
};

// Attributes, the document node, entity references and other libxml2 node kinds all map to Other.
NodeType XmlNode::Type() const {
  switch (AsNode(node_)->type) {
    case XML_ELEMENT_NODE:
      return NodeType::Element;
    case XML_TEXT_NODE:
      return NodeType::Text;
    case XML_CDATA_SECTION_NODE:
      return NodeType::CData;
    case XML_COMMENT_NODE:
      return NodeType::Comment;
    case XML_PI_NODE:
      return NodeType::ProcessingInstruction;
    default:
      return NodeType::Other;
  }
}

std::u16string XmlNode::Name() const {
  return FromXmlChars(AsNode(node_)->name);
}

// For text, CDATA, comment and PI nodes this is their content; node kinds without content give an
// empty string.
std::u16string XmlNode::Value() const {
  const xmlNode* n = AsNode(node_);
  if (n->type == XML_ELEMENT_NODE) return {};
  return FromXmlChars(n->content);
}

std::u16string XmlNode::Text() const {
  // xmlNodeGetContent returns an allocated copy that must be released with xmlFree. For an element
  // it concatenates all descendant text.
  xmlChar* content = xmlNodeGetContent(AsNode(node_));
  std::u16string result = FromXmlChars(content);
  xmlFree(content);
  return TrimXmlBlanks(std::move(result));
}

// Returns nullopt for non-elements and for absent attributes, but an empty string for a present
// empty attribute, so callers can tell the two apart.
std::optional<std::u16string> XmlNode::Attribute(std::u16string_view name) const {
  xmlNode* n = AsNode(node_);
  if (n->type != XML_ELEMENT_NODE) return std::nullopt;
  const std::string key = ToXmlChars(name);
  xmlAttr* attr = xmlHasProp(n, reinterpret_cast<const xmlChar*>(key.c_str()));
  if (attr == nullptr) return std::nullopt;
  // With inLine = 1, entity references in the value are replaced by their text.
  xmlChar* value = xmlNodeListGetString(n->doc, attr->children, 1);
  std::u16string result = FromXmlChars(value);
  xmlFree(value);
  return result;
}

std::optional<XmlNode> XmlNode::Parent() const {
  xmlNode* p = AsNode(node_)->parent;
  // The document node is never exposed, so the root element reports no parent.
  if (p == nullptr || p->type == XML_DOCUMENT_NODE) return std::nullopt;
  return XmlNode(p);
}

std::vector<XmlNode> XmlNode::Children() const {
  std::vector<XmlNode> children;
  // Lists every child kind in sibling order, including text and comments. Blank-only text nodes
  // may be missing because of XML_PARSE_NOBLANKS.
  for (xmlNode* c = AsNode(node_)->children; c != nullptr; c = c->next) {
    children.push_back(XmlNode(c));
  }
  return children;
}

bool XmlNode::HasChildNodes() const {
  return AsNode(node_)->children != nullptr;
}

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {
  // Runs before any parse so that libxml2 never writes diagnostics to stderr.
  SilenceLibxml();
}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::IsLoaded() const {
  return impl_->doc != nullptr;
}

void XmlDocument::SetFailure(int code, std::u16string reason, std::u16string_view url) {
  // The whole record is reset so line, position and source text from an earlier failure do not
  // linger.
  error_ = ParseError{};
  error_.code = code;
  error_.reason = std::move(reason) + u"\r\n";
  error_.url = std::u16string(url);
}

bool XmlDocument::ParseBytes(std::string_view bytes, std::u16string_view url,
                             const char* encoding) {
  // Cleared up front, so after a successful parse code is 0 and only url is set.
  error_ = ParseError{};
  error_.url = std::u16string(url);
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (context == nullptr) {
    SetFailure(-1, u"The XML parser could not be created.", url);
    return false;
  }
  const std::string urlText = ToXmlChars(url);
  // NONET forbids network access during parsing. NOBLANKS drops ignorable white-space text.
  // NOERROR and NOWARNING keep reports in the context only.
  const int options =
      XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  impl_->doc = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                 urlText.empty() ? nullptr : urlText.c_str(), encoding, options);
  const xmlError* err = xmlCtxtGetLastError(context);
  // Warnings alone never fail a parse. An error of level XML_ERR_ERROR or above fails it even when
  // a tree came back, and that tree is then freed by Reset.
  const bool failed = impl_->doc == nullptr || (err != nullptr && err->level >= XML_ERR_ERROR);
  if (failed) {
    // A code of 0 carries no specific libxml2 diagnostic, so the generic -1 failure is reported
    // instead.
    if (err != nullptr && err->code != 0) {
      std::u16string reason = text::FromUtf8(err->message != nullptr ? err->message : "");
      // libxml2 messages end in a newline; it is removed so SetFailure's CR LF is the only line
      // end.
      while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r')) {
        reason.pop_back();
      }
      SetFailure(err->code, std::move(reason), url);
      error_.line = err->line;
      // In libxml2's error record, int2 holds the column.
      error_.linePosition = err->int2;
      LocateInSource(bytes, err->line, err->int2, error_);
    } else {
      SetFailure(-1, u"The document is empty or could not be parsed.", url);
    }
    impl_->Reset();
  }
  // The context is freed only after err was read, because err points into it.
  xmlFreeParserCtxt(context);
  return !failed;
}

bool XmlDocument::LoadXml(std::u16string_view text) {
  impl_->Reset();
  // The text is already decoded: its bytes are UTF-8 whatever its declaration says.
  return ParseBytes(ToXmlChars(text), u"", "UTF-8");
}

// Failure codes: -2 for a failed download, -3 for a file that may not or cannot be opened, -1 for
// parser setup or unspecified failures; others are libxml2 codes.
bool XmlDocument::Load(std::u16string_view location) {
  impl_->Reset();
  const std::string target = ToXmlChars(location);
  const bool remote = text::StartsWith(location, u"http://", text::Compare::Text) ||
                      text::StartsWith(location, u"https://", text::Compare::Text) ||
                      text::StartsWith(location, u"ftp://", text::Compare::Text);
  if (remote) {
    net::FetchResult fetched = net::Fetch(target);
    if (!fetched.ok) {
      SetFailure(-2, u"The document could not be downloaded: " + text::FromUtf8(fetched.error),
                 location);
      return false;
    }
    // A null encoding lets the parser detect it from the bytes and the declaration.
    return ParseBytes(fetched.body, location, nullptr);
  }
  std::string path = target;
  if (text::StartsWith(location, u"file://", text::Compare::Text)) {
    path = target.substr(7);
    if (path.starts_with("localhost/")) path = path.substr(9);
  }
  // The access check runs on the resolved path before any attempt to open it.
  if (!access::MayRead(path)) {
    SetFailure(-3, u"The file could not be opened: reading it is not allowed here", location);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // errno is saved at once so that later calls cannot overwrite it before strerror reads it.
    const int saved = errno;
    SetFailure(-3, u"The file could not be opened: " + text::FromUtf8(std::strerror(saved)),
               location);
    return false;
  }
  std::string bytes;
  std::array<char, 65536> chunk;
  // The final short read fails but still has gcount > 0, so it is appended. Example: a 70000-byte
  // file gives reads of 65536 and then 4464 bytes, and the loop ends when gcount is 0.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
    bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
  return ParseBytes(bytes, location, nullptr);
}

std::optional<XmlNode> XmlDocument::Root() const {
  if (impl_->doc == nullptr) return std::nullopt;
  xmlNode* root = xmlDocGetRootElement(impl_->doc);
  if (root == nullptr) return std::nullopt;
  return XmlNode(root);
}

// Returns the first node of the result set, or nullopt for an empty, invalid or non-node-set
// result.
std::optional<XmlNode> XmlDocument::SelectSingleNode(std::u16string_view path) const {
  XPathResult result = impl_->Evaluate(path);
  auto nodes = result.Nodes();
  if (nodes.empty()) return std::nullopt;
  return XmlNode(nodes.front());
}

std::vector<XmlNode> XmlDocument::SelectNodes(std::u16string_view path) const {
  XPathResult result = impl_->Evaluate(path);
  std::vector<XmlNode> nodes;
  for (xmlNode* n : result.Nodes())
    nodes.push_back(XmlNode(n));
  return nodes;
}

}  // namespace quillet::xml
