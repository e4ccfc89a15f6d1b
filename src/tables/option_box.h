// COptionBox: a combo box as an attribute value. A value is matched to an entry without
// regard to case, by the box's mode; entry 0 is the "not set" entry and is never matched
// in modes 0 to 2.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "tables/text_field.h"

namespace quillet::tables {

class COptionBox final : public TextField {
 public:
  enum Mode {
    kValueStartsWithEntry = 0,
    kEntryStartsWithValue = 1,
    kEntryEqualsValue = 2,
    kValueList = 3,  // the value equals an item of the value list; the entry at its index
  };

  // values: the value list of mode 3 as one comma-separated text (",left,center,right").
  void Init(ui::ComboBox& combo, int mode, std::u16string_view values = {});

  std::u16string Name() const override { return combo_ ? combo_->Name() : std::u16string(); }
  std::u16string Text() const override;
  void SetText(std::u16string_view value) override;

 private:
  std::size_t Match(std::u16string_view value) const;

  ui::ComboBox* combo_ = nullptr;
  int mode_ = kValueStartsWithEntry;
  std::vector<std::u16string> values_;
};

}  // namespace quillet::tables
