// The control's call into the upload dialog: a seam until the dialog is built.
#include "control/quillet_control.h"

namespace quillet::control {

void Quillet::PassUploadSettings() {}

}  // namespace quillet::control
