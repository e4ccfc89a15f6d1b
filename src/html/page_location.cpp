/*
 * Each calling thread gets its own PageLocation, made on first use.
 */
#include "html/page_location.h"

namespace quillet::html {

PageLocation& ThreadPageLocation() {
  thread_local PageLocation location;
  return location;
}

}  // namespace quillet::html
