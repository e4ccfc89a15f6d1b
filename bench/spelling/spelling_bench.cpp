// The check while the user types over a document of 10,000 words at the quick pace of its
// first pass: the time each timer tick costs (stepping to the word, checking it with the
// real dictionary, marking it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/editing/editing_component.h"
#include "platform/engine/collection.h"
#include "platform/ui/clock.h"
#include "platform/ui/event_loop.h"
#include "spelling/frm_spell_check.h"
#include "spelling/spell_check.h"

namespace {

using quillet::editing::EditingComponent;

constexpr int kWords = 10'000;

// Paragraphs of ten words, one in five misspelled, one link per paragraph.
std::u16string WordDocument() {
  const char16_t* words[] = {u"the",   u"quick", u"teh",  u"brown", u"fox",
                             u"jumps", u"ovr",   u"lazy", u"dogs",  u"wiht"};
  std::u16string body;
  for (int i = 0; i < kWords; ++i) {
    if (i % 10 == 0) body += u"<P>";
    if (i % 10 == 4) {
      body += u"<A href=\"x.htm\">link</A> ";
    } else {
      body += words[i % 10];
      body += u' ';
    }
    if (i % 10 == 9) body += u"</P>";
  }
  return u"<HTML><BODY>" + body + u"</BODY></HTML>";
}

void BM_BackgroundFirstPass(benchmark::State& state) {
  setenv("LANG", "en_US.UTF-8", 1);
  const std::u16string html = WordDocument();
  quillet::ui::VirtualClock clock;
  quillet::ui::ScopedClock scoped(clock);
  double marked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EditingComponent editor([](std::function<void()>) {});
    editor.DocumentHTML(html);
    quillet::spelling::IsSpellCheckAvailable();  // the dictionary opens outside the timing
    state.ResumeTiming();
    quillet::spelling::SpellCheckInBackground(editor, true);
    // The first pass: one word per 10 ms tick, until the pass ends and 5 s are armed.
    while (quillet::spelling::ThreadSpellCheck().BackgroundInterval() !=
           quillet::spelling::kBetweenDocumentsPace)
      quillet::ui::ThreadLoop().AdvanceBy(quillet::spelling::kQuickPace);
    state.PauseTiming();
    marked = static_cast<double>(editor.DOM().all().namedItems(u"ovMisspelled").length());
    quillet::spelling::UnloadSpellCheck();
    state.ResumeTiming();
  }
  state.counters["marked"] = marked;  // 3 words in 10 are misspelled, one is a link
  state.counters["per_word"] =
      benchmark::Counter(kWords * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BackgroundFirstPass)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
