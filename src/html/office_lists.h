// Word's lists, which it writes as paragraphs carrying "mso-list:lN levelM lfoK" with the
// bullet or number as text in front, turned into real UL and OL lists with LI items.
#pragma once

#include <string>
#include <string_view>

#include "html/tree_passes.h"
#include "platform/engine/node.h"

namespace quillet::html {

// What a list item's marker text says about its list: bullets make a UL; "1.", "a.",
// "A.", "i.", "I." (also with ")" or in brackets) an OL of that type starting there.
// expectedType, when the list numbered the same level before ('a', 'A', 'i' or 'I'),
// settles letters that read either way ("v." after "iv." is 5, after "u." 22).
struct ListMarker {
  bool ordered = false;
  char16_t type = u'1';  // for an OL: '1', 'a', 'A', 'i' or 'I'
  long start = 1;
  bool severalParts = false;  // "2.1.3": the last part is the item's number
};
ListMarker ReadListMarker(std::u16string_view markerText, char16_t expectedType = u'\0');

// Turns runs of Word list paragraphs into nested UL/OL lists: each paragraph becomes an
// LI (its marker goes; a heading or PRE with a marker goes into an LI whole), nested in
// the item before it by its level (at most kMaxListLevel). Consecutive items of one list
// id and kind share a list; another list at the same level starts its own, one deeper
// nests; other content ends the lists (white space between items does not). The kind,
// type and number come from the marker, settled by the document's "@list lN:levelM"
// definitions; a list that does not begin at 1 gets start, an item whose number skips
// (after hidden items) gets value. A UL/OL the browser wrote around Word's items is taken
// apart into its items and placed the same way, each LI taking the content of the list
// paragraph it holds. Runs before the standard clean-up, which removes the marker spans
// that tell an item's marker.
void ConvertOfficeLists(engine::Element& root, const PassProgress& progress = {});

}  // namespace quillet::html
