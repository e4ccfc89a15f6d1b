// The table menu's dialogs as a person uses them: inserting a table, editing the table's
// and the cells' properties through frmTable, and the table commands around them. After
// every step the tables keep their grid and the document reads back as it stands.
#include "tables/table_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../platform/editing/tree_check.h"
#include "../platform/registry/temp_dir.h"
#include "html/attribute_collection.h"
#include "html/element_access.h"
#include "platform/engine/collection.h"
#include "platform/registry/settings.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"
#include "tables/frm_table.h"

namespace quillet::tables {
namespace {

using ui::user::Click;
using ui::user::ReplaceText;

// UTF-8 copies of UTF-16 text for gtest messages and string vectors.
std::string U8(std::u16string_view s) {
  return text::ToUtf8(s);
}

// A fresh settings store, a scripted person and a loaded document for every test.
class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUILLET_REGISTRY", (dir / "registry.db").c_str(), 1);
    // Drops work left on this thread's loop by an earlier test, so it cannot run in this one.
    ui::ThreadLoop().DiscardPosted();
  }
  void TearDown() override {
    unsetenv("QUILLET_REGISTRY");
    // The first unexpected prompt is printed to show what went wrong.
    EXPECT_TRUE(user.Unexpected().empty())
        << (user.Unexpected().empty() ? "" : user.Unexpected()[0]);
    // Each WhenShown action must have been used, so a dialog that was expected but never shown
    // fails the test.
    EXPECT_EQ(user.PendingFormActions(), 0u);
  }

  void Load(std::u16string_view body) {
    component.DocumentHTML(u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>");
    // Lets work posted while the document loads finish before the test looks at it.
    ui::DoEvents();
  }
  std::u16string Body() const { return html::GetInnerHtml(*component.DOM().body()); }
  void CaretIn(std::u16string_view text) {
    ASSERT_TRUE(component.SelectText(text)) << U8(text);
    auto range = std::get<editing::TextRange>(component.DOM().selection().createRange());
    // Collapsing to the start puts the caret at the beginning of the first match of the text.
    range.Collapse(true);
    range.select();
  }
  // Every element in document order whose tag matches, ignoring case.
  std::vector<engine::ElementPtr> ByTag(std::u16string_view tag) const {
    std::vector<engine::ElementPtr> found;
    for (const auto& e : component.DOM().all()) {
      if (text::EqualsIgnoreCase(e->TagName(), tag)) found.push_back(e);
    }
    return found;
  }
  // An empty text means the tree check found nothing wrong.
  std::string Broken() const { return editing::BrokenTree(component); }
  // Acts on frmTable when it shows, then presses OK (or Cancel).
  void OnDialog(std::function<void(frmTable&)> act, bool ok = true) {
    user.WhenShown(u"frmTable", [act = std::move(act), ok](ui::Form& form) {
      // The shown form is expected to be frmTable; the reference form of dynamic_cast throws if it
      // is not.
      auto& dialog = dynamic_cast<frmTable&>(form);
      // A null action just presses the button.
      if (act) act(dialog);
      Click(form.Get<ui::CommandButton>(ok ? u"cmdOk" : u"cmdCancel"));
    });
  }

  quillet::testing::TempDir dir;
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  ui::ScriptedUser user;
  ui::ScopedThreadHost host{user};
  editing::EditingComponent component;
};

ui::TextBox& Box(ui::Form& form, std::u16string_view name) {
  return form.Get<ui::TextBox>(name);
}

TEST(NewTableHtml, OneBlankAfterTheTagNameAndNoBody) {
  // The attribute text goes straight after "<TABLE ", so a leading blank makes two; each cell
  // holds one non-breaking space, and no TBODY is written.
  EXPECT_EQ(NewTableHtml(u"", 1, 2), u"<TABLE ><TR><TD>&nbsp;</TD><TD>&nbsp;</TD></TR></TABLE>");
  EXPECT_EQ(NewTableHtml(u" width=\"100%\"", 2, 1),
            u"<TABLE  width=\"100%\"><TR><TD>&nbsp;</TD></TR><TR><TD>&nbsp;</TD></TR></TABLE>");
}

TEST_F(TableTest, FirstInsertShowsTheDesignedSizeAndWritesOnlyTheWidth) {
  Load(u"<P>before</P><P>after</P>");
  CaretIn(u"after");
  std::vector<std::string> seen;
  // Menu item 0 opens Insert Table. Empty boxes stay out of the written tag, so with NumCols
  // changed to 3 the table gets 2 × 3 = 6 cells and only width="100%".
  OnDialog([&](frmTable& form) {
    EXPECT_EQ(form.Caption(), u"Insert Table");
    for (const char16_t* name : {u"NumRows", u"NumCols", u"TableWidth", u"BorderSize",
                                 u"CellPadding", u"CellSpacing", u"txtURL"})
      seen.push_back(U8(name) + "=" + U8(Box(form, name).Text()));
    EXPECT_TRUE(form.Get<ui::OptionButton>(u"optWidthUnits", 1).Value());
    EXPECT_TRUE(form.Get<ui::CheckBox>(u"chkDefaultBorderColor").Value());
    // The word-wrap box and the vertical alignment box are hidden in table modes.
    EXPECT_FALSE(form.Get<ui::CheckBox>(u"chkWordWrap").Visible());
    EXPECT_FALSE(form.Get<ui::ComboBox>(u"VAlign").Visible());
    EXPECT_EQ(form.Get<ui::Label>(u"lblRows").Caption(), u"&Rows:");
    ReplaceText(Box(form, u"NumCols"), u"3");
  });
  TableMenuClick(component, 0);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"NumRows=2", "NumCols=2", "TableWidth=100%",
                                      "BorderSize=", "CellPadding=", "CellSpacing=", "txtURL="}));
  const auto tables = ByTag(u"TABLE");
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(html::GetOpeningTag(*tables[0]), u"<TABLE width=\"100%\">");
  EXPECT_TRUE(ByTag(u"TBODY").empty());
  EXPECT_EQ(tables[0]->rows().length(), 2u);
  ASSERT_EQ(ByTag(u"TD").size(), 6u);
  for (const auto& cell : ByTag(u"TD"))
    EXPECT_EQ(html::GetInnerHtml(*cell), u"&nbsp;");
  EXPECT_EQ(Broken(), "");
}

