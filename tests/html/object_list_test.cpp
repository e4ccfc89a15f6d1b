#include "html/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::html {
namespace {

using Element = std::string;

class CListTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d"}) {
      elements_.push_back(std::make_shared<Element>(name));
    }
  }
  // Fills the list with the first n elements.
  void Fill(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      list_.Add(elements_[i]);
  }
  // The names the next n reads return ("-" for none).
  std::string Read(int n) {
    std::string names;
    for (int i = 0; i < n; ++i) {
      const auto item = list_.NextItem();
      names += item ? *item : "-";
    }
    return names;
  }
  std::shared_ptr<Element> E(std::size_t i) const { return elements_[i]; }

  CList<Element> list_;

 private:
  std::vector<std::shared_ptr<Element>> elements_;
};

TEST_F(CListTest, ItemAndFindItemByIdentity) {
  Fill(3);
  EXPECT_EQ(list_.Count(), 3u);
  EXPECT_EQ(list_.Item(0), E(0));
  EXPECT_EQ(list_.Item(2), E(2));
  EXPECT_EQ(list_.Item(3), nullptr);
  EXPECT_EQ(list_.FindItem(E(1)), 1u);
  const auto twin = std::make_shared<Element>("b");  // equal value, other object
  EXPECT_EQ(list_.FindItem(twin), text::kNotFound);
  list_.Remove(twin);
  EXPECT_EQ(list_.Count(), 3u);
}

TEST_F(CListTest, NextItemCycles) {
  Fill(3);
  EXPECT_EQ(Read(4), "abca");
}

TEST_F(CListTest, RemovingTheElementReadLastKeepsTheOrder) {
  const struct {
    std::size_t size;
    int readsBefore;
    std::size_t removed;
    std::string readsAfter;
  } cases[] = {
      {3, 2, 1, "cacac"},  // b read last and removed: c follows
      {3, 1, 0, "bcbcb"},  // the first element read last and removed
      {3, 3, 2, "ababa"},  // the last element read last and removed: wrap to the first
      {4, 3, 0, "dbcdb"},  // an earlier element removed: d still follows c
      {4, 1, 2, "bdabd"},  // a later element removed
      {4, 0, 0, "bcdbc"},  // nothing read yet
  };
  for (const auto& c : cases) {
    list_.Clear();
    Fill(c.size);
    Read(c.readsBefore);
    list_.Remove(E(c.removed));
    EXPECT_EQ(Read(5), c.readsAfter) << c.readsBefore << " reads, removed " << c.removed;
  }
}

TEST_F(CListTest, EmptyListReadsNothingAndKeepsItsCursor) {
  EXPECT_EQ(list_.NextItem(), nullptr);
  Fill(2);
  EXPECT_EQ(Read(3), "aba");
  list_.Remove(E(0));
  list_.Remove(E(1));
  EXPECT_EQ(list_.NextItem(), nullptr);
  list_.Add(E(2));
  list_.Add(E(3));
  EXPECT_EQ(Read(2), "cd");
}

TEST_F(CListTest, RemoveAndClearReleaseReferences) {
  auto owned = std::make_shared<Element>("x");
  const std::weak_ptr<Element> watch = owned;
  list_.Add(owned);
  list_.Add(std::move(owned));  // the same object twice
  list_.Remove(watch.lock().get());
  EXPECT_EQ(list_.Count(), 1u);
  EXPECT_FALSE(watch.expired());
  Fill(2);
  Read(2);
  list_.Clear();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(list_.Count(), 0u);
  Fill(2);
  EXPECT_EQ(Read(1), "a");  // the cursor starts again
}

}  // namespace
}  // namespace quillet::html
