// Parse + serialize speed of the engine against libxml2's HTML parser on the same files,
// and how the engine's cost grows with document size and nesting depth.
//
// Corpus: $QUILLET_CORPUS, else /work/shared/corpus (word/ and web/). Each file is read
// as UTF-8, or as Windows-1252 when it is not valid UTF-8; both sides get the same
// decision. Throughput counts the input bytes. After the runs a summary prints both
// totals in MB/s, their ratio, and the 16 MB / 4 MB time ratio.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/text/text.h"

namespace {

namespace engine = quillet::engine;
namespace fs = std::filesystem;

struct CorpusFile {
  std::string bytes;
  bool utf8;
};

const std::vector<CorpusFile>& Corpus() {
  static const std::vector<CorpusFile> files = [] {
    std::vector<CorpusFile> out;
    const char* env = std::getenv("QUILLET_CORPUS");
    const fs::path root = env != nullptr ? fs::path(env) : fs::path("/work/shared/corpus");
    std::vector<fs::path> paths;
    for (const char* sub : {"word", "web"}) {
      if (!fs::exists(root / sub)) continue;
      for (const auto& entry : fs::directory_iterator(root / sub)) {
        if (entry.is_regular_file()) paths.push_back(entry.path());
      }
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      CorpusFile f{s.str(), false};
      f.utf8 = engine::IsValidUtf8(f.bytes);
      out.push_back(std::move(f));
    }
    return out;
  }();
  return files;
}

std::int64_t CorpusBytes() {
  std::int64_t total = 0;
  for (const auto& f : Corpus())
    total += static_cast<std::int64_t>(f.bytes.size());
  return total;
}

std::string EngineRoundTrip(const std::string& bytes) {
  engine::Document doc;
  doc.setDocumentHTML(engine::DecodeHtmlBytes(bytes));
  return quillet::text::ToUtf8(doc.documentHTML());
}

std::size_t Libxml2RoundTrip(const std::string& bytes, bool utf8) {
  htmlDocPtr doc = htmlReadMemory(
      bytes.data(), static_cast<int>(bytes.size()), nullptr, utf8 ? "UTF-8" : "windows-1252",
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (doc == nullptr) return 0;
  xmlChar* out = nullptr;
  int size = 0;
  htmlDocDumpMemory(doc, &out, &size);
  xmlFree(out);
  xmlFreeDoc(doc);
  return static_cast<std::size_t>(size);
}

// Bytes in, bytes out: decode, parse, serialize, encode.
void BM_EngineCorpus(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& f : Corpus())
      benchmark::DoNotOptimize(EngineRoundTrip(f.bytes));
  }
  state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_EngineCorpus)->Unit(benchmark::kMillisecond);

void BM_Libxml2Corpus(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& f : Corpus())
      benchmark::DoNotOptimize(Libxml2RoundTrip(f.bytes, f.utf8));
  }
  state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_Libxml2Corpus)->Unit(benchmark::kMillisecond);

// The engine alone, on text already decoded (what the editor does with its strings).
void BM_EngineCorpusTextOnly(benchmark::State& state) {
  std::vector<std::u16string> texts;
  for (const auto& f : Corpus())
    texts.push_back(engine::DecodeHtmlBytes(f.bytes));
  for (auto _ : state) {
    for (const auto& t : texts) {
      engine::Document doc;
      doc.setDocumentHTML(t);
      benchmark::DoNotOptimize(doc.documentHTML());
    }
  }
  state.SetBytesProcessed(state.iterations() * CorpusBytes());
}
BENCHMARK(BM_EngineCorpusTextOnly)->Unit(benchmark::kMillisecond);

// One body made of the corpus bodies repeated until it holds `megabytes` MB of UTF-8.
const std::string& LargeDocument(std::size_t megabytes) {
  static std::map<std::size_t, std::string> cache;
  auto it = cache.find(megabytes);
  if (it != cache.end()) return it->second;
  std::string bodies;
  for (const auto& f : Corpus()) {
    engine::Document doc;
    doc.setDocumentHTML(engine::DecodeHtmlBytes(f.bytes));
    bodies += quillet::text::ToUtf8(doc.body()->innerHTML());
  }
  const std::size_t target = megabytes << 20;
  std::string html = "<html><head><title>large</title></head><body>";
  while (!bodies.empty() && html.size() < target) {
    html.append(bodies, 0, std::min(bodies.size(), target - html.size()));
  }
  html += "</body></html>";
  return cache.emplace(megabytes, std::move(html)).first->second;
}