TEST_F(TableTest, CancelInsertsNothingAndRemembersNothing) {
  Load(u"<P>text</P>");
  const std::u16string before = Body();
  OnDialog([](frmTable& form) { ReplaceText(Box(form, u"BorderSize"), u"4"); }, false);
  InsertTable(component);
  EXPECT_EQ(Body(), before);
  // The setting is missing, so the default "none" comes back.
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"Defaults", u"TableProperties", u"none"), u"none");
}

TEST_F(TableTest, TheNextInsertRemembersBorderAndColumns) {
  Load(u"<P>text</P>");
  OnDialog([](frmTable& form) {
    ReplaceText(Box(form, u"BorderSize"), u"1");
    ReplaceText(Box(form, u"NumCols"), u"3");
  });
  InsertTable(component);
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"Defaults", u"TableCols"), u"3");
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"Defaults", u"TableRows"), u"2");
  // The remembered attributes start with a blank and list the border before the width; the rows,
  // never changed, are stored as 2.
  EXPECT_EQ(registry::GetSetting(u"Quillet", u"Defaults", u"TableProperties"),
            u" border=\"1\" width=\"100%\"");
  std::u16string border, cols, width;
  // The second dialog is cancelled and only read, to see the remembered values.
  OnDialog(
      [&](frmTable& form) {
        border = Box(form, u"BorderSize").Text();
        cols = Box(form, u"NumCols").Text();
        width = Box(form, u"TableWidth").Text();
      },
      false);
  InsertTable(component);
  EXPECT_EQ(border, u"1");
  EXPECT_EQ(cols, u"3");
  EXPECT_EQ(width, u"100%");
}

