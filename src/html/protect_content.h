// Protection of active content the editing surface would run or damage (EMBED tags, SCRIPT
// and APPLET elements), and removal of the editing surface's own markers.
#pragma once

#include <string>
#include <string_view>

namespace quillet::engine {
class Element;
}

namespace quillet::html {

inline constexpr std::u16string_view kProtectOpener = u"<DIV id=\"Safe Tag\">&nbsp;<COMMENT>";
inline constexpr std::u16string_view kProtectCloser = u"</COMMENT></DIV>";

// Wraps every EMBED tag and every SCRIPT and APPLET element in the protection wrapper,
// outermost first so no wrapper lands inside another. Only real start tags count: one
// written inside an attribute value, a comment or raw text is text. Applying it twice
// gives the same text as applying it once.
void ProtectSpecialContent(std::u16string& html);
// Removes the protection wrappers, keeping what they wrapped. Only real markers go: the
// same text inside a value, a comment or raw text stays.
void UnprotectSpecialContent(std::u16string& html);
// True for the COMMENT of a protection wrapper in the document: its raw text is the
// protected HTML.
bool IsProtectedContent(const engine::Element& element);
// Removes design-time attributes and comment markers, then the protection wrappers.
void StripEditorMarkers(std::u16string& html);

}  // namespace quillet::html
