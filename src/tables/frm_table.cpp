/*
 * Runs the table dialog: the constructor sets default captions, texts and event handlers,
 * Form_Load localizes and prepares the alignment lists and the numeric and colour helpers, and
 * Init(mode) shapes the controls for the mode and binds each field to one attribute in bindings_.
 * The caller then moves values in with SetAttributes, shows the dialog and reads them back with
 * Attributes before unloading. Form_Unload saves the insert-mode choices, and it does so only
 * while the bindings still exist. The width box and its three unit options keep each other in
 * step, converting at 800 pixels to 100%.
 */
#include "tables/frm_table.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/localize.h"
#include "platform/registry/settings.h"
#include "platform/text/number.h"
#include "platform/text/text.h"
#include "platform/ui/host_services.h"

namespace quillet::tables {
namespace {

// Where insert mode keeps TableRows, TableCols and TableProperties between runs.
constexpr std::u16string_view kSettingsApp = u"Quillet";
constexpr std::u16string_view kSettingsSection = u"Defaults";

// Pixels that count as the whole width.
constexpr double kFullWidthPixels = 800;

// std::to_string yields only ASCII digits and '-', so widening each byte to char16_t gives the
// same text.
std::u16string Digits(long long n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Nearest whole number, halves to the even neighbour.
long long RoundHalfEven(double value) {
  // Works from the floor so negatives round too: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3,
  // which is odd) gives -2.
  const double floor = std::floor(value);
  const double rest = value - floor;
  auto n = static_cast<long long>(floor);
  if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
  return n;
}

// The whole number a width text begins with, without sign; nullopt when it begins with
// no digit.
std::optional<long long> LeadingWholeNumber(std::u16string_view s) {
  // Leading spaces and one sign are skipped and the sign is dropped: " -12%" gives 12, "+250"
  // gives 250, and "%" or "px" give nullopt.
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ')
    ++i;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
  if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return std::nullopt;
  long long n = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    // Capping at 999999999 at every digit keeps a long run of digits from overflowing.
    n = std::min<long long>(n * 10 + (s[i] - u'0'), 999999999);
  }
  return n;
}

}  // namespace

frmTable::frmTable() : Form(u"frmTable") {
  SetCaption(u"Table");
  SetTag(u"tbl");
  fraSizeSpan.SetCaption(u"Size / Span");
  // Insert defaults: a 2 by 2 table, no border, padding 1, spacing 2, full width; Init may replace
  // rows and columns from the settings.
  NumRows.SetText(u"2");
  NumCols.SetText(u"2");
  fraBorders.SetCaption(u"Borders");
  fraBorders.SetTag(u"tblBord");
  lblBorderSize.SetCaption(u"&Border Size:");
  lblBorderSize.SetTag(u"tblBS");
  BorderSize.SetText(u"0");
  lblCellPadding.SetCaption(u"Cell &Padding:");
  lblCellPadding.SetTag(u"tblCPad");
  CellPadding.SetText(u"1");
  lblCellSpacing.SetCaption(u"Cell &Spacing:");
  lblCellSpacing.SetTag(u"tblCSp");
  CellSpacing.SetText(u"2");
  lblBorderColor.SetCaption(u"B&order Color:");
  lblBorderColor.SetTag(u"tblBC");
  chkDefaultBorderColor.SetCaption(u"Use D&efault Color");
  chkDefaultBorderColor.SetTag(u"tblDC");
  Frame3.SetCaption(u"Custom Background");
  Frame3.SetTag(u"tblCBg");
  Label9.SetCaption(u"Bac&kground Color:");
  Label9.SetTag(u"tblBgC");
  chkBgColorUnassigned.SetCaption(u"&Unassigned");
  chkBgColorUnassigned.SetTag(u"tblUA");
  Label10.SetCaption(u"Background &Image:");
  Label10.SetTag(u"tblBgImg");
  cmdSelect.SetCaption(u"&From File...");
  cmdSelect.SetTag(u"tblFile");
  Frame2.SetCaption(u"Layout");
  Frame2.SetTag(u"tblLay");
  lblHAlign.SetCaption(u"Horizontal &Alignment:");
  lblHAlign.SetTag(u"tblHA");
  lblVAlign.SetCaption(u"&Vertical Alignment:");
  lblVAlign.SetTag(u"tblVA");
  chkWordWrap.SetCaption(u"Wor&d Wrap");
  chkWordWrap.SetTag(u"tblWrap");
  lblWidth.SetCaption(u"&Width:");
  lblWidth.SetTag(u"tblWd");
  TableWidth.SetText(u"100%");
  // Row i gives the caption and tag for option i, so the options follow WidthUnits order: not
  // specified, percent, pixels.
  static constexpr std::u16string_view kUnits[][2] = {
      {u"&Not Specified", u"tblNS"}, {u"Pe&rcent", u"tblPct"}, {u"Pi&xels", u"tblPx"}};
  for (std::size_t i = 0; i < optWidthUnits.Count(); ++i) {
    optWidthUnits[i].SetCaption(std::u16string(kUnits[i][0]));
    optWidthUnits[i].SetTag(std::u16string(kUnits[i][1]));
    optWidthUnits[i].SetContainer(&Frame2);
    // Each handler captures its own index, which optWidthUnits_Click reads as a WidthUnits value.
    optWidthUnits[i].Click = [this, i] { optWidthUnits_Click(i); };
  }
  cmdOk.SetCaption(u"OK");
  cmdOk.SetTag(u"stdOK");
  cmdOk.SetDefault(true);
  cmdCancel.SetCaption(u"Cancel");
  cmdCancel.SetTag(u"stdCancel");
  cmdCancel.SetCancel(true);
  // Kept hidden; Form_Load hands it to both colour helpers.
  picUnassignedColor.SetVisible(false);
  // The colours a swatch offers when its "no colour" box is unticked before any is chosen.
  boxBorderColor.SetBackColor(0x00000000);
  boxBgColor.SetBackColor(0x00FFFFFF);

  cmdOk.Click = [this] { cmdOk_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  cmdSelect.Click = [this] { cmdSelect_Click(); };
  TableWidth.Change = [this] { TableWidth_Change(); };
  // Selecting on focus lets typing replace the width outright.
  TableWidth.GotFocus = [this] { TableWidth.SelectAll(); };
}

void frmTable::Form_Load() {
  Localize();
  static constexpr std::u16string_view kHAlign[][2] = {
      {u"tblHAL", u"left"}, {u"tblHAC", u"center"}, {u"tblHAR", u"right"}, {u"tblHAJ", u"justify"}};
  static constexpr std::u16string_view kVAlign[][2] = {{u"tblVAT", u"top"},
                                                       {u"tblVAM", u"middle"},
                                                       {u"tblVAB", u"bottom"},
                                                       {u"tblVABL", u"baseline"}};
  HAlign.Clear();
  // Entry 0 is the empty "not set" entry, matching the empty first item of the value list given to
  // the helper, so list index i and value i stay paired.
  HAlign.AddItem(u"");
  for (const auto& entry : kHAlign)
    HAlign.AddItem(config::LocalizeString(entry[0], entry[1]));
  HAlign.SetListIndex(0);
  // The value list must keep the order of kHAlign: left is entry 1, center 2, right 3, justify 4.
  hAlignBox_.Init(HAlign, COptionBox::kValueList, u",left,center,right,justify");
  VAlign.Clear();
  VAlign.AddItem(u"");
  for (const auto& entry : kVAlign)
    VAlign.AddItem(config::LocalizeString(entry[0], entry[1]));
  VAlign.SetListIndex(0);
  vAlignBox_.Init(VAlign, COptionBox::kValueList, u",top,middle,bottom,baseline");

  rowsBox_.Init(NumRows);
  // 1 to 99 rows and 1 to 25 columns, the same ceilings CountIn applies when the table is built.
  rowsBox_.SetLimits(1, 99);
  colsBox_.Init(NumCols);
  colsBox_.SetLimits(1, 25);
  // With a maximum, CNumBox caps the typed length at the maximum's digits: 3 characters for 999, 4
  // for 9999.
  borderBox_.Init(BorderSize, 999.0f);
  paddingBox_.Init(CellPadding, 9999.0f);
  spacingBox_.Init(CellSpacing, 9999.0f);

  // Both colour helpers share the one hidden unassigned picture, and each is tied to its check box
  // with the unchecked state.
  borderColorBox_.Init(boxBorderColor, &picUnassignedColor);
  borderColorBox_.AssignValidationObject(&chkDefaultBorderColor, ui::CheckBox::kUnchecked);
  bgColorBox_.Init(boxBgColor, &picUnassignedColor);
  bgColorBox_.AssignValidationObject(&chkBgColorUnassigned, ui::CheckBox::kUnchecked);
  // Four characters fit "100%" and pixel widths up to 9999.
  TableWidth.SetMaxLength(4);
}

void frmTable::Localize() {
  config::LocalizeForm(*this);
}

void frmTable::Bind(TextField& field, std::u16string name, std::u16string_view initial) {
  bindings_.emplace_back().Init(&field, std::move(name), initial, true);
}

void frmTable::Init(int mode) {
  // Loads first so the setup done in Form_Load is in place before the mode adjusts the controls.
  Load();
  mode_ = mode;
  // Bindings from an earlier Init are dropped so each attribute is bound once.
  bindings_.clear();
  const bool cells = mode == kCellPropertiesMode;
  // Stays empty except in insert mode, where it holds the last table's attribute HTML.
  std::u16string remembered;
  if (mode == kTablePropertiesMode) {
    SetCaption(config::LocalizeString(u"tblTProp", u"Table Properties"));
    // The row count only informs here: any table's count shows as it is.
    rowsBox_.SetLimits(0, CNumBox::kLargest);
    lblRows.SetEnabled(false);
    NumRows.SetEnabled(false);
    for (ui::Control* c :
         {static_cast<ui::Control*>(&lblCols), static_cast<ui::Control*>(&NumCols)}) {
      c->SetVisible(false);
      c->SetEnabled(false);
    }
  } else if (mode == kInsertTable) {
    SetCaption(config::LocalizeString(u"tblInsTbl", u"Insert Table"));
    for (ui::Control* c :
         {static_cast<ui::Control*>(&lblRows), static_cast<ui::Control*>(&NumRows),
          static_cast<ui::Control*>(&lblCols), static_cast<ui::Control*>(&NumCols)}) {
      c->SetVisible(true);
      c->SetEnabled(true);
    }
    // The current text is the fallback, so without a saved value the constructor's 2 stays.
    NumRows.SetText(
        registry::GetSetting(kSettingsApp, kSettingsSection, u"TableRows", NumRows.Text()));
    NumCols.SetText(
        registry::GetSetting(kSettingsApp, kSettingsSection, u"TableCols", NumCols.Text()));
    remembered = registry::GetSetting(kSettingsApp, kSettingsSection, u"TableProperties");
  }
  if (!cells) {
    fraSizeSpan.SetCaption(config::LocalizeString(u"tblSz", u"Size"));
    lblRows.SetCaption(config::LocalizeString(u"tblRow", u"&Rows:"));
    lblCols.SetCaption(config::LocalizeString(u"tblCol", u"&Columns:"));
  } else {
    SetCaption(config::LocalizeString(u"tblCProp", u"Cell Properties"));
    fraSizeSpan.SetCaption(config::LocalizeString(u"tblSpan", u"Span"));
    lblRows.SetCaption(config::LocalizeString(u"tblRS", u"&Rows Spanned:"));
    lblCols.SetCaption(config::LocalizeString(u"tblCS", u"&Columns Spanned:"));
    // Span fields are editable in cell mode and keep the 1..99 and 1..25 limits set in Form_Load.
    NumRows.SetEnabled(true);
    NumCols.SetEnabled(true);
  }
  // Word wrap and vertical alignment are for cells only; border, padding and spacing are for
  // tables only.
  for (ui::Control* c : {static_cast<ui::Control*>(&chkWordWrap),
                         static_cast<ui::Control*>(&lblVAlign), static_cast<ui::Control*>(&VAlign)})
    c->SetVisible(cells);
  for (ui::Control* c :
       {static_cast<ui::Control*>(&lblBorderSize), static_cast<ui::Control*>(&BorderSize),
        static_cast<ui::Control*>(&lblCellPadding), static_cast<ui::Control*>(&CellPadding),
        static_cast<ui::Control*>(&lblCellSpacing), static_cast<ui::Control*>(&CellSpacing)})
    c->SetVisible(!cells);

  // These four are bound in every mode; the order of Bind calls is the order in which Attributes
  // returns them.
  Bind(hAlignBox_, u"align", u"");
  Bind(borderColorBox_, u"borderColor", u"");
  Bind(bgColorBox_, u"bgcolor", u"");
  Bind(pictureField_, u"background", u"");
  if (!cells) {
    Bind(borderBox_, u"border", u"");
    Bind(paddingBox_, u"cellPadding", u"");
    Bind(spacingBox_, u"cellSpacing", u"");
    // A copy: binding empties the field before it writes the initial value.
    const std::u16string width = mode == kInsertTable ? TableWidth.Text() : std::u16string();
    Bind(widthField_, u"width", width);
  } else {
    Bind(rowsBox_, u"rowSpan", u"");
    Bind(colsBox_, u"colSpan", u"");
    // Word Wrap ticked (0 is its checked value for noWrap) means no noWrap.
    bindings_.emplace_back().Init(&chkWordWrap, u"noWrap", u"False", false,
                                  ui::CheckBox::kUnchecked);
    Bind(vAlignBox_, u"valign", u"");
    Bind(widthField_, u"width", u"");
  }
  // Applied after every field is bound: any binding whose name the saved HTML lacks becomes
  // indeterminate and is left out of the new table's attributes.
  if (mode == kInsertTable && !remembered.empty()) {
    html::CAttributeCollection saved;
    saved.AddFromHtml(remembered);
    SetAttributes(&saved);
  }
}

html::CAttributeCollection frmTable::Attributes() const {
  html::CAttributeCollection out;
  for (const CVisualAttribute& binding : bindings_) {
    // Indeterminate fields are left out entirely, so a value the caller never supplied is not
    // written back.
    if (!binding.IsIndeterminate()) {
      out.Add(std::make_shared<html::CAttribute>(binding.Attr()), binding.Name());
    }
  }
  return out;
}

void frmTable::SetAttributes(const html::CAttributeCollection* attributes) {
  for (CVisualAttribute& binding : bindings_) {
    // A null collection makes every field indeterminate, as EditCellProperties passes when no cell
    // is selected.
    const html::AttributePtr found = attributes ? attributes->Item(binding.Name()) : nullptr;
    if (!found) {
      binding.SetIndeterminate(true);
      continue;
    }
    std::u16string value = found->nodeValue();
    // The lists have no "middle" for align and no "center" for valign; without this swap such
    // values would match nothing and the drop-down list would fall back to its empty entry.
    if (text::EqualsIgnoreCase(binding.Name(), u"align") &&
        text::EqualsIgnoreCase(value, u"middle")) {
      value = u"center";
    } else if (text::EqualsIgnoreCase(binding.Name(), u"valign") &&
               text::EqualsIgnoreCase(value, u"center")) {
      value = u"middle";
    }
    binding.SetIndeterminate(false);
    binding.SetValue(value);
  }
}

void frmTable::Form_QueryUnload(bool& cancel, ui::UnloadMode mode) {
  // Only the close box is turned into Cancel: the unload is stopped and the dialog just hides, so
  // the caller's own Unload still runs later; other unloads go ahead.
  if (mode != ui::UnloadMode::CloseBox) return;
  cancel = true;
  cmdCancel_Click();
}

void frmTable::Form_Unload(bool& /*cancel*/) {
  // Saves only after OK in insert mode; Attributes must run before the bindings are cleared below,
  // or it would return nothing.
  if (ok_ && mode_ == kInsertTable) {
    registry::SaveSetting(kSettingsApp, kSettingsSection, u"TableProperties",
                          Attributes().toHtml());
    // Rows and columns are saved as typed; CountIn clamps them when a table is built.
    registry::SaveSetting(kSettingsApp, kSettingsSection, u"TableRows", NumRows.Text());
    registry::SaveSetting(kSettingsApp, kSettingsSection, u"TableCols", NumCols.Text());
  }
  bindings_.clear();
}

void frmTable::cmdOk_Click() {
  // Hides instead of unloading so the caller can still read the fields afterwards.
  ok_ = true;
  Hide();
}

void frmTable::cmdCancel_Click() {
  ok_ = false;
  Hide();
}

// The background picture comes from a file the person picks.
void frmTable::cmdSelect_Click() {
  ui::OpenFileRequest request;
  request.title = config::LocalizeString(u"tblFile", u"&From File...");
  request.filters = {{u"Pictures", u"*.gif;*.jpg;*.jpeg;*.png;*.bmp"}, {u"All files", u"*.*"}};
  // txtURL is bound to "background" through pictureField_; a cancelled pick leaves it unchanged.
  if (auto path = ui::ThreadHost().OpenFile(request)) txtURL.SetText(std::move(*path));
}

int frmTable::ChosenWidthUnits() const {
  for (std::size_t i = 0; i < optWidthUnits.Count(); ++i) {
    if (optWidthUnits[i].Value()) return static_cast<int>(i);
  }
  // -1 when no option is set.
  return -1;
}

void frmTable::optWidthUnits_Click(std::size_t index) {
  // Converts the typed width to the clicked unit at 800 pixels per 100%: "300" to percent is 37.5,
  // rounded half-even to "38%"; "100" gives 12.5 and so "12%"; "50%" to pixels gives "400". An
  // empty width becomes "100%" or "800", and a width already in that unit is left alone.
  const std::u16string& width = TableWidth.Text();
  // Parsed before any SetText, so the value is that of the text as it was.
  const double value = text::LeadingNumber(width).value_or(0);
  const bool percent = !width.empty() && width.back() == u'%';
  switch (index) {
    case kWidthNotSpecified:
      TableWidth.SetText(u"");
      break;
    case kWidthPercent:
      if (width.empty()) {
        TableWidth.SetText(u"100%");
      } else if (!percent) {
        TableWidth.SetText(Digits(RoundHalfEven(value * 100 / kFullWidthPixels)) + u"%");
      }
      break;
    case kWidthPixels:
      if (width.empty()) {
        TableWidth.SetText(Digits(static_cast<long long>(kFullWidthPixels)));
      } else if (percent) {
        TableWidth.SetText(Digits(RoundHalfEven(value * kFullWidthPixels / 100)));
      }
      break;
    default:
      break;
  }
}

// Keeps the width a pixel count or a percentage of at most 100, and the unit options in
// step with what is typed. Text that begins with no digit is no width: it empties.
void frmTable::TableWidth_Change() {
  // A copy, since the text may be rewritten below.
  const std::u16string width = TableWidth.Text();
  long long n = 0;
  if (!width.empty()) {
    // The sign is dropped, so "-50" counts as 50.
    n = LeadingWholeNumber(width).value_or(0);
    if (width.back() == u'%') {
      // A trailing % selects percent, and a bare "%" then becomes "0%". A bare "%" typed while
      // percent is already selected selects not specified instead, and its text is left as it is.
      if (ChosenWidthUnits() != kWidthPercent) {
        optWidthUnits[kWidthPercent].SetValue(true);
      } else if (width == u"%") {
        optWidthUnits[kWidthNotSpecified].SetValue(true);
      }
    } else if (!LeadingWholeNumber(width)) {
      TableWidth.SetText(u"");
      return;
    } else if (ChosenWidthUnits() != kWidthPixels) {
      optWidthUnits[kWidthPixels].SetValue(true);
    }
  } else {
    // An empty width means not specified, and nothing is rewritten.
    optWidthUnits[kWidthNotSpecified].SetValue(true);
  }
  // The caret position is kept, cut to the new text's length.
  const std::size_t caret = TableWidth.SelStart();
  switch (ChosenWidthUnits()) {
    case kWidthPercent:
      // Percent is capped at 100 and written as digits plus %: "150%" becomes "100%", and "12a%"
      // becomes "12%".
      TableWidth.SetText(Digits(std::min<long long>(n, 100)) + u"%");
      TableWidth.SetSelStart(std::min(caret, TableWidth.Text().size()));
      break;
    case kWidthPixels:
      // Pixels keep only the leading digits: "25p" becomes "25".
      TableWidth.SetText(Digits(n));
      TableWidth.SetSelStart(std::min(caret, TableWidth.Text().size()));
      break;
    default:
      break;
  }
}

}  // namespace quillet::tables
