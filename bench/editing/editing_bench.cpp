// Typing into and formatting a large document through the editing component.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/editing/editing_component.h"

namespace {

using quillet::editing::EditingComponent;

// About 1 MB of HTML in paragraphs of plain and marked-up words.
std::u16string LargeDocument() {
  std::u16string body;
  for (int i = 0; body.size() < 1'000'000; ++i) {
    body += u"<P>Paragraph " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
            u" with <B>some bold</B> words and a <A href=\"x.htm\">link</A> in it, more text "
            u"follows here to make the paragraph a realistic length for editing.</P>";
  }
  return u"<HTML><BODY>" + body + u"</BODY></HTML>";
}

// Loads html into editor (events are not posted anywhere) with the caret in a paragraph.
void LoadWithCaret(EditingComponent& editor, const std::u16string& html) {
  editor.DocumentHTML(html);
  editor.SelectText(u"realistic");
}

// Reports the time of one of count operations per benchmark iteration.
void SetPerOperation(benchmark::State& state, const char* name, double count) {
  state.counters[name] =
      benchmark::Counter(count * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TypeIntoLargeDocument(benchmark::State& state) {
  const std::u16string html = LargeDocument();
  for (auto _ : state) {
    state.PauseTiming();
    EditingComponent editor([](std::function<void()>) {});
    LoadWithCaret(editor, html);
    state.ResumeTiming();
    for (int i = 0; i < 10'000; ++i)
      editor.TypeText(i % 6 == 5 ? u" " : u"x");
  }
  SetPerOperation(state, "per_keystroke", 10'000.0);
}
BENCHMARK(BM_TypeIntoLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with a toolbar that asks for its button states after every change.
void BM_TypeWithToolbarRefresh(benchmark::State& state) {
  const std::u16string html = LargeDocument();
  for (auto _ : state) {
    state.PauseTiming();
    EditingComponent editor([](std::function<void()>) {});
    LoadWithCaret(editor, html);
    int pressed = 0;
    editor.DisplayChanged = [&] {
      for (int command : {quillet::editing::DECMD_BOLD, quillet::editing::DECMD_ITALIC,
                          quillet::editing::DECMD_UNDERLINE, quillet::editing::DECMD_ORDERLIST,
                          quillet::editing::DECMD_JUSTIFYLEFT, quillet::editing::DECMD_UNDO}) {
        pressed += editor.QueryStatus(command) == quillet::editing::kLatched;
      }
    };
    state.ResumeTiming();
    for (int i = 0; i < 10'000; ++i)
      editor.TypeText(i % 6 == 5 ? u" " : u"x");
    benchmark::DoNotOptimize(pressed);
  }
  SetPerOperation(state, "per_keystroke", 10'000.0);
}
BENCHMARK(BM_TypeWithToolbarRefresh)->Unit(benchmark::kMillisecond)->Iterations(1);

// Enter splits a paragraph and Backspace joins it again: keystrokes that change blocks.
void BM_EnterAndJoin(benchmark::State& state) {
  const std::u16string html = LargeDocument();
  for (auto _ : state) {
    state.PauseTiming();
    EditingComponent editor([](std::function<void()>) {});
    LoadWithCaret(editor, html);
    state.ResumeTiming();
    for (int i = 0; i < 200; ++i) {
      editor.PressEnter();
      editor.TypeText(u"x");
      editor.PressBackspace();
      editor.PressBackspace();
    }
  }
  SetPerOperation(state, "per_keystroke", 800.0);
}
BENCHMARK(BM_EnterAndJoin)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ToggleBoldOnWords(benchmark::State& state) {
  const std::u16string html = LargeDocument();
  for (auto _ : state) {
    state.PauseTiming();
    EditingComponent editor([](std::function<void()>) {});
    editor.DocumentHTML(html);
    state.ResumeTiming();
    for (int i = 0; i < 1'000; ++i) {
      editor.FindNext(u"realistic", true);
      editor.ExecCommand(quillet::editing::DECMD_BOLD);
    }
  }
  SetPerOperation(state, "per_command", 1'000.0);
}
BENCHMARK(BM_ToggleBoldOnWords)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
