// Randomized editing: seeded sequences of selections, typing, keys, commands, copy and
// paste and undo, checked after every step against properties the tree must keep. A
// failing sequence is shrunk (steps dropped while it still fails) before it is
// reported. QUILLET_EDIT_STEPS sets the number of steps per document (more on demand);
// QUILLET_EDIT_CORPUS names a folder whose .htm/.html files (in it and below it) are run
// as well, after the built-in documents; QUILLET_EDIT_DOCUMENTS sets how many documents
// that run takes, going round the list again with new seeds when it asks for more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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
  WriteInnerHtml,
  BackspaceAtEdge,
};
constexpr int kOpCount = 13;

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

// Content written through innerHTML: end tags that close nothing in it, some naming the
// element written into or its ancestors.
const char16_t* const kInnerHtml[] = {u"x</B>y",          u"</A>z",         u"<B>b</I>c</B>",
                                      u"one</LI><LI>two", u"</P>p",         u"<A href=u>k</A></A>",
                                      u"a</UL>b",         u"</TD>c",        u"<I>i</FONT>j",
                                      u"d</DIV>",         u"<LI>item</OL>", u"<P>p</P></P>q",
                                      u"s</SPAN>t",       u"</X>x",         u"<U>u</U>v",
                                      u"w</H1>"};

bool IsListItemOrAnchor(const Node& n) {
  const Element* e = n.asElement();
  return e != nullptr && (e->tagId() == TagId::LI || e->tagId() == TagId::A);
}

void Nodes(const NodePtr& n, std::vector<NodePtr>& out) {
  out.push_back(n);
  if (const Element* e = n->asElement()) {
    for (const NodePtr& c : e->childNodes())
      Nodes(c, out);
  }
}

// The list whose item holds b (within its table cell), or null.
const Element* ListOf(const Boundary& b) {
  for (const Node* p = b.node.get(); p != nullptr; p = p->parentRaw()) {
    const Element* e = p->asElement();
    if (e == nullptr) continue;
    if (e->tagId() == TagId::TD || e->tagId() == TagId::TH) return nullptr;
    if (e->tagId() == TagId::LI) return e->parentRaw();
  }
  return nullptr;
}

// The lists holding the selection's start, innermost first.
std::vector<NodePtr> ListsAround(const EditingComponent& editor) {
  std::vector<NodePtr> lists;
  Boundary at = Canonicalize(editor.SelectionRange().start(), *editor.DOM().body());
  while (const Element* list = ListOf(at)) {
    lists.push_back(std::const_pointer_cast<Node>(list->shared_from_this()));
    at = BoundaryBefore(*list);
  }
  return lists;
}

// The buttons after a block command that acted: what it made is what they show.
// `lists` are the lists that held the selection before.
std::string CommandStateBroken(const EditingComponent& editor, int command, int before,
                               const std::vector<NodePtr>& lists) {
  const int after = editor.QueryStatus(command);
  const std::string name = std::to_string(command);
  switch (command) {
    case DECMD_INDENT:
      if (editor.QueryStatus(DECMD_OUTDENT) < kEnabled) return "outdent disabled after indent";
      break;
    case DECMD_ORDERLIST:
    case DECMD_UNORDERLIST: {
      const TagId tag = command == DECMD_ORDERLIST ? TagId::OL : TagId::UL;
      const std::vector<NodePtr> now = ListsAround(editor);
      const bool inList = !now.empty() && now.front()->asElement()->tagId() == tag;
      // A list turned off inside an item of an outer list of the same kind leaves its
      // paragraphs in that item: the button stays pressed for the outer list.
      const bool outerList = inList && before == kLatched && !lists.empty() &&
                             std::find(lists.begin() + 1, lists.end(), now.front()) != lists.end();
      if (after == before && !outerList) return "list " + name + " status unchanged by the command";
      if ((after == kLatched) != inList)
        return "list " + name + " status " + std::to_string(after) + " with the selection " +
               (inList ? "in" : "out of") + " such a list";
      break;
    }
    case DECMD_JUSTIFYLEFT:
    case DECMD_JUSTIFYCENTER:
    case DECMD_JUSTIFYRIGHT:
      if (after != kLatched) return "alignment " + name + " not latched after the command";
      break;
    default:
      break;
  }
  return {};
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
      const std::vector<NodePtr> lists = ListsAround(editor);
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
      if (enabled && !wasControl) {
        if (std::string why = CommandStateBroken(editor, command, status, lists); !why.empty())
          return why;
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
    case Op::WriteInnerHtml:
      if (Element* e = node->asElement()) {
        editor.ChangeAsOneStep([&] { e->setInnerHTML(kInnerHtml[s.b % std::size(kInnerHtml)]); });
      }
      break;
    case Op::BackspaceAtEdge: {
      // The caret at one edge of a list item or a link: before or after it, at the start
      // or the end of its content.
      std::vector<NodePtr> edges;
      std::copy_if(all.begin(), all.end(), std::back_inserter(edges),
                   [](const NodePtr& n) { return IsListItemOrAnchor(*n); });
      if (edges.empty()) break;
      const NodePtr& e = edges[s.a % edges.size()];
      const Boundary at[] = {BoundaryBefore(*e), {e, 0}, {e, NodeLength(*e)}, BoundaryAfter(*e)};
      const Boundary caret = Canonicalize(at[s.b % std::size(at)], *editor.DOM().body());
      editor.SelectRange(caret, caret);
      editor.PressBackspace();
      break;
    }
  }
  return {};
}

