/*
 * Runs a form's lifecycle: Load tells each control, then raises Form_Load once; Show loads, shows,
 * activates and tells the thread's host, and a modal Show then runs the thread loop until the form
 * hides or unloads.
 */
#include "platform/ui/form.h"

#include "platform/text/text.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/host_services.h"

namespace quillet::ui {

Form::Form(std::u16string name) : Widget(std::move(name), Has::CaptionAndFont) {
  // A form starts hidden; Show makes it visible.
  SetVisible(false);
}

Form::~Form() = default;

void Form::Load() {
  if (loaded_) return;
  // Set before the calls below, so a Load re-entered from a handler returns at once.
  loaded_ = true;
  for (const auto& control : controls_)
    control->FormLoaded();
  Form_Load();
}

void Form::Show(ShowMode mode) {
  if (mode == ShowMode::Modal && Visible()) {
    throw std::logic_error("form is already shown; it cannot be shown modally");
  }
  Load();
  // Form_Load may have unloaded the form again.
  if (!loaded_) return;
  SetVisible(true);
  Form_Activate();
  if (mode == ShowMode::Modeless) {
    ThreadHost().FormShown(*this);
    return;
  }
  modal_ = true;
  // Clears modal_ on every exit, including an exception such as DeadlockError thrown by RunModal.
  struct ModalEnd {
    bool& modal;
    ~ModalEnd() { modal = false; }
  } modalEnd{modal_};
  ThreadHost().FormShown(*this);
  ThreadLoop().RunModal(Name(), [this] { return !loaded_ || !Visible(); });
}

void Form::Hide() {
  SetVisible(false);
}

bool Form::Unload(UnloadMode mode) {
  if (!loaded_) return true;
  bool cancel = false;
  Form_QueryUnload(cancel, mode);
  if (cancel) return false;
  Form_Unload(cancel);
  if (cancel) return false;
  for (const auto& control : controls_)
    control->FormUnloading();
  SetVisible(false);
  active_ = nullptr;
  loaded_ = false;
  return true;
}

Control* Form::FindControl(std::u16string_view name, std::optional<std::size_t> index) const {
  for (const auto& control : controls_) {
    // Names match ignoring case; an index of nullopt only matches a control that belongs to no
    // array.
    if (text::EqualsIgnoreCase(control->Name(), name) && control->Index() == index) {
      return control.get();
    }
  }
  return nullptr;
}

}  // namespace quillet::ui
