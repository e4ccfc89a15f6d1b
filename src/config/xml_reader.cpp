/*
 * Loads the options and localization documents into an XML document object created on first use,
 * then answers path queries against it. Load either parses text that starts with "<" or resolves
 * the source as a location and loads that. Every query qualifies its path below the root element,
 * falls back to the caller's default when there is no document or no match, and applies the
 * requested case. After a failed Load, ErrDescription reports the document's last parse error.
 */
#include "config/xml_reader.h"

#include "html/file_functions.h"
#include "platform/text/text.h"

namespace quillet::config {

bool CXml::IsXml(std::u16string_view source) {
  return !source.empty() && source[0] == u'<';
}

bool CXml::Load(std::u16string_view source) {
  // The document object is created once and reused by later loads; only Clear drops it.
  if (!document_) document_ = std::make_unique<xml::XmlDocument>();
  if (IsXml(source)) return document_->LoadXml(source);
  std::u16string location(source);
  // The name is resolved against the page's location before loading, so a relative file name
  // follows the page.
  html::ResolveUrl(location);
  return document_->Load(location);
}

std::u16string CXml::QualifyPath(std::u16string_view path) {
  if (!path.empty() && path[0] == u'/') return std::u16string(path);
  return u"*/" + std::u16string(path);
}

void CXml::ApplyCase(std::u16string& text, int caseMode) {
  // Any other caseMode, including kCaseAsStored, leaves the text untouched.
  if (caseMode == kCaseLower) {
    text = text::ToLower(text);
  } else if (caseMode == kCaseUpper) {
    text = text::ToUpper(text);
  }
}

std::u16string CXml::AttrValue(std::u16string_view path, std::u16string_view attribute,
                               std::u16string_view defaultValue, int caseMode) const {
  // Case conversion is applied to the default too, so a default of "Yes" with kCaseLower comes
  // back as "yes".
  std::u16string result(defaultValue);
  if (document_) {
    if (auto node = document_->SelectSingleNode(QualifyPath(path))) {
      if (auto value = node->Attribute(attribute)) result = std::move(*value);
    }
  }
  ApplyCase(result, caseMode);
  return result;
}

std::u16string CXml::TextValue(std::u16string_view path, std::u16string_view defaultValue,
                               int caseMode) const {
  std::u16string result(defaultValue);
  if (document_) {
    // A matched element with no text gives an empty string, not the default.
    if (auto node = document_->SelectSingleNode(QualifyPath(path))) result = node->Text();
  }
  ApplyCase(result, caseMode);
  return result;
}

int CXml::GetValueList(std::u16string_view path, std::vector<std::u16string>& list,
                       int caseMode) const {
  // With no document or no match, the caller still gets a one-entry list holding "" and a count of
  // 0.
  list.assign(1, std::u16string());
  if (!document_) return 0;
  const auto nodes = document_->SelectNodes(QualifyPath(path));
  if (nodes.empty()) return 0;
  list.clear();
  for (const auto& node : nodes) {
    std::u16string value = node.Text();
    ApplyCase(value, caseMode);
    list.push_back(std::move(value));
  }
  // The extra empty entry makes the list one longer than the count: two matches give three entries
  // and a return of 2.
  list.emplace_back();
  return static_cast<int>(nodes.size());
}

std::u16string CXml::ErrDescription() const {
  // Without a document there is no parse error to report, so a fixed message is returned.
  if (!document_) return u"Microsoft MSXML Redistributable is required.";
  const xml::ParseError& e = document_->LastError();
  auto number = [](int n) { return text::FromUtf8(std::to_string(n)); };
  return u"XML document failed to load.\r\nError: " + number(e.code) + u" : " + e.reason +
         u"Line: " + number(e.line) + u"\r\nLine Position: " + number(e.linePosition) +
         u"\r\nPosition In File: " + number(e.filePosition) + u"\r\nSource Text: " + e.sourceText +
         u"\r\nDocument URL: " + e.url;
}

}  // namespace quillet::config
