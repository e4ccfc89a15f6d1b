// Real office and web documents: the word walk ends and moves forward, formatting the
// whole document and undoing it gives the document back, typing and undo likewise.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/editing/editing_component.h"
#include "platform/engine/html_bytes.h"
#include "platform/text/text.h"

namespace quillet::editing {
namespace {

namespace fs = std::filesystem;

// Collects the regular files of the word and web subfolders of the shared corpus, skipping a
// subfolder that does not exist, and sorts the paths so the documents always run in the same
// order.
std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const char* sub : {"word", "web"}) {
    const fs::path dir = fs::path("/work/shared/corpus") / sub;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Binary mode keeps the bytes as they are, and DecodeHtmlBytes turns them into UTF-16 text.
std::u16string ReadHtml(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return engine::DecodeHtmlBytes(s.str());
}

TEST(CorpusEditing, WalkFormatTypeAndUndo) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // Each file gets its own component whose poster discards deferred work.
    EditingComponent editor([](std::function<void()>) {});
    editor.DocumentHTML(ReadHtml(path));
    const std::u16string original = editor.DOM().body()->innerHTML();

    // The first words of the document, each one further on than the last.
    TextRange range = editor.DOM().createTextRange();
    // Collapsing to the start puts the walk before the first word. Each Move by one word must
    // return 1 and put the start strictly after the previous one, so the walk cannot stall; it
    // ends after 2000 words or once Move returns anything other than 1.
    range.Collapse(true);
    TextRange previous = range.duplicate();
    for (int i = 0; i < 2000 && range.Move(u"word", 1) == 1; ++i) {
      ASSERT_EQ(range.CompareEndPoints(u"StartToStart", previous), 1);
      previous = range.duplicate();
      // A copy is stretched over the current word and serialized only to exercise HtmlText on it;
      // the result is discarded.
      TextRange word = range.duplicate();
      word.moveEnd(u"word", 1);
      static_cast<void>(word.HtmlText());
    }

    // Bolding the whole document and undoing once must give back the body exactly.
    editor.ExecCommand(DECMD_SELECTALL);
    editor.ExecCommand(DECMD_BOLD);
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DOM().body()->innerHTML(), original);

    // Copy everything and paste it into an empty document: the same text arrives.
    editor.ExecCommand(DECMD_SELECTALL);
    const std::u16string text = editor.SelectionRange().text();
    editor.ExecCommand(DECMD_COPY);
    // other never loads a document; select-all and paste run on whatever it starts with.
    EditingComponent other([](std::function<void()>) {});
    other.ExecCommand(DECMD_SELECTALL);
    other.ExecCommand(DECMD_PASTE);
    other.ExecCommand(DECMD_SELECTALL);
    EXPECT_EQ(other.SelectionRange().text(), text);

    // With the selection emptied, the typing, Enter and Backspace go in; three undos must be
    // enough to take all of it back.
    editor.DOM().selection().empty();
    editor.TypeText(u"x y");
    editor.PressEnter();
    editor.PressBackspace();
    editor.ExecCommand(DECMD_UNDO);
    editor.ExecCommand(DECMD_UNDO);
    editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DOM().body()->innerHTML(), original);
  }
}

// A fixed script of edits over each document; undoing every step gives the document
// back exactly.
TEST(CorpusEditing, EditScriptUndoesToTheOriginal) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    EditingComponent editor([](std::function<void()>) {});
    editor.DocumentHTML(ReadHtml(path));
    const std::u16string original = editor.DOM().body()->innerHTML();
    // Selects count words starting skip words after the start of the document; count 0 leaves a
    // caret.
    auto selectWords = [&](long skip, long count) {
      TextRange r = editor.DOM().createTextRange();
      r.Collapse(true);
      r.Move(u"word", skip);
      r.moveEnd(u"word", count);
      r.select();
    };
    selectWords(15, 3);
    editor.ExecCommand(DECMD_BOLD);
    selectWords(12, 6);
    editor.ExecCommand(DECMD_ITALIC);
    editor.ExecCommand(DECMD_BOLD);
    editor.ExecCommand(DECMD_SETFORECOLOR, kExecDontPrompt, com::Variant(u"#FF0000"));
    editor.ExecCommand(DECMD_SETFONTSIZE, kExecDontPrompt, com::Variant(std::int16_t{5}));
    selectWords(30, 40);
    editor.ExecCommand(DECMD_UNORDERLIST);
    editor.ExecCommand(DECMD_JUSTIFYCENTER);
    editor.ExecCommand(DECMD_INDENT);
    editor.ExecCommand(DECMD_OUTDENT);
    editor.ExecCommand(DECMD_ORDERLIST);
    selectWords(50, 0);
    editor.TypeText(u"abc ");
    editor.PressEnter();
    editor.TypeText(u"d");
    editor.PressBackspace();
    editor.PressBackspace();
    editor.PressDelete();
    selectWords(60, 25);
    editor.ExecCommand(DECMD_CUT);
    selectWords(5, 1);
    editor.ExecCommand(DECMD_PASTE);
    // Only the first TD in document order gets the table commands, since the loop breaks after it;
    // documents without tables skip this step.
    for (const auto& e : editor.DOM().all()) {
      if (e->tagId() != engine::TagId::TD) continue;
      editor.SelectElementText(*e);
      for (int command : {DECMD_INSERTROW, DECMD_INSERTCOL, DECMD_INSERTCELL, DECMD_SPLITCELL,
                          DECMD_DELETECELLS, DECMD_DELETECOLS, DECMD_DELETEROWS}) {
        editor.ExecCommand(command);
      }
      break;
    }
    // Undoes while undo stays enabled, at most 100 times, so the loop ends even if the status
    // never changes.
    for (int i = 0; i < 100 && editor.QueryStatus(DECMD_UNDO) == kEnabled; ++i)
      editor.ExecCommand(DECMD_UNDO);
    EXPECT_EQ(editor.DOM().body()->innerHTML(), original);
  }
}

}  // namespace
}  // namespace quillet::editing
