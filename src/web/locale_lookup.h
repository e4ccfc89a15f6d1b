// The page's language as a key: a language tag picks one of the localization documents the
// server holds in its folder of them. The page never names a file or an address; a tag
// with no document of its own gets the program's English.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::web {

// The tag in its usual spelling ("DE_de" gives "de-DE", "sr_latn_rs" gives "sr-Latn-RS"),
// or none when value is not a well-formed tag: letters and digits in parts of one to eight,
// joined by "-" or "_", the first part the language (two or three letters), at most 35
// characters.
std::optional<std::string> NormalLanguageTag(std::u16string_view value);

// Whether value is a whole localization document rather than a tag: its first character
// other than a blank is "<".
bool IsInlineLocaleDocument(std::u16string_view value);

// The names of the documents tried for a normal tag, in order: the tag's own ("de-DE.xml"),
// the one named after its locale id ("locale0407.xml"), then the same for its language
// alone ("de.xml", and the locale id of that language's first country).
std::vector<std::string> LocaleDocumentNames(std::string_view tag);

// The first document of LocaleDocumentNames(tag) that is a regular file in folder.
std::optional<std::filesystem::path> FindLocaleDocument(const std::filesystem::path& folder,
                                                        std::string_view tag);

// The program's English: a localization document without texts.
inline constexpr std::u16string_view kBuiltInEnglish = u"<locale/>";

// The control's Locale for tag: the document found in folder as a file:// address, or the
// program's English.
std::u16string LocaleSourceForTag(const std::filesystem::path& folder, std::string_view tag);

}  // namespace quillet::web
