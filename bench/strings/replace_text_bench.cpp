// ReplaceText and RemoveSpans over large texts: the cost must grow linearly with the text.
// The argument is the text length in mebi-characters; there is one occurrence every 100
// characters.
#include <benchmark/benchmark.h>

#include <string>

#include "html/string_functions.h"

namespace {

using quillet::html::Compare;

// Lines of 99 characters followed by one '&'; every other '&' already begins "&amp;".
std::u16string MakeText(std::size_t megaChars) {
  const std::size_t size = megaChars << 20;
  std::u16string text;
  text.reserve(size);
  for (std::size_t line = 0; text.size() < size; ++line) {
    std::u16string piece(99, u'x');
    piece += u'&';
    if (line % 2 == 1) piece.replace(95, 5, u"&amp;");
    text += piece;
  }
  text.resize(size);
  return text;
}

// Baseline: a fresh buffer of the same size filled with the text. It shows what the
// memory system alone costs at each size, against which the routines' growth is judged.
void BM_CopyText(benchmark::State& state) {
  const std::u16string input = MakeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::u16string text;
    text.reserve(input.size() + input.size() / 25);
    text.append(input);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size() * sizeof(char16_t)));
}

void BM_ReplaceText(benchmark::State& state) {
  const std::u16string input = MakeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::u16string text = input;
    state.ResumeTiming();
    benchmark::DoNotOptimize(quillet::html::ReplaceText(text, u"&", u"&amp;"));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size() * sizeof(char16_t)));
}

void BM_ReplaceTextSkipInsideReplacement(benchmark::State& state) {
  const std::u16string input = MakeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::u16string text = input;
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        quillet::html::ReplaceText(text, u"&", u"&amp;", false, Compare::Text, true));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size() * sizeof(char16_t)));
}

void BM_RemoveSpans(benchmark::State& state) {
  const std::u16string input = MakeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::u16string text = input;
    state.ResumeTiming();
    benchmark::DoNotOptimize(quillet::html::RemoveSpans(text, u"&", u"x"));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(input.size() * sizeof(char16_t)));
}

BENCHMARK(BM_CopyText)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceText)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceTextSkipInsideReplacement)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveSpans)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