// Counts outside the limits are held within them; an emptied count inserts one.
TEST_F(TableTest, RowAndColumnCountsStayWithinTheirLimits) {
  struct Case {
    std::u16string rows, cols;
    std::size_t tableRows, tableCols;
  };
  // "0" and an emptied box both give one; "100000" gives 10 rows and 10 columns, its first two
  // digits, not the maximum of 99.
  const Case cases[] = {
      {u"0", u"0", 1, 1}, {u"100000", u"100000", 10, 10}, {u"", u"", 1, 1}, {u"99", u"25", 99, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.rows));
    Load(u"<P>x</P>");
    OnDialog([&](frmTable& form) {
      ReplaceText(Box(form, u"NumRows"), c.rows);
      ReplaceText(Box(form, u"NumCols"), c.cols);
    });
    InsertTable(component);
    const auto tables = ByTag(u"TABLE");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows().length(), c.tableRows);
    EXPECT_EQ(tables[0]->rows().item(0)->cells().length(), c.tableCols);
    EXPECT_EQ(Broken(), "");
  }
}

// The width is a pixel count or a percentage of at most 100; switching units converts at
// 800 pixels to the whole width, rounding halves to even.
TEST_F(TableTest, WidthUnits) {
  // Options 0, 1 and 2 are not specified, percent and pixels.
  struct Case {
    const char* name;
    std::u16string typed;
    std::size_t units;  // the option chosen after typing, or 3 for none
    std::u16string shown;
    std::size_t chosen;
  };
  // 400 of 800 pixels is 50%, and 25% is 200 pixels. 4 px is 0.5%, which rounds to 0; 12 px is
  // 1.5%, which rounds to 2; 20 px is 2.5%, which also rounds to 2. An empty box converts as the
  // whole width: 100% or 800. Percentages stop at 100, pixel counts at four digits, and "not
  // specified" empties the box.
  const Case cases[] = {
      {"150% typed", u"150%", 3, u"100%", 1},   {"1200 pixels", u"1200", 3, u"1200", 2},
      {"five digits", u"12345", 3, u"1234", 2}, {"400 px to percent", u"400", 1, u"50%", 1},
      {"25% to pixels", u"25%", 2, u"200", 2},  {"4 px is 0.5%", u"4", 1, u"0%", 1},
      {"12 px is 1.5%", u"12", 1, u"2%", 1},    {"20 px is 2.5%", u"20", 1, u"2%", 1},
      {"not specified", u"300", 0, u"", 0},     {"empty to percent", u"", 1, u"100%", 1},
      {"empty to pixels", u"", 2, u"800", 2},   {"percent sign typed first", u"%", 3, u"0%", 1},
      {"letters", u"abc", 3, u"", 0},           {"letters after digits", u"12ab", 3, u"12", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frmTable form;
    form.Init(frmTable::kTablePropertiesMode);
    form.Show();
    ReplaceText(Box(form, u"TableWidth"), c.typed);
    // Index 3 means no option is clicked; the unit then follows what was typed.
    if (c.units < 3) Click(form.Get<ui::OptionButton>(u"optWidthUnits", c.units));
    EXPECT_EQ(Box(form, u"TableWidth").Text(), c.shown);
    EXPECT_TRUE(form.Get<ui::OptionButton>(u"optWidthUnits", c.chosen).Value());
    form.Unload();
  }
}

// Deleting the digits of a percentage leaves no width at all.
TEST_F(TableTest, APercentSignAloneIsNoWidth) {
  frmTable form;
  form.Init(frmTable::kInsertTable);
  form.Show();
  ui::TextBox& width = Box(form, u"TableWidth");
  // Insert Table starts with "100%"; deleting its three digits leaves "%", which is cleared, with
  // no unit chosen and no attribute written.
  width.SetSelStart(0);
  width.SetSelLength(3);
  width.SetSelText(u"");
  EXPECT_EQ(width.Text(), u"");
  EXPECT_TRUE(form.Get<ui::OptionButton>(u"optWidthUnits", 0).Value());
  EXPECT_EQ(form.Attributes().toHtml(), u"");
  form.Unload();
}

TEST_F(TableTest, ACappedPercentageKeepsTheCaret) {
  frmTable form;
  form.Init(frmTable::kInsertTable);
  form.Show();
  ui::TextBox& width = Box(form, u"TableWidth");
  ReplaceText(width, u"50%");
  // The caret goes after "50", so typing "0" makes "500%", which is held to "100%" with the caret
  // still after the typed digit, at 3.
  width.SetSelStart(2);
  ui::user::Type(width, u"0");
  EXPECT_EQ(width.Text(), u"100%");
  EXPECT_EQ(width.SelStart(), 3u);
  form.Unload();
}

TEST_F(TableTest, TablePropertiesShowTheTableAndWriteItBack) {
  // align=middle shows as center, entry 2, and is written back as "center" on OK; the row count
  // shows but cannot be edited, and the column box is hidden.
  Load(u"<TABLE border=2 align=middle width=400><TR><TD>a</TD></TR><TR><TD>b</TD></TR></TABLE>");
  CaretIn(u"a");
  OnDialog([](frmTable& form) {
    EXPECT_EQ(form.Caption(), u"Table Properties");
    EXPECT_EQ(Box(form, u"NumRows").Text(), u"2");
    EXPECT_FALSE(Box(form, u"NumRows").Enabled());
    EXPECT_FALSE(Box(form, u"NumCols").Visible());
    EXPECT_EQ(Box(form, u"BorderSize").Text(), u"2");
    EXPECT_EQ(form.Get<ui::ComboBox>(u"HAlign").ListIndex(), 2u);  // "middle" shows center
    EXPECT_EQ(Box(form, u"TableWidth").Text(), u"400");
    EXPECT_TRUE(form.Get<ui::OptionButton>(u"optWidthUnits", 2).Value());
    EXPECT_EQ(Box(form, u"CellPadding").Text(), u"");
    // Switching the 400 pixels to percent gives 50%, at 800 pixels to the whole width.
    Click(form.Get<ui::OptionButton>(u"optWidthUnits", 1));
    ReplaceText(Box(form, u"CellPadding"), u"5");
  });
  // Menu item 13 is Table Properties.
  TableMenuClick(component, 13);
  const auto table = ByTag(u"TABLE").at(0);
  EXPECT_EQ(table->getAttribute(u"width"), u"50%");
  EXPECT_EQ(table->getAttribute(u"cellpadding"), u"5");
  EXPECT_EQ(table->getAttribute(u"border"), u"2");
  EXPECT_EQ(table->getAttribute(u"align"), u"center");
  EXPECT_EQ(Broken(), "");
}

// The row count of Table Properties is any table's, not held to the 99 of Insert Table.
TEST_F(TableTest, TablePropertiesShowTheRowCountOfALongTable) {
  // 120 rows, more than Insert Table's limit of 99.
  std::u16string body = u"<TABLE>";
  for (int i = 0; i < 120; ++i)
    body += u"<TR><TD>r</TD></TR>";
  Load(body + u"</TABLE>");
  CaretIn(u"r");
  OnDialog([](frmTable& form) { EXPECT_EQ(Box(form, u"NumRows").Text(), u"120"); }, false);
  EditTableProperties(component);
}

TEST_F(TableTest, NestedTableEditsTheInnermost) {
  Load(
      u"<TABLE id=outer><TR><TD>out<TABLE id=inner><TR><TD>in</TD></TR></TABLE></TD></TR>"
      u"</TABLE>");
  CaretIn(u"in");
  OnDialog([](frmTable& form) { ReplaceText(Box(form, u"BorderSize"), u"3"); });
  EditTableProperties(component);
  const auto tables = ByTag(u"TABLE");
  ASSERT_EQ(tables.size(), 2u);
  // The caret is inside the inner table, so only the inner table gets the border.
  EXPECT_EQ(tables[0]->getAttribute(u"border"), std::nullopt);
  EXPECT_EQ(tables[1]->getAttribute(u"border"), u"3");
}

TEST_F(TableTest, TablePropertiesOutsideATableDoNothing) {
  Load(u"<P>text</P><TABLE><TR><TD>a</TD></TR></TABLE>");
  CaretIn(u"text");
  const std::u16string before = Body();
  // Outside a table no dialog opens, so no form was shown.
  EditTableProperties(component);  // no dialog shows: the scripted user has nothing queued
  EXPECT_TRUE(user.FormsShown().empty());
  EXPECT_EQ(Body(), before);
}

TEST_F(TableTest, DifferingCellValuesShowIndeterminateAndAreLeftAlone) {
  Load(
      u"<TABLE><TR><TD bgcolor=#FF0000 align=left>one</TD><TD bgcolor=#00FF00 align=LEFT>two</TD>"
      u"<TD bgcolor=#0000FF align=left>three</TD></TR></TABLE>");
  const auto cells = ByTag(u"TD");
  // The selection runs from the first cell to the end of the third.
  component.SelectRange({cells[0]->firstChild(), 0}, {cells[2]->firstChild(), 5});
  ASSERT_EQ(SelectedCells(component).size(), 3u);
  OnDialog([](frmTable& form) {
    EXPECT_EQ(form.Caption(), u"Cell Properties");
    // The colours differ, so the colour shows as unassigned; "left" and "LEFT" count as the same
    // value, so the alignment shows Left.
    EXPECT_EQ(form.Get<ui::CheckBox>(u"chkBgColorUnassigned").Value(), ui::CheckBox::kChecked);
    EXPECT_TRUE(form.Get<ui::PictureBox>(u"boxBgColor").GetPicture() ==
                form.Get<ui::PictureBox>(u"picUnassignedColor").GetPicture());
    EXPECT_EQ(form.Get<ui::ComboBox>(u"HAlign").ListIndex(), 1u);  // left, in any case
    const html::CAttributeCollection attributes = form.Attributes();
    // The unassigned colour is not among the written attributes, so each cell keeps its own; the
    // width typed is written to all three cells.
    EXPECT_EQ(attributes.Item(u"bgcolor"), nullptr);
    ReplaceText(Box(form, u"TableWidth"), u"30%");
  });
  // Menu item 14 is Cell Properties.
  TableMenuClick(component, 14);
  const char16_t* colours[] = {u"#FF0000", u"#00FF00", u"#0000FF"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cells[i]->getAttribute(u"bgcolor"), colours[i]);
    EXPECT_EQ(cells[i]->getAttribute(u"width"), u"30%");
  }
  EXPECT_EQ(Broken(), "");
}

