// frmTable: the dialog behind Insert Table (mode 1), Table Properties (mode 2) and Cell
// Properties (mode 3). Each field is bound to one HTML attribute; the caller hands in an
// attribute collection and reads one back, and the dialog never touches the document.
// In insert mode it remembers the last table's attributes, rows and columns in the
// per-user settings.
#pragma once

#include <list>
#include <string>

#include "html/attribute_collection.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tables/color_box.h"
#include "tables/num_box.h"
#include "tables/option_box.h"
#include "tables/text_field.h"
#include "tables/visual_attribute.h"

namespace quillet::tables {

class frmTable : public ui::Form {
 public:
  enum Mode { kInsertTable = 1, kTablePropertiesMode = 2, kCellPropertiesMode = 3 };
  enum WidthUnits { kWidthNotSpecified = 0, kWidthPercent = 1, kWidthPixels = 2 };

  frmTable();

  // Loads the dialog if needed, sets captions and visibility for the mode and binds the
  // fields; insert mode starts from the remembered settings.
  void Init(int mode);
  int GetMode() const { return mode_; }
  // One attribute per field that is not indeterminate, in binding order.
  html::CAttributeCollection Attributes() const;
  // Each field shows the collection's value of its attribute, or becomes indeterminate
  // when the collection (or null) has none.
  void SetAttributes(const html::CAttributeCollection* attributes);
  // True unless the dialog was closed with OK.
  bool Cancelled() const { return !ok_; }
  void Localize();

  std::u16string NumRowsText() const { return NumRows.Text(); }
  std::u16string NumColsText() const { return NumCols.Text(); }
  void SetNumRowsText(std::u16string text) { NumRows.SetText(std::move(text)); }

 private:
  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, ui::UnloadMode mode) override;
  void Form_Unload(bool& cancel) override;
  void cmdOk_Click();
  void cmdCancel_Click();
  void cmdSelect_Click();
  void optWidthUnits_Click(std::size_t index);
  void TableWidth_Change();
  void Bind(TextField& field, std::u16string name, std::u16string_view initial);
  int ChosenWidthUnits() const;

  ui::Frame& fraSizeSpan = Add<ui::Frame>(u"fraSizeSpan");
  ui::Label& lblRows = Add<ui::Label>(u"lblRows");
  ui::TextBox& NumRows = Add<ui::TextBox>(u"NumRows");
  ui::Label& lblCols = Add<ui::Label>(u"lblCols");
  ui::TextBox& NumCols = Add<ui::TextBox>(u"NumCols");
  ui::Frame& fraBorders = Add<ui::Frame>(u"fraBorders");
  ui::Label& lblBorderSize = Add<ui::Label>(u"lblBorderSize");
  ui::TextBox& BorderSize = Add<ui::TextBox>(u"BorderSize");
  ui::Label& lblCellPadding = Add<ui::Label>(u"lblCellPadding");
  ui::TextBox& CellPadding = Add<ui::TextBox>(u"CellPadding");
  ui::Label& lblCellSpacing = Add<ui::Label>(u"lblCellSpacing");
  ui::TextBox& CellSpacing = Add<ui::TextBox>(u"CellSpacing");
  ui::Label& lblBorderColor = Add<ui::Label>(u"lblBorderColor");
  ui::PictureBox& boxBorderColor = Add<ui::PictureBox>(u"boxBorderColor");
  ui::CheckBox& chkDefaultBorderColor = Add<ui::CheckBox>(u"chkDefaultBorderColor");
  ui::Frame& Frame3 = Add<ui::Frame>(u"Frame3");
  ui::Label& Label9 = Add<ui::Label>(u"Label9");
  ui::PictureBox& boxBgColor = Add<ui::PictureBox>(u"boxBgColor");
  ui::CheckBox& chkBgColorUnassigned = Add<ui::CheckBox>(u"chkBgColorUnassigned");
  ui::Label& Label10 = Add<ui::Label>(u"Label10");
  ui::TextBox& txtURL = Add<ui::TextBox>(u"txtURL");
  ui::ComboBox& cboSelect = Add<ui::ComboBox>(u"cboSelect");
  ui::CommandButton& cmdSelect = Add<ui::CommandButton>(u"cmdSelect");
  ui::Frame& Frame2 = Add<ui::Frame>(u"Frame2");
  ui::Label& lblHAlign = Add<ui::Label>(u"lblHAlign");
  ui::ComboBox& HAlign = Add<ui::ComboBox>(u"HAlign", ui::ComboBox::Style::DropDownList);
  ui::Label& lblVAlign = Add<ui::Label>(u"lblVAlign");
  ui::ComboBox& VAlign = Add<ui::ComboBox>(u"VAlign", ui::ComboBox::Style::DropDownList);
  ui::CheckBox& chkWordWrap = Add<ui::CheckBox>(u"chkWordWrap");
  ui::Label& lblWidth = Add<ui::Label>(u"lblWidth");
  ui::TextBox& TableWidth = Add<ui::TextBox>(u"TableWidth");
  ui::ControlArray<ui::OptionButton>& optWidthUnits =
      AddArray<ui::OptionButton>(u"optWidthUnits", 3);
  ui::CommandButton& cmdOk = Add<ui::CommandButton>(u"cmdOk");
  ui::CommandButton& cmdCancel = Add<ui::CommandButton>(u"cmdCancel");
  ui::PictureBox& picUnassignedColor = Add<ui::PictureBox>(u"picUnassignedColor");

  int mode_ = 0;
  bool ok_ = false;
  CNumBox rowsBox_, colsBox_, borderBox_, paddingBox_, spacingBox_;
  COptionBox hAlignBox_, vAlignBox_;
  CColorBox borderColorBox_, bgColorBox_;
  TextBoxField pictureField_{txtURL};
  TextBoxField widthField_{TableWidth};
  // Bindings in registration order; a list, so that each stays where it was made.
  std::list<CVisualAttribute> bindings_;
};

}  // namespace quillet::tables
