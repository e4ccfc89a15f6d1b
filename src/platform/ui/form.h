// Forms: a dialog is a class derived from Form that creates its controls as members, in
// designed order, and overrides the Form_* events it handles:
//
//   class frmTable : public ui::Form {
//    public:
//     frmTable() : Form(u"frmTable") { cmdOK.Click = [this] { cmdOK_Click(); }; }
//    private:
//     void Form_Load() override;
//     void cmdOK_Click() { ok_ = true; Hide(); }
//     ui::TextBox& txtWidth = Add<ui::TextBox>(u"txtWidth");
//     ui::CommandButton& cmdOK = Add<ui::CommandButton>(u"cmdOK");
//     ui::ControlArray<ui::OptionButton>& optWidthUnits =
//         AddArray<ui::OptionButton>(u"optWidthUnits", 3);
//     bool ok_ = false;
//   };
//
// The derived constructor is the form's Initialize. Lifecycle: Load (runs Form_Load once), Show
// (loads first; a modal Show returns when the form hides or unloads, while timers and posted work
// keep running), Hide, Unload (Form_QueryUnload, then Form_Unload, either may cancel). The form
// keeps its controls and their values after an unload; a fresh dialog is a fresh object.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/widget.h"

namespace quillet::ui {

// Why a form is being unloaded (the values the platform passes to QueryUnload).
enum class UnloadMode { CloseBox = 0, Code = 1, AppClosing = 2 };

enum class ShowMode { Modeless = 0, Modal = 1 };

// The members of a control array, by their 0-based index. The form owns the controls.
template <class T>
class ControlArray {
 public:
  const std::u16string& Name() const { return name_; }
  std::size_t Count() const { return members_.size(); }
  T& operator[](std::size_t index) const { return *members_.at(index); }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }
  // Adds the next member (the platform's `Load ctl(n)`) at the end of the form's order.
  T& Load();

 private:
  friend class Form;
  ControlArray(Form& form, std::u16string name) : form_(form), name_(std::move(name)) {}
  Form& form_;
  std::u16string name_;
  std::vector<T*> members_;
};

class Form : public Widget {
 public:
  ~Form() override;

  bool IsLoaded() const { return loaded_; }
  // Loads the form once (Form_Load); later calls do nothing.
  void Load();
  // Loads the form if needed and shows it. Modal: returns when the form hides or unloads;
  // showing an already visible form modally throws std::logic_error.
  void Show(ShowMode mode = ShowMode::Modeless);
  void Hide();
  bool IsModal() const { return modal_; }
  // Asks Form_QueryUnload and Form_Unload; true when the form is unloaded (or was not
  // loaded), false when a handler cancelled.
  bool Unload(UnloadMode mode = UnloadMode::Code);

  // The controls in designed order (the order they were added).
  std::size_t ControlCount() const { return controls_.size(); }
  Control& ControlAt(std::size_t position) const { return *controls_.at(position); }
  template <class F>
  void ForEachControl(F&& visit) const {
    for (const auto& control : controls_)
      visit(*control);
  }
  // The control named name (and, for an array member, with that index), or nullptr.
  Control* FindControl(std::u16string_view name,
                       std::optional<std::size_t> index = std::nullopt) const;
  // As FindControl, but typed; throws std::out_of_range when missing or of another kind.
  template <class T>
  T& Get(std::u16string_view name, std::optional<std::size_t> index = std::nullopt) const;

  // The control with the focus, or nullptr.
  Control* ActiveControl() const { return active_; }

  // Expires when the form is destroyed: work queued for later (a scripted action) checks
  // it before touching the form.
  std::weak_ptr<const void> LifeToken() const { return lifeToken_; }

 protected:
  explicit Form(std::u16string name);

  // Adds a control at the end of the designed order. Extra arguments go to its constructor.
  template <class T, class... Args>
  T& Add(std::u16string name, Args&&... args);
  template <class T>
  ControlArray<T>& AddArray(std::u16string name, std::size_t count);

  // Events; a dialog overrides those it handles.
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_QueryUnload(bool& cancel, UnloadMode mode) {
    static_cast<void>(cancel);
    static_cast<void>(mode);
  }
  virtual void Form_Unload(bool& cancel) { static_cast<void>(cancel); }

 private:
  friend class Control;
  template <class T>
  friend class ControlArray;

  template <class T>
  T& Adopt(std::unique_ptr<T> control, std::optional<std::size_t> index);
  std::size_t NextZPosition() { return ++zCounter_; }
  static void NotifyLoaded(Control& control) { control.FormLoaded(); }

  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::shared_ptr<void>> arrays_;
  std::shared_ptr<const void> lifeToken_ = std::make_shared<int>(0);
  Control* active_ = nullptr;
  bool loaded_ = false;
  bool modal_ = false;
  std::size_t zCounter_ = 0;
};

template <class T>
T& Form::Adopt(std::unique_ptr<T> control, std::optional<std::size_t> index) {
  T& added = *control;
  Control& base = added;
  base.form_ = this;
  base.index_ = index;
  base.zPosition_ = NextZPosition();
  controls_.push_back(std::move(control));
  return added;
}

template <class T, class... Args>
T& Form::Add(std::u16string name, Args&&... args) {
  return Adopt(std::make_unique<T>(std::move(name), std::forward<Args>(args)...), std::nullopt);
}

template <class T>
ControlArray<T>& Form::AddArray(std::u16string name, std::size_t count) {
  auto array = std::shared_ptr<ControlArray<T>>(new ControlArray<T>(*this, std::move(name)));
  arrays_.push_back(array);
  for (std::size_t i = 0; i < count; ++i)
    array->Load();
  return *array;
}

template <class T>
T& ControlArray<T>::Load() {
  T& member = form_.Adopt(std::make_unique<T>(name_), members_.size());
  members_.push_back(&member);
  if (form_.IsLoaded()) Form::NotifyLoaded(member);
  return member;
}

template <class T>
T& Form::Get(std::u16string_view name, std::optional<std::size_t> index) const {
  Control* found = FindControl(name, index);
  auto* typed = dynamic_cast<T*>(found);
  if (typed == nullptr) {
    throw std::out_of_range("form has no control of the requested kind with that name");
  }
  return *typed;
}

}  // namespace quillet::ui
