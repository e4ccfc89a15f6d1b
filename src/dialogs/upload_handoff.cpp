/*
 * Gives each thread one handoff, made on first use.
 */
#include "dialogs/upload_handoff.h"

namespace quillet::dialogs {

UploadHandoff& ThreadUploadHandoff() {
  thread_local UploadHandoff handoff;
  return handoff;
}

}  // namespace quillet::dialogs
