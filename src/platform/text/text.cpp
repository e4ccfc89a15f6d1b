#include "platform/text/text.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/text/unit_scan.h"

namespace quillet::text {
namespace {

constexpr bool IsAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Simple case folding of every BMP code unit, built once. Only the code points that have
// a case mapping (a few thousand) are asked of ICU; every other unit maps to itself.
// Surrogates map to themselves.
const std::array<char16_t, 0x10000>& FoldTable() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (std::size_t c = 0; c < t->size(); ++c)
      (*t)[c] = static_cast<char16_t>(c);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USet, decltype(&uset_close)> changing(uset_openEmpty(), uset_close);
    // The folding property looks at canonical decompositions, which leaves out a few
    // characters (U+1FBE) that simple folding maps; any case mapping brings them in.
    for (UProperty property : {UCHAR_CHANGES_WHEN_CASEFOLDED, UCHAR_CHANGES_WHEN_LOWERCASED,
                               UCHAR_CHANGES_WHEN_UPPERCASED}) {
      std::unique_ptr<USet, decltype(&uset_close)> part(uset_openEmpty(), uset_close);
      uset_applyIntPropertyValue(part.get(), property, 1, &status);
      uset_addAll(changing.get(), part.get());
    }
    const int32_t ranges = U_SUCCESS(status) ? uset_getRangeCount(changing.get()) : 0;
    for (int32_t r = 0; r < ranges; ++r) {
      UChar32 first = 0;
      UChar32 last = 0;
      uset_getItem(changing.get(), r, &first, &last, nullptr, 0, &status);
      for (UChar32 c = first; c <= last && c < 0x10000; ++c) {
        if (U_IS_SURROGATE(c)) continue;
        const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (f <= 0xFFFF) (*t)[static_cast<std::size_t>(c)] = static_cast<char16_t>(f);
      }
    }
    return t;
  }();
  return *table;
}

// The units other than an ASCII character and its other case that fold to it (U+212A
// KELVIN SIGN to "k", U+017F LONG S to "s"), by folded character, found once.
const std::array<std::u16string, 0x80>& ForeignFolds() {
  static const auto foreign = [] {
    std::array<std::u16string, 0x80> t;
    const auto& fold = FoldTable();
    for (std::size_t c = 0x80; c < fold.size(); ++c) {
      if (fold[c] < 0x80) t[fold[c]] += static_cast<char16_t>(c);
    }
    return t;
  }();
  return foreign;
}

// The units equal to u under mode, as one UnitSet; none when they do not fit in one.
std::optional<UnitSet> UnitsMatching(char16_t u, Compare mode) {
  if (mode == Compare::Binary) return UnitSet{0, u, u};
  const char16_t f = FoldTable()[u];
  if (f >= 0x80 || ForeignFolds()[f].size() > 1) return std::nullopt;
  const char16_t other = ForeignFolds()[f].empty() ? f : ForeignFolds()[f][0];
  if (IsAsciiLetter(f)) return UnitSet{0x20, static_cast<char16_t>(f | 0x20), other};
  return UnitSet{0, f, other};
}

// Applies a simple per-code-point mapping that stays in the code point's plane, so that the
// length in code units never changes.
template <typename Map>
std::u16string MapCodePoints(std::u16string_view s, Map map) {
  std::u16string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    char16_t c = out[i];
    if (U16_IS_LEAD(c) && i + 1 < out.size() && U16_IS_TRAIL(out[i + 1])) {
      UChar32 cp = U16_GET_SUPPLEMENTARY(c, out[i + 1]);
      UChar32 m = map(cp);
      if (m > 0xFFFF) {
        out[i] = U16_LEAD(m);
        out[i + 1] = U16_TRAIL(m);
      }
      ++i;
    } else if (!U16_IS_SURROGATE(c)) {
      UChar32 m = map(c);
      if (m <= 0xFFFF) out[i] = static_cast<char16_t>(m);
    }
  }
  return out;
}

bool UnitsEqual(const char16_t* a, const char16_t* b, std::size_t n, Compare mode) {
  if (mode == Compare::Binary) return std::char_traits<char16_t>::compare(a, b, n) == 0;
  const auto& fold = FoldTable();
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i] && fold[a[i]] != fold[b[i]]) return false;
  }
  return true;
}

}  // namespace

std::u16string FromUtf8(std::string_view utf8) {
  std::u16string out;
  // An eighth more room, so that a long document can grow a little where it stands (pages
  // of it never written to cost nothing).
  out.reserve(utf8.size() + utf8.size() / 8);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t pos = 0;
  while (pos < length) {
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, pos, length, c);
    if (c <= 0xFFFF) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(U16_LEAD(c));
      out.push_back(U16_TRAIL(c));
    }
  }
  return out;
}

std::u16string FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(
      ucnv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", &status), ucnv_close);
  if (U_FAILURE(status)) return {};
  std::u16string out(bytes.size() / 2 + 1, u'\0');
  const char* source = bytes.data();
  UChar* target = out.data();
  // Ill-formed input gets the converter's substitute, U+FFFD.
  ucnv_toUnicode(conv.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                 nullptr, true, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  const auto length = static_cast<std::int32_t>(utf16.size());
  // The exact size first: a long text grown by doubling would be held twice while it moves.
  std::size_t size = 0;
  for (std::int32_t pos = 0; pos < length;) {
    if (utf16[static_cast<std::size_t>(pos)] < 0x80) {
      ++size;
      ++pos;
      continue;
    }
    UChar32 c;
    U16_NEXT(utf16.data(), pos, length, c);
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    size += static_cast<std::size_t>(U8_LENGTH(c));
  }
  std::string out(size, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
  std::size_t n = 0;
  for (std::int32_t pos = 0; pos < length;) {
    if (const char16_t unit = utf16[static_cast<std::size_t>(pos)]; unit < 0x80) {
      bytes[n++] = static_cast<std::uint8_t>(unit);
      ++pos;
      continue;
    }
    UChar32 c;
    U16_NEXT(utf16.data(), pos, length, c);
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    U8_APPEND_UNSAFE(bytes, n, c);
  }
  return out;
}

char16_t FoldChar(char16_t c) {
  return FoldTable()[c];
}

// ASCII text is mapped without ICU: its only case pairs are the ASCII letters, and their
// folding is their lower case.
std::optional<std::u16string> MapAsciiCase(std::u16string_view s, bool upper) {
  if (!std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; })) return std::nullopt;
  std::u16string out(s);
  const char16_t first = upper ? u'a' : u'A';
  for (char16_t& c : out) {
    if (c >= first && c <= first + 25) c ^= 0x20;
  }
  return out;
}

