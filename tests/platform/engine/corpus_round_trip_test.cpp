// Every corpus file: parse -> serialize -> parse -> serialize gives the same text the
// second time, for whole documents and for body fragments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/text/text.h"

namespace quillet::engine {
namespace {

namespace fs = std::filesystem;

// $QUILLET_CORPUS, else the team's shared corpus.
fs::path CorpusRoot() {
  const char* env = std::getenv("QUILLET_CORPUS");
  return env != nullptr ? fs::path(env) : fs::path("/work/shared/corpus");
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const char* sub : {"word", "web"}) {
    const fs::path dir = CorpusRoot() / sub;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Which corpus files are not UTF-8, from the manifest's bytes_are column.
std::vector<std::string> LegacyFiles() {
  std::vector<std::string> legacy;
  std::ifstream in(CorpusRoot() / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t'))
      cols.push_back(col);
    if (cols.size() > 8 && cols[8] != "ascii" && cols[8] != "utf-8" && cols[0] != "file") {
      legacy.push_back(cols[0]);
    }
  }
  return legacy;
}

// Empty when equal, else where the texts part and a little of each around it.
std::string FirstDifference(std::u16string_view a, std::u16string_view b) {
  if (a == b) return {};
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  const std::size_t from = i > 60 ? i - 60 : 0;
  return "at " + std::to_string(i) + "\n first:  " + text::ToUtf8(a.substr(from, 140)) +
         "\n second: " + text::ToUtf8(b.substr(from, 140));
}

TEST(CorpusRoundTrip, DecodingFollowsTheManifest) {
  const auto legacy = LegacyFiles();
  for (const auto& name : legacy) {
    const std::string bytes = ReadBytes(CorpusRoot() / name);
    EXPECT_FALSE(IsValidUtf8(bytes)) << name;
  }
}

TEST(CorpusRoundTrip, SecondSerializationEqualsTheFirst) {
  const auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "corpus not present";
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::u16string source = DecodeHtmlBytes(ReadBytes(path));

    Document doc;
    doc.setDocumentHTML(source);
    const std::u16string first = doc.documentHTML();
    Document again;
    again.setDocumentHTML(first);
    const std::u16string second = again.documentHTML();
    EXPECT_EQ(FirstDifference(first, second), "");

    // The body's HTML, as the editor reads and writes it back.
    const std::u16string body = doc.body()->innerHTML();
    auto element = CreateElement(TagId::BODY);
    ASSERT_EQ(element->setInnerHTML(body), EditStatus::Ok);
    EXPECT_EQ(FirstDifference(body, element->innerHTML()), "");
  }
}

}  // namespace
}  // namespace quillet::engine
