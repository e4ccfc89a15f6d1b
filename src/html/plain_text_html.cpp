/*
 * Splits the text into lines and groups the non-blank lines into blocks at blank lines. Each line
 * is written escaped through the engine's serializer. Lines within a block are separated by BR,
 * and each block is wrapped in P only when there are two or more.
 */
#include "html/plain_text_html.h"

#include <vector>

#include "platform/engine/serializer.h"

namespace quillet::html {
namespace {

std::vector<std::u16string_view> Lines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    // A CR LF pair ends a single line, so "a\r\nb" gives two lines, not three.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // The last piece is always added; after a final line break it is empty, and it is dropped as
  // blank.
  lines.push_back(text.substr(start));
  return lines;
}

bool IsBlank(std::u16string_view line) {
  return line.find_first_not_of(u" \t\f\v\u00A0") == std::u16string_view::npos;
}

// One line, escaped, with runs of spaces kept.
void AppendLine(std::u16string_view line, std::u16string& out) {
  std::u16string kept(line);
  for (std::size_t i = 0; i < kept.size(); ++i) {
    // In "a  b", the second space becomes non-breaking, so the run keeps its width.
    if (kept[i] == u' ' && (i == 0 || kept[i - 1] == u' ' || kept[i - 1] == u'\u00A0'))
      kept[i] = u'\u00A0';
  }
  engine::AppendEscapedText(kept, out);
}

}  // namespace

std::u16string PlainTextAsHtml(std::u16string_view text) {
  // Blocks of lines between blank lines.
  std::vector<std::vector<std::u16string_view>> blocks;
  bool open = false;
  for (const std::u16string_view line : Lines(text)) {
    if (IsBlank(line)) {
      open = false;
      continue;
    }
    if (!open) blocks.emplace_back();
    blocks.back().push_back(line);
    open = true;
  }
  std::u16string html;
  // A single block gets no P, so it joins the paragraph it is pasted into.
  const bool paragraphs = blocks.size() > 1;
  for (const auto& block : blocks) {
    if (paragraphs) html += u"<P>";
    for (std::size_t i = 0; i < block.size(); ++i) {
      if (i > 0) html += u"<BR>";
      AppendLine(block[i], html);
    }
    if (paragraphs) html += u"</P>";
  }
  return html;
}

}  // namespace quillet::html