std::u16string Fold(std::u16string_view s) {
  if (auto ascii = MapAsciiCase(s, false)) return std::move(*ascii);
  return MapCodePoints(s, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

std::u16string ToLower(std::u16string_view s) {
  if (auto ascii = MapAsciiCase(s, false)) return std::move(*ascii);
  return MapCodePoints(s, u_tolower);
}
std::u16string ToUpper(std::u16string_view s) {
  if (auto ascii = MapAsciiCase(s, true)) return std::move(*ascii);
  return MapCodePoints(s, u_toupper);
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && UnitsEqual(a.data(), b.data(), a.size(), Compare::Text);
}

bool Equals(std::u16string_view a, std::u16string_view b, Compare mode) {
  return a.size() == b.size() && UnitsEqual(a.data(), b.data(), a.size(), mode);
}

std::weak_ordering CompareIgnoreCase(std::u16string_view a, std::u16string_view b) {
  const auto& fold = FoldTable();
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = fold[a[i]];
    char16_t y = fold[b[i]];
    if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  return a.size() <=> b.size();
}

std::size_t FindChar(std::u16string_view s, char16_t c, std::size_t from) {
  const auto low = static_cast<unsigned char>(c & 0xFF);
  if (low == 0) return from < s.size() ? s.find(c, from) : kNotFound;
  // memchr finds the unit's low byte fast; a hit in another unit's other byte, or in a
  // unit that only shares the low byte, is passed over.
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size() * sizeof(char16_t);
  for (std::size_t b = from * sizeof(char16_t); b < size;) {
    const void* hit = std::memchr(bytes + b, low, size - b);
    if (hit == nullptr) return kNotFound;
    const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
    if (s[offset / sizeof(char16_t)] == c) return offset / sizeof(char16_t);
    b = offset + 1;
  }
  return kNotFound;
}

std::size_t Find(std::u16string_view haystack, std::u16string_view needle, std::size_t from,
                 Compare mode) {
  if (from > haystack.size()) return kNotFound;
  if (needle.empty()) return from;
  if (needle.size() > haystack.size()) return kNotFound;
  const std::size_t last = haystack.size() - needle.size();
  const auto& fold = FoldTable();
  if (needle.size() == 1 &&
      (mode == Compare::Binary || (fold[needle[0]] < 0x80 && !IsAsciiLetter(fold[needle[0]])))) {
    // No other code unit folds to an ASCII non-letter ("<", "&", " ").
    return FindChar(haystack, mode == Compare::Binary ? needle[0] : fold[needle[0]], from);
  }
  // Candidates are told by the first one or two units, many at a time; the rest is
  // compared at each.
  const std::optional<UnitSet> first = UnitsMatching(needle[0], mode);
  const std::optional<UnitSet> second =
      needle.size() > 1 ? UnitsMatching(needle[1], mode) : std::nullopt;
  if (first) {
    const UnitSet* next = second ? &*second : nullptr;
    const std::size_t checked = next != nullptr ? 2 : 1;
    for (std::size_t i = FindCandidate(haystack, from, last + 1, *first, next); i != kNotFound;
         i = FindCandidate(haystack, i + 1, last + 1, *first, next)) {
      if (UnitsEqual(haystack.data() + i + checked, needle.data() + checked,
                     needle.size() - checked, mode)) {
        return i;
      }
    }
    return kNotFound;
  }
  const char16_t folded = fold[needle[0]];
  for (std::size_t i = from; i <= last; ++i) {
    if (fold[haystack[i]] == folded &&
        UnitsEqual(haystack.data() + i + 1, needle.data() + 1, needle.size() - 1, mode)) {
      return i;
    }
  }
  return kNotFound;
}

std::size_t FindLast(std::u16string_view haystack, std::u16string_view needle, std::size_t from,
                     Compare mode) {
  if (needle.size() > haystack.size()) return kNotFound;
  std::size_t i = std::min(from, haystack.size() - needle.size());
  if (mode == Compare::Binary) return haystack.rfind(needle, i);
  for (;; --i) {
    if (UnitsEqual(haystack.data() + i, needle.data(), needle.size(), mode)) return i;
    if (i == 0) return kNotFound;
  }
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix, Compare mode) {
  return s.size() >= prefix.size() && UnitsEqual(s.data(), prefix.data(), prefix.size(), mode);
}

bool EndsWith(std::u16string_view s, std::u16string_view suffix, Compare mode) {
  return s.size() >= suffix.size() &&
         UnitsEqual(s.data() + s.size() - suffix.size(), suffix.data(), suffix.size(), mode);
}

std::u16string_view TrimSpaces(std::u16string_view s) {
  const auto b = s.find_first_not_of(u' ');
  if (b == std::u16string_view::npos) return {};
  const auto e = s.find_last_not_of(u' ');
  return s.substr(b, e - b + 1);
}

}  // namespace quillet::text
