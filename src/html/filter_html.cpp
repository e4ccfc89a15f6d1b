#include "html/filter_html.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "html/compactor.h"
#include "html/file_functions.h"
#include "html/gap_text.h"
#include "html/markup_walk.h"
#include "html/parse_html.h"
#include "html/protect_content.h"
#include "html/rewriter.h"
#include "html/string_functions.h"
#include "platform/text/code_page.h"
#include "platform/text/number.h"

namespace quillet::html {
namespace {

struct UrlAttribute {
  std::u16string_view tagPrefix;
  std::u16string_view attribute;
};

constexpr std::array<UrlAttribute, 4> kUrlAttributes = {{
    {u"<IMG ", u"src"},
    {u"<TABLE ", u"background"},
    {u"<TH ", u"background"},
    {u"<TD ", u"background"},
}};

constexpr std::u16string_view kEntityTable =
    u"euro #128 sbquo #130 fnof #131 bdquo #132 hellip #133 dagger #134 Dagger #135 circ #136 "
    u"permil #137 Scaron #138 lsaquo #139 OElig #140 lsquo #145 rsquo #146 ldquo #147 rdquo #148 "
    u"bull #149 ndash #150 mdash #151 tilde #152 trade #153 scaron #154 rsaquo #155 oelig #156 "
    u"Yuml #159";

std::u16string Concat(std::initializer_list<std::u16string_view> parts) {
  std::u16string out;
  for (auto part : parts)
    out += part;
  return out;
}

bool StartsWithAt(std::u16string_view s, std::size_t at, std::u16string_view prefix) {
  return at <= s.size() && text::StartsWith(s.substr(at), prefix, Compare::Text);
}

// True for the ANSI codes that outgoing HTML writes as numeric references.
bool IsEncodedCode(unsigned a) {
  return a == 124 || a == 128 || (a >= 130 && a <= 140) || a == 142 || (a >= 145 && a <= 156) ||
         a == 158 || a == 159;
}

bool EndsTagName(char16_t c) {
  return c == u'>' || c == u'/' || IsWhitespace(c);
}

// If html[at] begins a start or end tag of PRE, TEXTAREA or LISTING, returns +1 or -1.
int PreformattedTagAt(std::u16string_view html, std::size_t at) {
  std::size_t i = at + 1;
  int delta = 1;
  if (i < html.size() && html[i] == u'/') {
    ++i;
    delta = -1;
  }
  for (std::u16string_view name : {u"PRE", u"TEXTAREA", u"LISTING"}) {
    if (StartsWithAt(html, i, name) &&
        (i + name.size() == html.size() || EndsTagName(html[i + name.size()]))) {
      return delta;
    }
  }
  return 0;
}

// True when the text after a matched attribute name ends the name: the name is followed by
// "=" (after optional blanks), by white space, by ">" or "/", or by the end of the text.
bool EndsAttributeName(std::u16string_view html, std::size_t e) {
  return e >= html.size() || html[e] == u'=' || html[e] == u'>' || html[e] == u'/' ||
         IsWhitespace(html[e]);
}

// The end of the markup that starts at html[at] ("<"): a comment, a raw-text element with
// its content and end tag, or a tag, whose quoted values may hold ">". Returns the position
// of its last character.
std::size_t EndOfMarkup(std::u16string_view html, std::size_t at, StartTagReader& tags) {
  if (html.substr(at).starts_with(u"<!--")) {
    const std::size_t end = html.find(u"-->", at + 4);
    return end == kNotFound ? html.size() - 1 : end + 2;
  }
  if (const auto name = RawTextTagAt(html, at)) {
    const std::size_t close = RawTextClose(html, *name, at + 1 + name->size());
    if (close == kNotFound) return html.size() - 1;
    const std::size_t end = html.find(u'>', close);
    return end == kNotFound ? html.size() - 1 : end;
  }
  const bool startTag = at + 1 < html.size() && IsAsciiLetter(html[at + 1]);
  const std::size_t end = startTag ? tags.End(at) : FindMarkupEnd(at, html);
  return end == kNotFound ? html.size() - 1 : end;
}

// Turns the spaces of text that the editing surface would drop into non-breaking ones: a
// space at either end, after a tag and before a tag. Tags, comments and raw-text content
// stay as they stand. The spaces are found in a forward walk (markup must be skipped),
// then the text grows where it stands, filled from its end: a long body is not held twice.
void KeepEdgeSpaces(std::u16string& html) {
  const std::size_t n = html.size();
  std::vector<bool> edge(n, false);
  std::size_t count = 0;
  StartTagReader tags(html);
  char16_t previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = html[i];
    if (c == u'<') {
      const std::size_t end = EndOfMarkup(html, i, tags);
      previous = html[end];
      i = end;
      continue;
    }
    const bool atEdge = i == 0 || i + 1 == n;
    const bool nextToTag = previous == u'>' || (i + 1 < n && html[i + 1] == u'<');
    if (c == u' ' && (atEdge || nextToTag)) {
      edge[i] = true;
      ++count;
    }
    previous = c;
  }
  if (count == 0) return;
  constexpr std::u16string_view kNbsp = u"&nbsp;";
  html.resize(n + count * (kNbsp.size() - 1));
  std::size_t write = html.size();
  for (std::size_t i = n; count > 0; --i) {
    if (edge[i - 1]) {
      write -= kNbsp.size();
      std::char_traits<char16_t>::copy(html.data() + write, kNbsp.data(), kNbsp.size());
      --count;
    } else {
      html[--write] = html[i - 1];
    }
  }
}
// For each pattern from index first on (each begins with "<"), whether it occurs in html,
// ignoring case; the patterns before first count as absent. Each "<" is compared only
// with the patterns whose next character matches its own.
std::vector<bool> PresentAtTags(std::u16string_view html,
                                const std::vector<std::u16string>& patterns,
                                std::size_t first = 0) {
  std::vector<bool> present(patterns.size(), false);
  // The patterns by their character after "<", folded: ASCII ones in a table of bit sets.
  std::array<std::uint32_t, 128> bySecond{};
  std::vector<std::size_t> others;  // the rest (not ASCII, or beyond the bit set)
  for (std::size_t i = first; i < patterns.size(); ++i) {
    const char16_t second = text::FoldChar(patterns[i][1]);
    if (second < bySecond.size() && i < 32) {
      bySecond[second] |= std::uint32_t{1} << i;
    } else {
      others.push_back(i);
    }
  }
  std::size_t missing = patterns.size() - first;
  std::uint32_t found = 0;
  const auto check = [&](std::u16string_view at, std::size_t i) {
    if (present[i] || !text::StartsWith(at, patterns[i], Compare::Text)) return;
    present[i] = true;
    --missing;
  };
  for (std::size_t p = text::FindChar(html, u'<'); p != kNotFound && missing > 0;
       p = text::FindChar(html, u'<', p + 1)) {
    const std::u16string_view at = html.substr(p);
    if (at.size() < 2) break;
    const char16_t second = text::FoldChar(at[1]);
    if (second < bySecond.size()) {
      for (std::uint32_t set = bySecond[second] & ~found; set != 0; set &= set - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(set));
        check(at, i);
        if (present[i]) found |= std::uint32_t{1} << i;
      }
    }
    for (const std::size_t i : others) {
      if (text::FoldChar(patterns[i][1]) == second) check(at, i);
    }
  }
  return present;
}

