// XML documents over libxml2: synchronous loading from text or a location, node selection
// by path, attribute lookup, element text, and a parse-error record.
//
// Loading never reaches the network or expands external entities on its own; remote
// locations are fetched by the network layer and parsed from memory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::xml {

enum class NodeType { Element, Text, CData, Comment, ProcessingInstruction, Other };

class XmlDocument;

// A node of a loaded document. Valid while its document is loaded and unchanged.
class XmlNode {
 public:
  NodeType Type() const;
  std::u16string Name() const;
  // Text nodes: their text. Elements: empty.
  std::u16string Value() const;
  // The concatenated text of the node and its descendants, with leading and trailing
  // white space removed (as the platform's XML engine reported element text).
  std::u16string Text() const;
  std::optional<std::u16string> Attribute(std::u16string_view name) const;
  std::optional<XmlNode> Parent() const;
  std::vector<XmlNode> Children() const;
  bool HasChildNodes() const;

 private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_;  // xmlNode*, owned by the document
};

// What went wrong in the last load. code 0 means no error.
struct ParseError {
  int code = 0;
  std::u16string reason;  // ends with CR LF, like the platform engine's reason text
  int line = 0;
  int linePosition = 0;
  int filePosition = 0;
  std::u16string sourceText;  // the line of the source where the error was found
  std::u16string url;         // the document's location, empty for text
};

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the document with one parsed from text. Returns false on a parse error.
  bool LoadXml(std::u16string_view text);
  // Replaces the document with the one at location: an http(s) or ftp URL, a file:// URL
  // or a file path. Returns false when it cannot be read or parsed.
  bool Load(std::u16string_view location);

  bool IsLoaded() const;
  const ParseError& LastError() const { return error_; }

  std::optional<XmlNode> Root() const;
  // XPath node selection from the document node; an invalid path selects nothing.
  std::optional<XmlNode> SelectSingleNode(std::u16string_view path) const;
  std::vector<XmlNode> SelectNodes(std::u16string_view path) const;

 private:
  // encoding: nullptr to detect it from the bytes.
  bool ParseBytes(std::string_view bytes, std::u16string_view url, const char* encoding);
  void SetFailure(int code, std::u16string reason, std::u16string_view url);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  ParseError error_;
};

}  // namespace quillet::xml
