// The control's calls into localization and the upload dialog. Each is one seam here,
// filled in when that part of the control shell is built; until then they keep the
// control's own state consistent and do nothing else.
#include "control/quillet_control.h"

namespace quillet::control {

void Quillet::LocalizeToolbar() {}

void Quillet::LocalizeMenus() {}

void Quillet::PassUploadSettings() {}

}  // namespace quillet::control