// The end tag that FindMatchingEndTag gives each opening tag called tag, for all of them in
// one walk over the text, the opening and end tags matched on a stack: asked element by
// element, the search runs through every nested element again. Positions are kept counted
// from the text's end, which a deletion before them leaves as it is.
class MatchingEndTags {
 public:
  MatchingEndTags(std::u16string_view html, std::u16string_view tag) {
    const std::size_t n = html.size();
    std::u16string close = u"</";
    close += tag;
    close += u'>';
    std::vector<std::size_t> open;  // the unmatched entries
    std::size_t o = FindTag(0, html, tag);
    std::size_t c = text::FindIgnoreCase(html, close);
    while (o != kNotFound || c != kNotFound) {
      if (o != kNotFound && (c == kNotFound || o < c)) {
        const std::size_t oe = FindMarkupEnd(o, html);
        entries_.push_back({n - o, kNotFound, oe != kNotFound});
        open.push_back(entries_.size() - 1);
        o = FindTag(o + 1, html, tag);
        // A tag that holds another one's "<" is matched from its own ">" when asked.
        if (oe != kNotFound && ((o != kNotFound && o <= oe) || (c != kNotFound && c <= oe))) {
          entries_.back().known = false;
        }
      } else {
        if (!open.empty()) {
          entries_[open.back()].close = n - c;
          open.pop_back();
        }
        c = text::FindIgnoreCase(html, close, c + 1);
      }
    }
  }