TEST_F(TableTest, WordWrapTickedOffWritesNoWrapAndBack) {
  Load(u"<TABLE><TR><TD>a</TD><TD>b</TD></TR></TABLE>");
  CaretIn(u"a");
  OnDialog([](frmTable& form) {
    auto& wrap = form.Get<ui::CheckBox>(u"chkWordWrap");
    EXPECT_EQ(wrap.Value(), ui::CheckBox::kChecked);
    Click(wrap);
    // A ticked box means the cell wraps; unticking it writes noWrap as "True", to the caret's cell
    // only.
    EXPECT_EQ(form.Attributes().Item(u"noWrap")->nodeValue(), u"True");
  });
  EditCellProperties(component);
  const auto cell = ByTag(u"TD").at(0);
  EXPECT_TRUE(cell->getAttribute(u"nowrap"));
  EXPECT_FALSE(ByTag(u"TD").at(1)->getAttribute(u"nowrap"));
  OnDialog([](frmTable& form) {
    auto& wrap = form.Get<ui::CheckBox>(u"chkWordWrap");
    EXPECT_EQ(wrap.Value(), ui::CheckBox::kUnchecked);
    Click(wrap);
    EXPECT_EQ(form.Attributes().Item(u"noWrap")->nodeValue(), u"False");
  });
  EditCellProperties(component);
  EXPECT_FALSE(cell->getAttribute(u"nowrap"));
}

