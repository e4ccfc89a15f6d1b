// A dialog closed with OK or Cancel: the caller reads its values unless it was cancelled.
// The close box counts as Cancel, and either button only hides the dialog, so it stays
// loaded for its caller to read.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/form.h"

namespace quillet::dialogs {

class OkCancelForm : public ui::Form {
 public:
  // True unless the dialog was closed with OK.
  bool Cancelled() const { return !ok_; }

 protected:
  explicit OkCancelForm(std::u16string name) : Form(std::move(name)) {}

  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override {
    if (mode != ui::UnloadMode::CloseBox) return;
    cancel = true;
    cmdCancel_Click();
  }
  void cmdOK_Click() {
    ok_ = true;
    Hide();
  }
  void cmdCancel_Click() {
    ok_ = false;
    Hide();
  }

 private:
  bool ok_ = false;
};

}  // namespace quillet::dialogs