  // The "<" of the end tag for the opening tag at s in the text as it now stands (size
  // characters), or kNotFound; nothing when the walk did not match that tag. The tags are
  // asked for in their order.
  std::optional<std::size_t> For(std::size_t s, std::size_t size) {
    const std::size_t key = size - s;
    while (next_ < entries_.size() && entries_[next_].open > key)
      ++next_;
    if (next_ == entries_.size() || entries_[next_].open != key || !entries_[next_].known) {
      return std::nullopt;
    }
    const std::size_t close = entries_[next_].close;
    return close == kNotFound ? kNotFound : size - close;
  }

 private:
  struct Entry {
    std::size_t open;   // the opening tag's "<", from the end
    std::size_t close;  // its end tag's "<", from the end, or kNotFound
    bool known;
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

// Deletes empty elements called tag and joins an element with the one that follows it
// directly when both have the same opening tag. Elements are visited in the order of their
// opening tags; the first one without an end tag ends the pass. An element left empty by
// the deletion of its only content goes in the same walk, and so does its parent in turn
// when that element was the parent's first content. Returns the changes made.
std::size_t JoinAdjacentElements(std::u16string& html, std::u16string_view tag) {
  std::size_t size = html.size();
  MatchingEndTags ends(html, tag);
  GapText text(std::move(html));
  std::size_t changes = 0;
  // The element visited last that was not deleted: its opening tag and where it stands.
  struct Visited {
    std::u16string open;
    std::size_t openEnd = kNotFound;   // the ">" of its opening tag
    std::size_t close = kNotFound;     // the "<" of its end tag
    std::size_t closeEnd = kNotFound;  // that tag's ">"
  };
  Visited previous;
  // The elements that previous is the first content of, innermost last, with their end tags
  // counted from the text's end: a deletion inside them leaves those counts as they are.
  std::vector<Visited> parents;
  const auto forget = [&] {
    previous = Visited{};
    parents.clear();
  };
  for (std::size_t start = 0;;) {
    // Every search looks forward from start, and every deletion lies at or after start or
    // the previous element's end tag, so the gap only ever moves a short way.
    const std::u16string_view rest = text.From(start);
    std::size_t s = FindTag(0, rest, tag);
    if (s == kNotFound) break;
    std::size_t oe = FindMarkupEnd(s, rest);
    if (oe == kNotFound) break;
    std::size_t c = kNotFound;  // like the other positions here, from start
    if (const std::optional<std::size_t> matched = ends.For(start + s, size)) {
      if (*matched != kNotFound) c = *matched - start;
    } else {
      c = FindMatchingEndTag(oe, rest, tag);
    }
    if (c == kNotFound) break;
    std::size_t ce = FindMarkupEnd(c, rest);
    if (ce == kNotFound) break;
    std::u16string open(rest.substr(s, oe - s + 1));
    const bool empty = oe + 1 == c;
    s += start;
    oe += start;
    c += start;
    ce += start;
    if (empty) {
      std::size_t removed = ce - s + 1;
      text.Erase(s, removed);
      size -= removed;
      ++changes;
      // An empty element inside the previous one moves that one's end tag back; one after
      // it shows the walk has left the previous element and its parents.
      if (previous.close != kNotFound && previous.close > s) {
        previous.close -= removed;
        previous.closeEnd -= removed;
      } else {
        parents.clear();
      }
      // The previous element, now empty itself, goes too, and then each parent that it
      // leaves empty; the walk goes on after the parent that stays.
      while (previous.close == s && previous.openEnd + 1 == s) {
        const std::size_t from = s - previous.open.size();
        removed = previous.closeEnd - from + 1;
        text.Erase(from, removed);
        size -= removed;
        ++changes;
        s = from;
        if (parents.empty()) {
          forget();
          break;
        }
        previous = std::move(parents.back());
        parents.pop_back();
        previous.close = size - previous.close;
        previous.closeEnd = size - previous.closeEnd;
      }
      start = s;
      continue;
    }
    if (previous.closeEnd != kNotFound && previous.closeEnd + 1 == s && open == previous.open) {
      const std::size_t removed = oe - previous.close + 1;
      text.Erase(previous.close, removed);
      size -= removed;
      ++changes;
      oe = previous.close - 1;
      c -= removed;
      ce -= removed;
      previous.close = c;
      previous.closeEnd = ce;
      start = oe + 1;
      continue;
    }
    if (previous.openEnd != kNotFound && previous.openEnd + 1 == s && previous.close > s) {
      // The first content of the previous element.
      parents.push_back({std::move(previous.open), previous.openEnd, size - previous.close,
                         size - previous.closeEnd});
    } else {
      parents.clear();
    }
    previous = {std::move(open), oe, c, ce};
    start = oe + 1;
  }
  html = text.Take();
  return changes;
}
}  // namespace

void FilterIncomingHtml(std::u16string& html, std::u16string_view base) {
  if (!base.empty()) RebaseUrls(UrlMode::Absolute, html, base);
  ProtectSpecialContent(html);
}

void FilterOutgoingHtml(std::u16string& html, std::u16string& face, std::u16string_view base,
                        std::span<const std::u16string> fonts, CharacterReferences references) {
  if (!fonts.empty()) ApplyDefaultFontFace(html, face, fonts);
  if (!base.empty()) RebaseUrls(UrlMode::Relative, html, base);
  EncodeSpecialCharacters(html, references);
  UnprotectSpecialContent(html);
}

void RebaseUrls(UrlMode mode, std::u16string& html, std::u16string_view base) {
  // Only real start tags are read, so an address written inside a value, a comment or a
  // script is never taken for one. Every edit lies inside its tag: the text is edited
  // through a gap that follows the walk, and later tags move by the growth so far.
  const std::vector<StartTagSpan> tags = StartTags(html);
  GapText text(std::move(html));
  std::size_t grown = 0;  // may wrap round: only ever added to a position
  for (const StartTagSpan& tag : tags) {
    const std::size_t p = tag.begin + grown;
    const std::u16string_view rest = text.From(p);
    const auto row = std::ranges::find_if(kUrlAttributes, [&](const UrlAttribute& r) {
      return text::StartsWith(rest, r.tagPrefix, Compare::Text);
    });
    if (row == kUrlAttributes.end()) continue;
    const std::u16string_view written = rest.substr(0, tag.end - tag.begin + 1);
    const StartTagSpan local{0, tag.end - tag.begin, tag.nameLength};
    const auto span = FindTagAttribute(written, local, row->attribute);
    if (!span) continue;
    std::u16string value(UnquotedValue(written.substr(span->begin, span->end - span->begin)));
    if (value.empty()) continue;
    std::optional<std::u16string> rebased;
    if (mode == UrlMode::Absolute) {
      if (IsQuote(value.front())) value.erase(0, 1);
      if (!value.empty() && IsQuote(value.back())) value.pop_back();
      SlashesForBackslashes(value);
      if (IsRelativeUrl(value)) rebased = JoinUrl(base, value);
    } else {
      SlashesForBackslashes(value);
      if (ReplaceText(value, base, u"", false, Compare::Text) > 0) rebased = std::move(value);
    }
    if (!rebased) continue;
    const std::u16string quoted = QuoteValue(*rebased);
    const std::size_t count = span->end - span->begin;
    text.Replace(p + span->begin, count, quoted);
    grown += quoted.size() - count;
  }
  html = text.Take();
}

void ApplyDefaultFontFace(std::u16string& html, std::u16string& face,
                          std::span<const std::u16string> fonts) {
  if (fonts.empty()) return;
  if (face.empty()) face = fonts.front();
  // Every edit lies inside its tag; later tags move by the growth so far.
  std::size_t grown = 0;  // may wrap round: only ever added to a position
  for (const StartTagSpan& tag : StartTags(html, u"FONT")) {
    const std::size_t p = tag.begin + grown;
    const std::u16string f = GetAttribute(html, u"face", p);
    if (f.empty() || text::FindIgnoreCase(face, f) != kNotFound) continue;
    const bool offered = std::ranges::any_of(fonts, [&](const std::u16string& entry) {
      return text::FindIgnoreCase(entry, f) != kNotFound;
    });
    if (!offered) {
      const std::size_t size = html.size();
      SetAttribute(html, u"face", face, p);
      grown += html.size() - size;
    }
  }
}

namespace {

// Whether EncodeSpecialCharacters passes c over without a look at the code page.
bool PlainAscii(char16_t c) {
  return c < 0x80 && c != u'<' && c != u'\r' && c != u'\n' && c != u'|';
}

template <class Sink>
void EncodeSpecialCharactersInto(std::u16string_view html, CharacterReferences references,
                                 Sink& sink) {
  int preformatted = 0;
  const auto ansi = text::CurrentAnsiTable();
  std::u16string reference;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char16_t c = html[i];
    if (PlainAscii(c)) continue;
    if (c == u'<') preformatted = std::max(0, preformatted + PreformattedTagAt(html, i));
    if (c == u'\r' || c == u'\n') {
      // Inside preformatted text a line break is content: keep it as a reference, one per
      // CR LF pair, lone CR or lone LF.
      const bool pairedCr = c == u'\r' && i + 1 < html.size() && html[i + 1] == u'\n';
      sink.Replace(i, i + 1, preformatted > 0 && !pairedCr ? u"&#10;" : u"");
      continue;
    }
    const unsigned a = ansi->Code(c).value_or(0);
    if (IsEncodedCode(a)) {
      reference.assign(u"&#");
      reference += text::FormatGeneralNumber(references == CharacterReferences::Unicode ? c : a);
      reference += u';';
      sink.Replace(i, i + 1, reference);
    }
  }
}

}  // namespace