void BM_EngineLarge(benchmark::State& state) {
  const std::string& html = LargeDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(EngineRoundTrip(html));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_EngineLarge)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_Libxml2Large(benchmark::State& state) {
  const std::string& html = LargeDocument(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(Libxml2RoundTrip(html, true));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_Libxml2Large)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// N unclosed tags: cost must stay linear in N.
void BM_EngineUnclosed(benchmark::State& state, const char* tag) {
  std::string html = "<html><body>";
  for (std::int64_t i = 0; i < state.range(0); ++i)
    html += tag;
  html += "x</body></html>";
  for (auto _ : state)
    benchmark::DoNotOptimize(EngineRoundTrip(html));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK_CAPTURE(BM_EngineUnclosed, div, "<div>")
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineUnclosed, font, "<font size=2>")
    ->Arg(25000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

// Keeps what the summary needs while printing as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const auto bps = r.counters.find("bytes_per_second");
      Result& res = results_[r.benchmark_name()];
      if (bps != r.counters.end()) res.mbPerSecond = bps->second.value / 1e6;
      // CPU time: the machine is shared, and waiting for a core is not our cost.
      res.seconds = r.GetAdjustedCPUTime();
    }
  }

  void PrintSummary() const {
    std::printf("\nSummary\n");
    const double ours = MbPerSecond("BM_EngineCorpus");
    const double theirs = MbPerSecond("BM_Libxml2Corpus");
    if (ours > 0 && theirs > 0) {
      std::printf("  corpus (%.1f MB): engine %.1f MB/s, libxml2 %.1f MB/s, engine/libxml2 %.2f\n",
                  static_cast<double>(CorpusBytes()) / 1e6, ours, theirs, ours / theirs);
    }
    PrintGrowth("BM_EngineLarge/4", "BM_EngineLarge/16", "engine 16 MB / 4 MB time");
    PrintGrowth("BM_Libxml2Large/4", "BM_Libxml2Large/16", "libxml2 16 MB / 4 MB time");
    PrintGrowth("BM_EngineUnclosed/div/25000", "BM_EngineUnclosed/div/100000",
                "100000 / 25000 unclosed DIV time");
    PrintGrowth("BM_EngineUnclosed/div/100000", "BM_EngineUnclosed/div/400000",
                "400000 / 100000 unclosed DIV time");
    PrintGrowth("BM_EngineUnclosed/font/25000", "BM_EngineUnclosed/font/100000",
                "100000 / 25000 unclosed FONT time");
    PrintGrowth("BM_EngineUnclosed/font/100000", "BM_EngineUnclosed/font/400000",
                "400000 / 100000 unclosed FONT time");
  }

 private:
  struct Result {
    double mbPerSecond = 0;
    double seconds = 0;
  };

  double MbPerSecond(const std::string& name) const {
    auto it = results_.find(name);
    return it == results_.end() ? 0 : it->second.mbPerSecond;
  }

  void PrintGrowth(const std::string& small, const std::string& large, const char* label) const {
    auto a = results_.find(small);
    auto b = results_.find(large);
    if (a == results_.end() || b == results_.end() || a->second.seconds <= 0) return;
    std::printf("  %s, CPU: %.2f (4.00 is linear)\n", label, b->second.seconds / a->second.seconds);
  }

  std::map<std::string, Result> results_;
};

}  // namespace

static void IgnoreLibxml2Message(void* /*context*/, const char* /*format*/, ...) {}

int main(int argc, char** argv) {
  // libxml2 reports encoding trouble on stderr; the runs only need its output.
  xmlSetGenericErrorFunc(nullptr, IgnoreLibxml2Message);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (Corpus().empty()) std::fprintf(stderr, "no corpus found; set QUILLET_CORPUS\n");
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
