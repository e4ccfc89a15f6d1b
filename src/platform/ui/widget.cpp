/*
 * Holds the shared widget state and the control logic for focus, reachability and z-order. The
 * caption and font exist only when the constructor's Has value asks for them, and their setters
 * answer false otherwise. Focus is tracked per form in the form's active_ pointer, which SetFocus
 * sets and HasFocus compares against.
 */
#include "platform/ui/widget.h"

#include "platform/ui/form.h"

namespace quillet::ui {

Widget::Widget(std::u16string name, Has has) : name_(std::move(name)) {
  if (has == Has::Caption || has == Has::CaptionAndFont) caption_.emplace();
  if (has == Has::Font || has == Has::CaptionAndFont) font_.emplace();
}

const std::u16string& Widget::Caption() const {
  // A static empty string lets Caption return a reference even for kinds that have no caption.
  static const std::u16string kNone;
  return caption_ ? *caption_ : kNone;
}

bool Widget::SetCaption(std::u16string caption) {
  if (!caption_) return false;
  *caption_ = std::move(caption);
  return true;
}

bool Widget::SetFont(const Font& font) {
  if (!font_) return false;
  *font_ = font;
  return true;
}

void Widget::SetEnabled(bool enabled) {
  // The hook runs only on a real change, so setting the same value twice raises nothing.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  EnabledChanged();
}

void Widget::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  VisibleChanged();
}

void Widget::Move(Twips left, Twips top, Twips width, Twips height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

bool Control::IsReachable() const {
  // Walks from the control up through its containers, then checks the form. A control without a
  // form is reachable when every control in that chain is visible and enabled.
  for (const Control* control = this; control != nullptr; control = control->container_) {
    if (!control->Visible() || !control->Enabled()) return false;
  }
  if (form_ == nullptr) return true;
  return form_->IsLoaded() && form_->Visible() && form_->Enabled();
}

void Control::SetFocus() {
  if (form_ == nullptr) {
    GotFocus();
    return;
  }
  Control* previous = form_->active_;
  // Focusing the control that already has focus raises neither event. Otherwise active_ already
  // points here when LostFocus runs on the previous control, and GotFocus comes last.
  if (previous == this) return;
  form_->active_ = this;
  if (previous != nullptr) previous->LostFocus();
  GotFocus();
}

bool Control::HasFocus() const {
  return form_ != nullptr && form_->active_ == this;
}

void Control::ZOrder() {
  // Without a form the z position stays as it was.
  if (form_ != nullptr) zPosition_ = form_->NextZPosition();
}

}  // namespace quillet::ui