void EncodeSpecialCharacters(std::u16string& html, CharacterReferences references) {
  // Measured first, then written over the text where its string has the room.
  RewriteMeasure measure;
  EncodeSpecialCharactersInto(html, references, measure);
  if (!measure.Changed()) return;
  Rewriter rewriter(html, measure);
  EncodeSpecialCharactersInto(rewriter.Input(), references, rewriter);
  rewriter.Finish();
}

void NamedEntitiesToNumeric(std::u16string& html) {
  static const auto table = [] {
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    const std::vector<std::u16string> words = SplitText(kEntityTable, u" ");
    for (std::size_t i = 0; i + 1 < words.size(); i += 2)
      entries.emplace_back(Concat({u"&", words[i], u";"}), Concat({u"&", words[i + 1], u";"}));
    return entries;
  }();
  // One pass: every entity is "&" letters ";", so no two occurrences overlap and no
  // replacement forms a new one; the result is that of replacing each name in turn. Every
  // number is no longer than its name, so the text is rewritten where it stands.
  Compactor compactor(html);
  bool changed = false;
  for (std::size_t p = html.find(u'&'); p != kNotFound;) {
    const std::u16string_view at = std::u16string_view(html).substr(p);
    const auto match =
        std::ranges::find_if(table, [&](const auto& entry) { return at.starts_with(entry.first); });
    if (match == table.end()) {
      p = html.find(u'&', p + 1);
      continue;
    }
    const std::size_t after = p + match->first.size();
    compactor.Replace(p, after, match->second);
    changed = true;
    p = html.find(u'&', after);
  }
  if (changed) compactor.Finish();
}