// Cells of which only some do not wrap: the box is grey and OK leaves each as it was.
TEST_F(TableTest, MixedNoWrapIsLeftAlone) {
  Load(u"<TABLE><TR><TD nowrap>a</TD><TD>b</TD></TR></TABLE>");
  const auto cells = ByTag(u"TD");
  component.SelectRange({cells[0]->firstChild(), 0}, {cells[1]->firstChild(), 1});
  OnDialog([](frmTable& form) {
    // One cell has nowrap and one does not, so the box is grey; OK then writes neither cell.
    EXPECT_EQ(form.Get<ui::CheckBox>(u"chkWordWrap").Value(), ui::CheckBox::kGrayed);
  });
  EditCellProperties(component);
  EXPECT_TRUE(cells[0]->getAttribute(u"nowrap"));
  EXPECT_FALSE(cells[1]->getAttribute(u"nowrap"));
}

TEST_F(TableTest, VerticalCenterShowsAsMiddle) {
  Load(u"<TABLE><TR><TD valign=CENTER>a</TD></TR></TABLE>");
  CaretIn(u"a");
  OnDialog([](frmTable& form) {
    // valign=CENTER shows as middle, entry 2, and OK writes "middle" although nothing was changed.
    // In cell mode the border box is hidden and the rows label speaks of spans.
    EXPECT_EQ(form.Get<ui::ComboBox>(u"VAlign").ListIndex(), 2u);
    EXPECT_FALSE(Box(form, u"BorderSize").Visible());
    EXPECT_EQ(form.Get<ui::Label>(u"lblRows").Caption(), u"&Rows Spanned:");
  });
  EditCellProperties(component);
  EXPECT_EQ(ByTag(u"TD").at(0)->getAttribute(u"valign"), u"middle");
}

