// What a form and its controls have in common: name, tag, caption, font, enabled and
// visible state and geometry in twips. Not every kind has a caption or a font; code that
// walks controls generically (localization) asks HasCaption()/HasFont() first, and the
// setters of a missing property change nothing and answer false.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/event.h"

namespace quillet::ui {

class Form;

// Screen units: geometry is in twips; a screen pixel is 15 twips.
using Twips = int;
inline constexpr Twips kTwipsPerPixel = 15;

struct Font {
  std::u16string name = u"MS Sans Serif";
  double size = 8.25;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int charset = 0;

  bool operator==(const Font&) const = default;
};

// Values of a form's or control's mouse pointer that the dialogs use.
enum class MousePointer { Default = 0, Hourglass = 11 };

class Widget {
 public:
  virtual ~Widget() = default;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  const std::u16string& Name() const { return name_; }

  const std::u16string& Tag() const { return tag_; }
  void SetTag(std::u16string tag) { tag_ = std::move(tag); }

  bool HasCaption() const { return caption_.has_value(); }
  // The caption, empty for kinds without one.
  const std::u16string& Caption() const;
  bool SetCaption(std::u16string caption);

  bool HasFont() const { return font_.has_value(); }
  std::optional<Font> GetFont() const { return font_; }
  bool SetFont(const Font& font);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  Twips Left() const { return left_; }
  Twips Top() const { return top_; }
  Twips Width() const { return width_; }
  Twips Height() const { return height_; }
  void SetLeft(Twips value) { left_ = value; }
  void SetTop(Twips value) { top_ = value; }
  void SetWidth(Twips value) { width_ = value; }
  void SetHeight(Twips value) { height_ = value; }
  void Move(Twips left, Twips top, Twips width, Twips height);

  MousePointer Pointer() const { return pointer_; }
  void SetPointer(MousePointer pointer) { pointer_ = pointer; }

  // Repaints at once; headless, this only counts the repaints.
  void Refresh() { ++refreshCount_; }
  std::size_t RefreshCount() const { return refreshCount_; }

 protected:
  enum class Has { Nothing = 0, Caption = 1, Font = 2, CaptionAndFont = 3 };
  Widget(std::u16string name, Has has);

  // Hooks for kinds that act on their state (a timer starts, a form shows).
  virtual void EnabledChanged() {}
  virtual void VisibleChanged() {}

 private:
  std::u16string name_;
  std::u16string tag_;
  std::optional<std::u16string> caption_;
  std::optional<Font> font_;
  bool enabled_ = true;
  bool visible_ = true;
  Twips left_ = 0;
  Twips top_ = 0;
  Twips width_ = 0;
  Twips height_ = 0;
  MousePointer pointer_ = MousePointer::Default;
  std::size_t refreshCount_ = 0;
};

// A child of a form. Created by Form::Add (or stand-alone, without a form, for code such
// as the control shell's toolbar). A control may sit inside a container control (a frame
// or picture box); option buttons are exclusive within their container.
class Control : public Widget {
 public:
  Form* Parent() const { return form_; }
  // Position in a control array, if the control belongs to one.
  std::optional<std::size_t> Index() const { return index_; }

  Control* Container() const { return container_; }
  void SetContainer(Control* container) { container_ = container; }

  // Whether a person could reach the control: it and every container are visible and
  // enabled, and its form (if any) is loaded, shown and enabled.
  bool IsReachable() const;

  // Gives the control the focus of its form (LostFocus on the previous one, then
  // GotFocus). Without a form only GotFocus is raised.
  void SetFocus();
  bool HasFocus() const;

  // Brings the control in front of its siblings; a higher ZPosition is further in front.
  void ZOrder();
  std::size_t ZPosition() const { return zPosition_; }

  Event<> GotFocus;
  Event<> LostFocus;

 protected:
  Control(std::u16string name, Has has) : Widget(std::move(name), has) {}
  // Run when the form loads, and when it unloads (timers start and stop with their form).
  virtual void FormLoaded() {}
  virtual void FormUnloading() {}

 private:
  friend class Form;
  Form* form_ = nullptr;
  Control* container_ = nullptr;
  std::optional<std::size_t> index_;
  std::size_t zPosition_ = 0;
};

}  // namespace quillet::ui