std::string Describe(const Step& s) {
  const char* names[] = {"select-range", "select-element", "select-control",   "type", "enter",
                         "backspace",    "delete",         "command",          "copy", "paste",
                         "undo",         "inner-html",     "backspace-at-edge"};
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
    // Lists whose items hold paragraphs and blocks, as office and web pages write them.
    u"<UL><LI><P>one</P></LI><LI><DIV>two</DIV></LI></UL><P>three</P>",
    u"<DIV align=center>a<UL><LI>b</LI></UL>c</DIV><MENU><LI>d</MENU>",
    u"<P>see <A href=\"x.html\">the <B>link</B></A> here</P><UL><LI><A href=\"y\">y</A></LI></UL>",
    u"<BLOCKQUOTE><P>quoted</P></BLOCKQUOTE><TABLE><TR><TD><OL><LI>in a "
    u"cell</OL></TD></TR></TABLE>",
};

std::u16string WholeDocument(std::u16string_view body) {
  return u"<HTML><BODY>" + std::u16string(body) + u"</BODY></HTML>";
}

// What a run found: one failure at most per document, counted by its first line.
struct Findings {
  std::size_t documents = 0;
  std::map<std::string, std::size_t> kinds;

  void Add(const std::string& failure) {
    ++documents;
    const std::size_t line = failure.find('\n');
    std::string kind = line == std::string::npos ? failure : failure.substr(line + 1);
    kind = kind.substr(0, std::min(kind.find('\n'), kind.find(':')));
    ++kinds[kind];
  }
  void Print(const Tally& tally, std::size_t documentsRun) const {
    std::cout << documentsRun << " documents, " << tally.sequences << " sequences, " << tally.steps
              << " steps, " << documents << " failing\n";
    for (const auto& [kind, count] : kinds)
      std::cout << "  " << count << " x " << kind << "\n";
  }
};

TEST(EditingPropertyTest, SyntheticDocumentsKeepTheirProperties) {
  std::uint32_t seed = 1;
  Tally tally;
  Findings findings;
  for (const char16_t* body : kDocuments) {
    const std::string failure = Explore(WholeDocument(body), seed++, StepsPerDocument(), tally);
    EXPECT_EQ(failure, "") << text::ToUtf8(body);
    if (!failure.empty()) findings.Add(failure);
  }
  findings.Print(tally, std::size(kDocuments));
}

std::vector<std::filesystem::path> CorpusFiles(const char* folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".htm" || ext == ".html")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::u16string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  return text::FromUtf8(read.str());
}

TEST(EditingPropertyTest, CorpusDocumentsKeepTheirProperties) {
  const char* folder = std::getenv("QUILLET_EDIT_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "QUILLET_EDIT_CORPUS names no folder";
  struct Document {
    std::string name;
    std::u16string html;
  };
  std::vector<Document> documents;
  for (const char16_t* body : kDocuments)
    documents.push_back({text::ToUtf8(body), WholeDocument(body)});
  for (const auto& path : CorpusFiles(folder))
    documents.push_back({path.string(), ReadFile(path)});
  std::size_t count = documents.size();
  if (const char* v = std::getenv("QUILLET_EDIT_DOCUMENTS")) count = std::strtoul(v, nullptr, 10);
  std::uint32_t seed = 100;
  Tally tally;
  Findings findings;
  for (std::size_t i = 0; i < count; ++i) {
    const Document& document = documents[i % documents.size()];
    const std::string failure = Explore(document.html, seed++, StepsPerDocument(), tally);
    EXPECT_EQ(failure, "") << document.name;
    if (!failure.empty()) findings.Add(failure);
  }
  findings.Print(tally, count);
}

}  // namespace
}  // namespace quillet::editing
