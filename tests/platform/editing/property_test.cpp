// Randomized editing: seeded sequences of selections, typing, keys, commands, copy and
// paste and undo, checked after every step against properties the tree must keep. A
// failing sequence is shrunk (steps dropped while it still fails) before it is
// reported. QUILLET_EDIT_STEPS sets the number of steps per document (more on demand);
// QUILLET_EDIT_CORPUS names a folder whose .htm/.html files are run as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/editing/editing_component.h"
#include "platform/text/text.h"
#include "tree_check.h"

namespace quillet::editing {
namespace {

using engine::TagId;

enum class Op {
  SelectRange,
  SelectElementText,
  SelectControl,
  Type,
  Enter,
  Backspace,
  Delete,
  Command,
  Copy,
  Paste,
  Undo,
};
constexpr int kOpCount = 11;

struct Step {
  Op op;
  std::uint32_t a;  // picks a node, a text or a command
  std::uint32_t b;  // picks an offset or an argument
  std::uint32_t c;
};

const char16_t* const kTyped[] = {u"Z", u" ", u"  ", u"ab", u"x y"};
const int kCommands[] = {
    DECMD_BOLD,          DECMD_ITALIC,       DECMD_UNDERLINE,   DECMD_JUSTIFYLEFT,
    DECMD_JUSTIFYCENTER, DECMD_JUSTIFYRIGHT, DECMD_SETFONTNAME, DECMD_SETFORECOLOR,
    DECMD_SETFONTSIZE,   DECMD_SETBACKCOLOR, DECMD_SELECTALL,   DECMD_INSERTTABLE,
    DECMD_INSERTROW,     DECMD_INSERTCOL,    DECMD_MERGECELLS,  DECMD_SPLITCELL,
    DECMD_DELETEROWS,    DECMD_DELETECOLS,   DECMD_ORDERLIST,   DECMD_UNORDERLIST,
    DECMD_INDENT,        DECMD_OUTDENT,      DECMD_CUT};

void Nodes(const NodePtr& n, std::vector<NodePtr>& out) {
  out.push_back(n);
  if (const Element* e = n->asElement()) {
    for (const NodePtr& c : e->childNodes())
      Nodes(c, out);
  }
}

std::string Run(EditingComponent& editor, const Step& s) {
  std::vector<NodePtr> all;
  Nodes(editor.DOM().body(), all);
  const NodePtr& node = all[s.a % all.size()];
  switch (s.op) {
    case Op::SelectRange: {
      const NodePtr& other = all[s.c % all.size()];
      Boundary x{node, s.b % (NodeLength(*node) + 1)};
      Boundary y{other, (s.b / 7) % (NodeLength(*other) + 1)};
      if (CompareBoundaries(x, y) > 0) std::swap(x, y);
      editor.SelectRange(x, y);
      break;
    }
    case Op::SelectElementText:
      if (const Element* e = node->asElement()) editor.SelectElementText(*e);
      break;
    case Op::SelectControl:
      if (const Element* e = node->asElement();
          e && (e->tagId() == TagId::IMG || e->tagId() == TagId::TABLE || e->tagId() == TagId::HR ||
                e->tagId() == TagId::INPUT)) {
        editor.SelectControl(std::static_pointer_cast<Element>(node));
      }
      break;
    case Op::Type:
      editor.TypeText(kTyped[s.b % std::size(kTyped)]);
      break;
    case Op::Enter:
      editor.PressEnter();
      break;
    case Op::Backspace:
      editor.PressBackspace();
      break;
    case Op::Delete:
      editor.PressDelete();
      break;
    case Op::Command: {
      const int command = kCommands[s.b % std::size(kCommands)];
      com::Variant argument;
      if (command == DECMD_SETFONTNAME) argument = com::Variant(u"Arial");
      if (command == DECMD_SETFORECOLOR || command == DECMD_SETBACKCOLOR)
        argument = com::Variant(u"red");
      if (command == DECMD_SETFONTSIZE) argument = com::Variant(std::int16_t(1 + s.c % 7));
      // A latched alignment applied again is already there.
      const int status = editor.QueryStatus(command);
      const bool enabled =
          status >= kEnabled &&
          !(status == kLatched && command >= DECMD_JUSTIFYCENTER && command <= DECMD_JUSTIFYRIGHT);
      const std::u16string before = editor.DocumentHTML();
      const Boundary start = editor.SelectionRange().start();
      const Boundary end = editor.SelectionRange().end();
      const bool wasControl = editor.DOM().selection().Type() == u"Control";
      editor.ExecCommand(command, kExecDontPrompt, argument);
      // A block or table command reported enabled does something.
      const bool acts = command != DECMD_SELECTALL && command != DECMD_INSERTTABLE &&
                        command != DECMD_CUT && command < DECMD_SETBACKCOLOR &&
                        command != DECMD_BOLD && command != DECMD_ITALIC &&
                        command != DECMD_UNDERLINE;
      if (acts && enabled && !wasControl && editor.DocumentHTML() == before &&
          editor.SelectionRange().start() == start && editor.SelectionRange().end() == end) {
        return "command " + std::to_string(command) + " enabled but did nothing";
      }
      break;
    }
    case Op::Copy:
      editor.ExecCommand(DECMD_COPY);
      break;
    case Op::Paste:
      editor.ExecCommand(DECMD_PASTE);
      break;
    case Op::Undo:
      editor.ExecCommand(DECMD_UNDO);
      break;
  }
  return {};
}

std::string Describe(const Step& s) {
  const char* names[] = {"select-range", "select-element", "select-control", "type", "enter",
                         "backspace",    "delete",         "command",        "copy", "paste",
                         "undo"};
  std::ostringstream out;
  out << names[static_cast<int>(s.op)] << "(" << s.a << "," << s.b << "," << s.c << ")";
  return out.str();
}

// Runs the steps on a fresh load of html; the failure after the first step that breaks
// a property (undo of everything included), or empty.
std::string Replay(const std::u16string& html, const std::vector<Step>& steps) {
  ThreadClipboard().Set({});
  EditingComponent editor([](std::function<void()>) {});
  editor.DocumentHTML(html);
  const std::u16string original = editor.DocumentHTML();
  // A document loaded with a ragged table is not held to the grid.
  const bool tables = BrokenTree(editor).rfind("table off its grid", 0) != 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (std::string why = Run(editor, steps[i]); !why.empty())
      return why + "\n  body: " + text::ToUtf8(editor.DOM().body()->innerHTML());
    if (std::string why = BrokenTree(editor, tables); !why.empty()) return why;
  }
  for (int guard = 0; editor.QueryStatus(DECMD_UNDO) >= kEnabled && guard < 10000; ++guard)
    editor.ExecCommand(DECMD_UNDO);
  if (editor.DocumentHTML() != original) {
    return "undoing everything gives\n  " + text::ToUtf8(editor.DocumentHTML()) +
           "\n  instead of\n  " + text::ToUtf8(original);
  }
  return {};
}

// Drops steps (halves, then single ones) while the sequence still fails.
std::vector<Step> Shrink(const std::u16string& html, std::vector<Step> steps) {
  for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
    for (std::size_t i = 0; i + chunk <= steps.size();) {
      std::vector<Step> fewer = steps;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i),
                  fewer.begin() + static_cast<std::ptrdiff_t>(i + chunk));
      if (!Replay(html, fewer).empty()) {
        steps = std::move(fewer);
      } else {
        i += chunk;
      }
    }
  }
  return steps;
}