void RemoveAttribute(std::u16string& html, std::u16string_view name) {
  // A name that occurs nowhere in the text names no attribute: no tag need be read.
  if (name.empty() || text::FindIgnoreCase(html, name) == kNotFound) return;
  StartTagReader tags(html);
  std::u16string out;
  std::size_t copied = 0;
  std::vector<TagAttribute> matches;  // of the tag being read
  const std::size_t lastCommentEnd = html.rfind(u"-->");
  for (std::size_t p = text::FindChar(html, u'<'); p != kNotFound;) {
    std::size_t next = p + 1;
    if (html.compare(p, 4, u"<!--") == 0) {
      next = AfterComment(html, p, lastCommentEnd);
    } else if (p + 1 < html.size() && IsAsciiLetter(html[p + 1])) {
      matches.clear();
      const std::size_t end = tags.Read(p, [&](const TagAttribute& a) {
        if (text::EqualsIgnoreCase(std::u16string_view(html).substr(a.name, a.nameLength), name)) {
          matches.push_back(a);
        }
      });
      if (end == kNotFound) break;  // a tag without its end is left as it stands
      for (const TagAttribute& a : matches) {
        out.append(html, copied, a.name - copied);
        copied = a.end;
      }
      next = end + 1;
      // The content of a raw-text element is text, not tags.
      if (const auto raw = RawTextTagAt(html, p)) {
        next = RawTextClose(html, *raw, next);
        if (next == kNotFound) break;
      }
    }
    p = text::FindChar(html, u'<', next);
  }
  if (copied == 0) return;
  out.append(html, copied);
  html = std::move(out);
}

