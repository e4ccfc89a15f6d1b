// The text rules applied to HTML on its way into the editing surface and on its way out.
// Every rule rewrites the caller's text in place and never fails.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quillet::html {

enum class UrlMode { Absolute = 0, Relative = 1 };

// How the characters at 128-159 of the ANSI code page are referenced: by their codes there,
// as the browsers read HTML, or by their Unicode values, as an XML reader needs (it takes
// "&#128;" as the control U+0080, not the euro sign).
enum class CharacterReferences { CodePage, Unicode };

// Absolute links against base (when base is not empty), then protection of active content.
void FilterIncomingHtml(std::u16string& html, std::u16string_view base);

// The last outgoing steps: font faces restricted to fonts (when not empty), links made
// relative to base (when not empty), special characters encoded, protection removed.
// face is the default face; an empty one becomes the first of fonts.
void FilterOutgoingHtml(std::u16string& html, std::u16string& face, std::u16string_view base,
                        std::span<const std::u16string> fonts,
                        CharacterReferences references = CharacterReferences::CodePage);

// Rewrites src of IMG and background of TABLE, TH and TD: absolute mode joins relative
// addresses to base; relative mode removes base from them. Only real start tags are read:
// a tag written inside a value, a comment or raw text (a script, a TEXTAREA) is text.
void RebaseUrls(UrlMode mode, std::u16string& html, std::u16string_view base);

// Sets the face of every FONT start tag (not inside a comment or raw text) whose face is neither in
// face nor in any entry of fonts.
void ApplyDefaultFontFace(std::u16string& html, std::u16string& face,
                          std::span<const std::u16string> fonts);

// Drops line breaks and writes "|" and the characters at 128-159 of the ANSI code page as
// numeric references. Inside PRE, TEXTAREA and LISTING a line break is kept as "&#10;",
// so preformatted lines are not glued together.
void EncodeSpecialCharacters(std::u16string& html,
                             CharacterReferences references = CharacterReferences::CodePage);

// Rewrites the 25 named entities of the 128-159 range as numeric references (exact names).
void NamedEntitiesToNumeric(std::u16string& html);

// Removes the attribute, with its value, from every start tag, reading tags as the engine
// does. Only a whole attribute name is removed: a longer name that begins with it, and the
// name inside a quoted value, in text, in a comment or in the content of a raw-text element
// (SCRIPT, STYLE, ...), stay. A tag without its ">" is left as it stands.
void RemoveAttribute(std::u16string& html, std::u16string_view name);

// Removes adjacent duplicate and empty inline tags until nothing changes.
void RemoveRedundantTags(std::u16string& html);

// Copies width and height from the style of IMG, and background colours from the style of
// TABLE, TR, TD and TH, into presentation attributes the tag lacks.
void MoveStyleToAttributes(std::u16string& html);

// Removes office markup: empty o:p elements, the MsoNormal class, office-prefixed tags and
// the empty-paragraph conditionals; v:imagedata becomes IMG.
void RemoveOfficeMarkup(std::u16string& html);

// Prepares a text for writing into an element: spaces at the text's ends and next to tags
// become non-breaking (so the editing surface keeps them), then active content is
// protected. Tags, comments and raw-text content (scripts, styles) are left as they are.
void PrepareHtmlForElement(std::u16string& html);

}  // namespace quillet::html
