// The page location values of the user-interface thread: where the page that holds the
// controls lives. Every control on the thread shares them; the control core writes them
// when it learns its container, URL resolution reads them.
#pragma once

#include <string>

namespace quillet::html {

struct PageLocation {
  std::u16string baseUrl;    // scheme "//" host[:port], or the folder URL when there is no host
  std::u16string folderUrl;  // the page's folder, ending in "/"
  std::u16string host;       // host[:port]
};

// The values of the calling user-interface thread.
PageLocation& ThreadPageLocation();

}  // namespace quillet::html