// Cell Properties outside a table: every field indeterminate, and OK changes nothing.
TEST_F(TableTest, CellPropertiesOutsideATableChangeNothing) {
  Load(u"<P>text</P>");
  CaretIn(u"text");
  const std::u16string before = Body();
  OnDialog([](frmTable& form) {
    // Outside a table there are no attributes, and the width typed never reaches the document.
    EXPECT_EQ(form.Attributes().Count(), 0u);
    ReplaceText(Box(form, u"TableWidth"), u"10");
  });
  EditCellProperties(component);
  EXPECT_EQ(Body(), before);
}

// Merging and splitting through the menu, with the cell dialog confirming each cell's
// spans in between: the grid stays whole after every step.
TEST_F(TableTest, MergedAndSplitCellsKeepTheGrid) {
  Load(
      u"<TABLE border=1><TR><TD>a</TD><TD>b</TD><TD>c</TD></TR>"
      u"<TR><TD>d</TD><TD>e</TD><TD>f</TD></TR></TABLE>");
  // Finds the cells by their inner HTML; a cell merged from "a" and "b" reads "ab".
  const auto select = [&](std::u16string_view from, std::u16string_view to) {
    engine::ElementPtr a, b;
    for (const auto& cell : ByTag(u"TD")) {
      if (html::GetInnerHtml(*cell) == from) a = cell;
      if (html::GetInnerHtml(*cell) == to) b = cell;
    }
    ASSERT_TRUE(a && b);
    component.SelectRange({a->firstChild(), 0}, {b->firstChild(), 1});
  };
  // In Cell Properties NumCols shows the cell's column span.
  const auto confirmCell = [&](std::u16string_view spans) {
    OnDialog([spans = std::u16string(spans)](frmTable& form) {
      EXPECT_EQ(Box(form, u"NumCols").Text(), spans);
    });
    EditCellProperties(component);
  };
  select(u"a", u"b");
  TableMenuClick(component, 10);  // Merge Cells
  EXPECT_EQ(Broken(), "");
  select(u"ab", u"ab");
  confirmCell(u"2");
  EXPECT_EQ(Broken(), "");
  TableMenuClick(component, 3);  // Insert Column
  EXPECT_EQ(Broken(), "");
  TableMenuClick(component, 2);  // Insert Row
  EXPECT_EQ(Broken(), "");
  select(u"ab", u"ab");
  TableMenuClick(component, 11);  // Split Cell
  EXPECT_EQ(Broken(), "");
  select(u"e", u"f");
  TableMenuClick(component, 10);
  EXPECT_EQ(Broken(), "");
  select(u"ef", u"ef");
  confirmCell(u"2");
  TableMenuClick(component, 7);  // Delete Columns
  EXPECT_EQ(Broken(), "");
}