void RemoveRedundantTags(std::u16string& html) {
  static constexpr std::array<std::u16string_view, 5> kPairTags = {u"B", u"EM", u"I", u"STRONG",
                                                                   u"U"};
  static constexpr std::array<std::u16string_view, 10> kEmptyTags = {
      u"B", u"BLOCKQUOTE", u"DIR", u"EM", u"I", u"LI", u"OL", u"STRONG", u"U", u"UL"};
  static constexpr std::array<std::u16string_view, 2> kJoinTags = {u"FONT", u"SPAN"};

  // The pairs, then the empty elements, in the order they are removed.
  std::vector<std::u16string> removals;
  for (auto t : kPairTags)
    removals.push_back(Concat({u"</", t, u"><", t, u">"}));
  for (auto t : kEmptyTags)
    removals.push_back(Concat({u"<", t, u"></", t, u">"}));

  // Each step acts on the text alone, so a step that changed nothing need not run again
  // until another step has changed the text: the last pass then skips the joins that the
  // pass before found nothing to do for. `version` counts the changes so far; `idleAt`
  // keeps, per join, the version at which it last changed nothing.
  std::size_t version = 0;
  std::array<std::size_t, kJoinTags.size()> idleAt;
  idleAt.fill(kNotFound);
  // Every change deletes text, so the passes end after at most one per character.
  for (std::size_t changes = 1; changes > 0;) {
    changes = 0;
    // One scan tells which removals can act; the text is scanned again only after one did.
    std::vector<bool> present = PresentAtTags(html, removals);
    for (std::size_t i = 0; i < removals.size(); ++i) {
      if (!present[i]) continue;
      const std::size_t removed = RemoveSpans(html, removals[i], u"", false, Compare::Text);
      if (removed == 0) continue;
      changes += removed;
      version += removed;
      // Only the removals still to come in this pass are looked for again.
      present = PresentAtTags(html, removals, i + 1);
    }
    for (std::size_t j = 0; j < kJoinTags.size(); ++j) {
      if (idleAt[j] == version) continue;
      const std::size_t joined = JoinAdjacentElements(html, kJoinTags[j]);
      changes += joined;
      version += joined;
      if (joined == 0) idleAt[j] = version;
    }
  }
}

