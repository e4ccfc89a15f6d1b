// CXml: reads the options and localization documents. A source is XML text itself or the
// name or URL of a file holding it; queries take a path below the root element and fall
// back to the caller's default. It never writes XML and never raises to its caller.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_document.h"

namespace quillet::config {

// Case conversion of query results: 0 as stored, 1 lower case, 2 upper case.
enum CaseMode : int { kCaseAsStored = 0, kCaseLower = 1, kCaseUpper = 2 };

class CXml {
 public:
  // The loaded document, or nullptr before the first Load and after Clear.
  const xml::XmlDocument* DOM() const { return document_.get(); }

  // True when the first character is "<" (a leading blank or byte-order mark makes it false).
  static bool IsXml(std::u16string_view source);

  void Clear() { document_.reset(); }

  // Loads XML text, or the file or URL it names (resolved against the page's location).
  bool Load(std::u16string_view source);

  std::u16string AttrValue(std::u16string_view path, std::u16string_view attribute,
                           std::u16string_view defaultValue, int caseMode = kCaseAsStored) const;
  std::u16string TextValue(std::u16string_view path, std::u16string_view defaultValue,
                           int caseMode = kCaseAsStored) const;
  // Fills list with the text of every selected element plus one empty entry at the end
  // (just one empty entry when nothing matched); returns how many elements matched.
  int GetValueList(std::u16string_view path, std::vector<std::u16string>& list,
                   int caseMode = kCaseAsStored) const;

  // A multi-line description of the last load failure.
  std::u16string ErrDescription() const;

 private:
  static std::u16string QualifyPath(std::u16string_view path);
  static void ApplyCase(std::u16string& text, int caseMode);

  std::unique_ptr<xml::XmlDocument> document_;
};

}  // namespace quillet::config