// Spans typed into Cell Properties that would break a whole table's grid are refused with
// a message (the other values still go on); spans that mend a ragged table are written.
TEST_F(TableTest, SpansThatBreakTheGridAreRefused) {
  struct Case {
    const char* name;
    std::u16string body, caretIn, rows, cols;
    bool refused;
    std::optional<std::u16string> rowSpan, colSpan;
  };
  // In a two-by-two table, colspan 3, or rowspan 2 on a cell of the first row, would overrun the
  // grid. In "kept as it was", colspan 4 is refused and the existing colspan 2 stays. A colspan of
  // 2 on the lone cell of a ragged first row makes both rows two wide and is written. In every
  // case the 40% width is written.
  const Case cases[] = {
      {"too wide", u"<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TABLE>",
       u"a", u"", u"3", true, std::nullopt, std::nullopt},
      {"too tall", u"<TABLE><TR><TD>a</TD><TD>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TABLE>",
       u"b", u"2", u"", true, std::nullopt, std::nullopt},
      {"kept as it was",
       u"<TABLE><TR><TD colspan=2>a</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TABLE>", u"a", u"",
       u"4", true, std::nullopt, u"2"},
      {"mends a ragged table", u"<TABLE><TR><TD>a</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TABLE>",
       u"a", u"", u"2", false, std::nullopt, u"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.body);
    CaretIn(c.caretIn);
    OnDialog([&](frmTable& form) {
      if (!c.rows.empty()) ReplaceText(Box(form, u"NumRows"), c.rows);
      if (!c.cols.empty()) ReplaceText(Box(form, u"NumCols"), c.cols);
      ReplaceText(Box(form, u"TableWidth"), u"40%");
    });
    const std::size_t messages = user.Messages().size();
    // A refused span shows one message box, answered OK in advance.
    if (c.refused) user.AnswerMessageBox(ui::msgbox::kOk);
    EditCellProperties(component);
    EXPECT_EQ(user.Messages().size(), messages + (c.refused ? 1 : 0));
    engine::ElementPtr cell;
    for (const auto& td : ByTag(u"TD"))
      if (html::GetInnerHtml(*td) == c.caretIn) cell = td;
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->getAttribute(u"rowspan"), c.rowSpan);
    EXPECT_EQ(cell->getAttribute(u"colspan"), c.colSpan);
    EXPECT_EQ(cell->getAttribute(u"width"), u"40%");
    EXPECT_EQ(Broken(), "");
  }
}

// A table whose rows hold different numbers of cells: the dialogs and commands work on it
// without breaking the document further.
TEST_F(TableTest, RaggedTableStaysReadable) {
  Load(u"<TABLE><TR><TD>a</TD><TD>b</TD><TD>c</TD></TR><TR><TD>d</TD></TR></TABLE>");
  CaretIn(u"d");
  OnDialog([](frmTable& form) { ReplaceText(Box(form, u"BorderSize"), u"1"); });
  EditTableProperties(component);
  OnDialog([](frmTable& form) { EXPECT_EQ(Box(form, u"NumCols").Text(), u""); });
  EditCellProperties(component);
  // Items 2, 3 and 7 are Insert Row, Insert Column and Delete Columns, run with the caret still in
  // "d", in the short row.
  for (std::size_t index : {2u, 3u, 7u, 6u}) {
    TableMenuClick(component, index);
    EXPECT_EQ(editing::BrokenTree(component, false), "");
  }
  // The border set through Table Properties survives all the commands.
  EXPECT_EQ(ByTag(u"TABLE").at(0)->getAttribute(u"border"), u"1");
}

}  // namespace
}  // namespace quillet::tables