void MoveStyleToAttributes(std::u16string& html) {
  struct Entry {
    std::u16string_view styleName;
    std::u16string_view attribute;
    bool numeric;
  };
  static constexpr Entry kImageEntries[] = {{u"WIDTH", u"width", true},
                                            {u"HEIGHT", u"height", true}};
  static constexpr Entry kCellEntries[] = {{u"BACKGROUND", u"bgcolor", false},
                                           {u"BACKGROUND-COLOR", u"bgcolor", false}};
  for (std::u16string_view tag : {u"IMG", u"TABLE", u"TR", u"TD", u"TH"}) {
    const auto& entries = tag == u"IMG" ? kImageEntries : kCellEntries;
    // Every read and write for a tag lies inside it, so the text is edited through a gap
    // that follows the walk, and later tags move by the growth so far.
    const std::vector<StartTagSpan> tags = StartTags(html, tag);
    GapText text(std::move(html));
    std::size_t grown = 0;  // may wrap round: only ever added to a position
    for (const StartTagSpan& span : tags) {
      const std::size_t p = span.begin + grown;
      std::u16string_view rest = text.From(p);
      const std::u16string style = GetAttribute(rest, u"style");
      for (const Entry& entry : entries) {
        if (style.empty()) break;
        if (!GetAttribute(rest, entry.attribute).empty()) continue;
        std::u16string value = GetStyleProperty(style, entry.styleName);
        if (value.empty()) continue;
        if (entry.numeric) {
          // A size that is not a number ("auto") is left in the style alone.
          const auto number = text::LeadingNumber(value);
          if (!number) continue;
          value = text::FormatGeneralNumber(*number);
        }
        const TextEdit edit = SetAttributeEdit(rest, entry.attribute, value);
        text.Replace(p + edit.position, edit.count, edit.text);
        grown += edit.text.size() - edit.count;
        rest = text.From(p);
      }
    }
    html = text.Take();
  }
}

void RemoveOfficeMarkup(std::u16string& html) {
  RemoveSpans(html, u"<o:p></o:p>", u"", false, Compare::Text);

  // " class=MsoNormal" goes only where the value ends there (a longer class name such as
  // MsoNormalTable stays whole) and not inside another attribute's value. Word's
  // conditional comments hold tags too: the text there is cleaned as well.
  constexpr std::u16string_view kMsoNormal = u" class=MsoNormal";
  if (text::FindIgnoreCase(html, kMsoNormal) != kNotFound) {
    const std::vector<ValueSpan> values = AttributeValues(html);
    auto value = values.begin();
    // Removed where it stands: every search and test reads at or after the read position.
    Compactor compactor(html);
    bool removed = false;
    for (std::size_t p = text::FindIgnoreCase(html, kMsoNormal); p != kNotFound;
         p = text::FindIgnoreCase(html, kMsoNormal, p + 1)) {
      const std::size_t e = p + kMsoNormal.size();
      if (e < html.size() && !EndsAttributeName(html, e)) continue;
      while (value != values.end() && value->end <= p)
        ++value;
      if (value != values.end() && value->begin <= p) continue;  // inside a value
      compactor.Replace(p, e, u"");
      removed = true;
      p = e - 1;
    }
    if (removed) compactor.Finish();
  }

  if (ReplaceText(html, u"v:imagedata", u"IMG", false, Compare::Text) > 0) {
    ReplaceText(html, u"o:title", u"alt", false, Compare::Text);
  }
  for (std::u16string_view prefix : {u"?", u"v:", u"/v:", u"o:", u"/o:"}) {
    RemoveSpans(html, Concat({u"<", prefix}), u">", false, Compare::Text);
  }
  if (html.find(u"supportEmptyParas") != kNotFound) {
    ReplaceText(html, u"<![if\r\r!supportEmptyParas]>", u"<![if !supportEmptyParas]>", false,
                Compare::Text);
    for (std::u16string_view empty :
         {u"<![if !supportEmptyParas]>&nbsp;<![endif]>", u"<![if !supportEmptyParas]> <![endif]>",
          u"<![if !supportEmptyParas]><![endif]>"}) {
      ReplaceText(html, empty, u"&nbsp;", false, Compare::Text);
    }
  }
}

void PrepareHtmlForElement(std::u16string& html) {
  if (!html.empty()) KeepEdgeSpaces(html);
  ProtectSpecialContent(html);
}

}  // namespace quillet::html
