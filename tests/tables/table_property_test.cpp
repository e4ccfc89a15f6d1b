// Randomized table editing: seeded sequences of selections, table menu commands and edits
// through the table dialog, checked after every step: every table fills its grid exactly
// and the saved document reads back as the same tree (spans typed into Cell Properties
// that would break a grid are refused). QUILLET_TABLE_STEPS sets the steps
// per seed. Insert Cell and Delete Cells are left out: they shift one row's cells by
// design, as the editing component's own commands do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../platform/editing/tree_check.h"
#include "../platform/registry/temp_dir.h"
#include "html/document_helpers.h"
#include "platform/engine/collection.h"
#include "platform/text/text.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/scripted_user.h"
#include "platform/ui/user_actions.h"
#include "tables/frm_table.h"
#include "tables/table_menu.h"

namespace quillet::tables {
namespace {

using ui::user::Click;
using ui::user::ReplaceText;

// Reads QUILLET_TABLE_STEPS again on every call. When it is unset there are 40 steps; text that
// atoi cannot parse gives 0, so no steps run.
std::size_t Steps() {
  const char* steps = std::getenv("QUILLET_TABLE_STEPS");
  return steps != nullptr ? static_cast<std::size_t>(std::atoi(steps)) : 40;
}

// One seeded editing session. Each seed yields the same sequence of steps, so a logged failure can
// be replayed by rerunning that seed.
class TableSequence {
 public:
  // The document starts with a 2×2 table between two paragraphs, so the very first step already
  // has a table and text to select. DoEvents runs the work posted by loading before any step.
  explicit TableSequence(unsigned seed) : random_(seed) {
    user_.SetDefaultMessageAnswer(ui::msgbox::kOk);  // "not enabled at this time"
    component_.DocumentHTML(
        u"<HTML><BODY><P>start</P><TABLE border=1><TR><TD>a</TD><TD>b</TD></TR>"
        u"<TR><TD>c</TD><TD>d</TD></TR></TABLE><P>end</P></BODY></HTML>");
    ui::DoEvents();
  }

  // One random step; returns what it did.
  std::string Step() {
    // The weights are 1/8 caret, 1/8 range, 2/8 menu command, 1/8 insert, 1/8 table properties and
    // 2/8 cell properties.
    switch (Pick(8)) {
      case 0:
        Caret();
        return "caret";
      case 1:
        Range();
        return "range";
      case 2:
      case 3: {
        // Only these menu positions are ever drawn.
        static constexpr std::size_t kCommands[] = {2, 3, 6, 7, 10, 11};
        const std::size_t index = kCommands[Pick(std::size(kCommands))];
        TableMenuClick(component_, index);
        return "menu " + std::to_string(index);
      }
      case 4:
        InsertThroughDialog();
        return "insert table";
      case 5:
        EditTable();
        return "table properties";
      default:
        EditCells();
        return "cell properties";
    }
  }

  // Returns an empty string while every table fills its grid and the document reloads unchanged;
  // the test asserts exactly that after each step.
  std::string Broken() const { return editing::BrokenTree(component_); }
  std::string Html() const { return text::ToUtf8(component_.DocumentHTML()); }
  const ui::ScriptedUser& User() const { return user_; }

 private:
  // The result is uniform over 0 to n−1 inclusive, so n must be at least 1; callers check for an
  // empty list first.
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  // An iterative walk from the body. Children are pushed in reverse so they pop in document order,
  // which Range relies on.
  std::vector<engine::NodePtr> TextNodes() const {
    std::vector<engine::NodePtr> out;
    std::vector<engine::NodePtr> stack{component_.DOM().body()};
    while (!stack.empty()) {
      engine::NodePtr n = stack.back();
      stack.pop_back();
      if (n->isText()) out.push_back(n);
      if (const engine::Element* e = n->asElement()) {
        for (auto it = e->childNodes().rbegin(); it != e->childNodes().rend(); ++it)
          stack.push_back(*it);
      }
    }
    return out;
  }
  void Caret() {
    const auto nodes = TextNodes();
    if (nodes.empty()) return;
    const engine::NodePtr& n = nodes[Pick(nodes.size())];
    // A collapsed selection at offset 0 of one random text node.
    component_.SelectRange({n, 0}, {n, 0});
  }
  void Range() {
    const auto nodes = TextNodes();
    if (nodes.empty()) return;
    std::size_t a = Pick(nodes.size());
    std::size_t b = Pick(nodes.size());
    // Ordering the two indices keeps the start before the end in document order. When a == b the
    // range covers one whole node.
    if (a > b) std::swap(a, b);
    const engine::Text* last = nodes[b]->asText();
    // The end offset is the node's full text length, or 0 when the node is not text.
    component_.SelectRange({nodes[a], 0}, {nodes[b], last != nullptr ? last->data().size() : 0});
  }
  // Inclusive of most: Number(4) yields "0" to "4", so zero rows or columns are tried too.
  std::u16string Number(std::size_t most) { return text::FromUtf8(std::to_string(Pick(most + 1))); }

