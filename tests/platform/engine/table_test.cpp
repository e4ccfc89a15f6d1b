// Table members: rows across sections, cells, indexes, inserting and deleting, spans.
#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace quillet::engine {
namespace {

// Each test gets a fresh body holding one parsed table. Its header, body and footer sections hold
// one, two and one rows, so the table lists four rows in document order.
class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    body_ = CreateElement(TagId::BODY);
    ParseFragmentInto(*body_,
                      u"<table><thead><tr><th>h1<th>h2</thead>"
                      u"<tbody><tr><td>a1<td colspan=2>a2<tr><td rowspan=x>b1</tbody>"
                      u"<tfoot><tr><td>f</tfoot></table>");
    table_ = body_->Children().item(0);
  }
  ElementPtr body_;
  ElementPtr table_;
};

TEST_F(Tables, RowsAndCells) {
  const auto rows = table_->rows();
  ASSERT_EQ(rows.length(), 4u);
  EXPECT_EQ(rows.item(0)->innerText(), u"h1\r\nh2");
  // Row indexes count across all sections: the footer row comes after one header row and two body
  // rows, so its index is 3.
  EXPECT_EQ(rows.item(3)->rowIndex(), 3u);
  EXPECT_EQ(rows.item(2)->parentElement()->rows().length(), 2u);  // a section's rows
  const auto cells = rows.item(1)->cells();
  ASSERT_EQ(cells.length(), 2u);
  EXPECT_EQ(cells.item(1)->cellIndex(), 1u);
  EXPECT_EQ(cells.item(1)->colSpan(), 2);
  EXPECT_EQ(cells.item(0)->colSpan(), 1);
  // The rowspan of x cannot be read as a number, so the cell reports the default of 1.
  EXPECT_EQ(rows.item(2)->cells().item(0)->rowSpan(), 1);  // unreadable span
  // Outside a table, the index getters answer kNoIndex and rows() is empty rather than failing.
  EXPECT_EQ(body_->rowIndex(), kNoIndex);
  EXPECT_EQ(body_->cellIndex(), kNoIndex);
  EXPECT_TRUE(body_->rows().empty());
}

TEST_F(Tables, InsertAndDeleteRows) {
  // Index 1 falls just after the single header row, so the new row lands at the start of the body
  // section and takes table-wide index 1.
  const auto inserted = table_->insertRow(1);
  ASSERT_TRUE(inserted);
  EXPECT_EQ(inserted->parentElement()->TagName(), u"TBODY");
  EXPECT_EQ(inserted->rowIndex(), 1u);
  // With no index, the row is appended to the last section, the footer.
  const auto appended = table_->insertRow();
  EXPECT_EQ(appended->parentElement()->TagName(), u"TFOOT");
  EXPECT_EQ(table_->rows().length(), 6u);
  EXPECT_EQ(table_->insertRow(7), nullptr);
  EXPECT_TRUE(table_->deleteRow(5));
  EXPECT_TRUE(table_->deleteRow(1));
  // The two deletes leave four rows, indexes 0 to 3, so index 4 is refused.
  EXPECT_FALSE(table_->deleteRow(4));
  EXPECT_EQ(table_->rows().length(), 4u);
  EXPECT_EQ(body_->Children().item(0)->innerText().substr(0, 6), u"h1\r\nh2");
}

TEST_F(Tables, InsertAndDeleteCells) {
  const auto row = table_->rows().item(1);
  const auto first = row->insertCell(0);
  ASSERT_TRUE(first);
  first->setInnerHTML(u"new");
  row->insertCell()->setColSpan(3);
  // The parsed cells and row are written without end tags, as they were parsed, while the inserted
  // cells get one.
  EXPECT_EQ(row->outerHTML(),
            u"<TR>\r\n<TD>new</TD>\r\n<TD>a1\r\n<TD colspan=2>a2\r\n<TD colspan=3></TD>");
  // Removing a1 at index 1 leaves new, a2 and the colspan=3 cell at indexes 0 to 2, so index 3
  // fails.
  EXPECT_TRUE(row->deleteCell(1));
  EXPECT_FALSE(row->deleteCell(3));
  EXPECT_EQ(row->cells().length(), 3u);
  EXPECT_EQ(row->insertCell(9), nullptr);
  EXPECT_EQ(table_->insertCell(), nullptr);
}

TEST(TableWithoutSections, RowsGoStraightIntoTheTable) {
  auto table = CreateElement(u"table");
  // A table with no sections takes the row as a direct child; no body section is made.
  auto row = table->insertRow();
  ASSERT_TRUE(row);
  row->insertCell()->setInnerText(u"x");
  EXPECT_EQ(table->outerHTML(), u"<TABLE>\r\n<TR>\r\n<TD>x</TD></TR></TABLE>");
  EXPECT_EQ(row->rowIndex(), 0u);
}

}  // namespace
}  // namespace quillet::engine