std::size_t StepsPerDocument() {
  if (const char* v = std::getenv("QUILLET_EDIT_STEPS")) return std::strtoul(v, nullptr, 10);
  return 300;
}

struct Tally {
  std::size_t sequences = 0;
  std::size_t steps = 0;
};

// Runs sequences of at most 30 steps on html until `steps` steps ran; the shrunk failure.
std::string Explore(const std::u16string& html, std::uint32_t seed, std::size_t steps,
                    Tally& tally) {
  std::mt19937 random(seed);
  std::size_t done = 0;
  while (done < steps) {
    std::vector<Step> sequence(1 + random() % 30);
    for (Step& s : sequence)
      s = {static_cast<Op>(random() % kOpCount), static_cast<std::uint32_t>(random()),
           static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random())};
    done += sequence.size();
    ++tally.sequences;
    tally.steps += sequence.size();
    if (!Replay(html, sequence).empty()) {
      const std::vector<Step> minimal = Shrink(html, sequence);
      std::string report = "seed " + std::to_string(seed) + ", steps:";
      for (const Step& s : minimal) {
        report += ' ';
        report += Describe(s);
      }
      return report + "\n" + Replay(html, minimal);
    }
  }
  return {};
}

const char16_t* const kDocuments[] = {
    u"<P>a<IMG src=x.gif>b</P>",
    u"<P>a</P><HR><P>b</P>",
    u"<P>b<HR><P>d</P>",
    u"<P>one <B>two</B> three</P><P>four</P>",
    u"<P>x<BR>y<INPUT type=text>z</P>",
    u"<UL><LI>one<LI>two</UL><P>after",
    u"<H1>title</H1><P>text <I>more</I></P><PRE>a\r\nb</PRE>",
    u"<TABLE border=1><TR><TD rowspan=2>x</TD><TD>y</TD></TR><TR><TD>z</TD></TR></TABLE>",
    u"<OL><LI>one<UL><LI>two</LI></UL></LI><LI>three</LI></OL>",
};

TEST(EditingPropertyTest, SyntheticDocumentsKeepTheirProperties) {
  std::uint32_t seed = 1;
  Tally tally;
  for (const char16_t* body : kDocuments) {
    const std::u16string html = u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>";
    EXPECT_EQ(Explore(html, seed++, StepsPerDocument(), tally), "") << text::ToUtf8(body);
  }
  std::cout << tally.sequences << " sequences, " << tally.steps << " steps\n";
}

TEST(EditingPropertyTest, CorpusDocumentsKeepTheirProperties) {
  const char* folder = std::getenv("QUILLET_EDIT_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "QUILLET_EDIT_CORPUS names no folder";
  std::uint32_t seed = 100;
  Tally tally;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto ext = entry.path().extension();
    if (ext != ".htm" && ext != ".html") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    const std::u16string html = text::FromUtf8(bytes);
    EXPECT_EQ(Explore(html, seed++, StepsPerDocument(), tally), "") << entry.path();
  }
  std::cout << tally.sequences << " sequences, " << tally.steps << " steps\n";
}

}  // namespace
}  // namespace quillet::editing