  // Acts on the dialog when it shows: a few random fields, then OK or (rarely) Cancel.
  void Dialog(std::function<void(frmTable&)> act) {
    // OK is chosen four times in five; Cancel otherwise.
    const bool ok = Pick(5) != 0;
    // The handler has to be registered before the command runs, because the command shows the
    // dialog itself.
    user_.WhenShown(u"frmTable", [act = std::move(act), ok](ui::Form& form) {
      act(dynamic_cast<frmTable&>(form));
      Click(form.Get<ui::CommandButton>(ok ? u"cmdOk" : u"cmdCancel"));
    });
  }
  void Common(frmTable& form) {
    // The widths include empty, non-numeric and zero values alongside valid percentages and
    // pixels.
    static constexpr const char16_t* kWidths[] = {u"", u"50%", u"100%", u"300", u"abc", u"0"};
    if (Pick(2))
      ReplaceText(form.Get<ui::TextBox>(u"TableWidth"), kWidths[Pick(std::size(kWidths))]);
    if (Pick(2)) ui::user::Choose(form.Get<ui::ComboBox>(u"HAlign"), Pick(5));
    if (Pick(3) == 0) Click(form.Get<ui::CheckBox>(u"chkBgColorUnassigned"));
    if (Pick(3) == 0) Click(form.Get<ui::OptionButton>(u"optWidthUnits", Pick(3)));
  }
  void InsertThroughDialog() {
    Dialog([this](frmTable& form) {
      ReplaceText(form.Get<ui::TextBox>(u"NumRows"), Number(4));
      ReplaceText(form.Get<ui::TextBox>(u"NumCols"), Number(4));
      if (Pick(2)) ReplaceText(form.Get<ui::TextBox>(u"BorderSize"), Number(3));
      Common(form);
    });
    InsertTable(component_);
  }
  void EditTable() {
    // The handler is registered only when a table is found. This leaves nothing pending for the
    // final PendingFormActions check when no dialog can show.
    if (html::FindTable(component_))
      Dialog([this](frmTable& form) {
        if (Pick(2)) ReplaceText(form.Get<ui::TextBox>(u"CellSpacing"), Number(5));
        Common(form);
      });
    EditTableProperties(component_);
  }
  void EditCells() {
    Dialog([this](frmTable& form) {
      if (Pick(2)) Click(form.Get<ui::CheckBox>(u"chkWordWrap"));
      // Rows and columns are retyped only one time in four. Spans that would break a grid must be
      // refused.
      if (Pick(4) == 0) ReplaceText(form.Get<ui::TextBox>(u"NumRows"), Number(3));
      if (Pick(4) == 0) ReplaceText(form.Get<ui::TextBox>(u"NumCols"), Number(3));
      if (Pick(2)) ui::user::Choose(form.Get<ui::ComboBox>(u"VAlign"), Pick(5));
      Common(form);
    });
    EditCellProperties(component_);
  }
  // Declaration order matters: host_ is built from user_, and component_ comes last, so it is
  // created while the scripted host is in place and destroyed before it.
  std::mt19937 random_;
  ui::ScriptedUser user_;
  ui::ScopedThreadHost host_{user_};
  editing::EditingComponent component_;
};

// Runs seeds 1 to 30 on a virtual clock. The settings registry points at a temporary folder, and
// queued events are discarded before the run.
TEST(TableSequences, EveryTableKeepsItsGridAndTheDocumentReloads) {
  ui::VirtualClock clock;
  ui::ScopedClock scopedClock{clock};
  quillet::testing::TempDir dir;
  setenv("QUILLET_REGISTRY", (dir / "registry.db").c_str(), 1);
  ui::ThreadLoop().DiscardPosted();
  for (unsigned seed = 1; seed <= 30; ++seed) {
    TableSequence sequence(seed);
    std::string log;
    for (std::size_t i = 0; i < Steps(); ++i) {
      // The log collects every step name so that a failure reports the full path to it.
      log += sequence.Step() + "\n";
      const std::string broken = sequence.Broken();
      // The streamed operands run only on failure, so the HTML is rendered just when it is needed.
      ASSERT_EQ(broken, "") << "seed " << seed << " after:\n" << log << sequence.Html();
    }
    // front() is evaluated only when the list is non-empty, since the message is built only on
    // failure.
    ASSERT_TRUE(sequence.User().Unexpected().empty())
        << "seed " << seed << ": " << sequence.User().Unexpected().front() << "\n"
        << log;
    // Every handler queued through Dialog must have been used by a dialog that actually showed.
    ASSERT_EQ(sequence.User().PendingFormActions(), 0u) << "seed " << seed << "\n" << log;
  }
  unsetenv("QUILLET_REGISTRY");
}

}  // namespace
}  // namespace quillet::tables
