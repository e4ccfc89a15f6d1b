/*
 * Finds the first position in a UTF-16 range where a unit, and optionally the unit after it, fall
 * in given UnitSets. FindCandidate rejects an empty range and picks the Scan variant by whether a
 * second set is given. Scan tests eight units per step with SSE2 when it is compiled in, then
 * finishes any remainder one unit at a time.
 */
#include "platform/text/unit_scan.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillet::text {
namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

#if defined(__SSE2__)
// Eight units at a time: the lanes of x that are in the set.
struct WideSet {
  explicit WideSet(const UnitSet& set)
      : mask(_mm_set1_epi16(static_cast<std::int16_t>(set.mask))),
        value(_mm_set1_epi16(static_cast<std::int16_t>(set.value))),
        other(_mm_set1_epi16(static_cast<std::int16_t>(set.other))) {}
  __m128i Has(__m128i x) const {
    // Each 16-bit lane becomes all ones when (x | mask) == value or x == other, and all zeros
    // otherwise, matching UnitSet::Has lane by lane.
    return _mm_or_si128(_mm_cmpeq_epi16(_mm_or_si128(x, mask), value), _mm_cmpeq_epi16(x, other));
  }
  __m128i mask, value, other;
};

__m128i Load(const char16_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

template <bool kPair>
std::size_t Scan(const char16_t* s, std::size_t from, std::size_t end, const UnitSet& first,
                 const UnitSet& second) {
  std::size_t i = from;
#if defined(__SSE2__)
  const WideSet wideFirst(first);
  const WideSet wideSecond(second);
  // For a pair, the second load reads s[i + 1] through s[i + 8], so end must stay below the text's
  // size.
  for (; i + 8 <= end; i += 8) {
    __m128i hits = wideFirst.Has(Load(s + i));
    if constexpr (kPair) hits = _mm_and_si128(hits, wideSecond.Has(Load(s + i + 1)));
    const auto lanes = static_cast<unsigned>(_mm_movemask_epi8(hits));
    // movemask gives two bits per 16-bit lane, so halving the trailing zero count gives the lane;
    // for example, a mask of 0b11000000 has 6 trailing zeros, which is lane 3, so the answer is i
    // + 3.
    if (lanes != 0) return i + static_cast<std::size_t>(std::countr_zero(lanes)) / 2;
  }
#endif
  for (; i < end; ++i) {
    // Covers the last fewer than eight units, or the whole range when SSE2 is absent.
    if (first.Has(s[i]) && (!kPair || second.Has(s[i + 1]))) return i;
  }
  return kNotFound;
}

}  // namespace

std::size_t FindCandidate(std::u16string_view s, std::size_t from, std::size_t end,
                          const UnitSet& first, const UnitSet* second) {
  if (from >= end) return kNotFound;
  // Without a second set, first is passed twice only to fill the parameter; Scan<false> never
  // tests it.
  return second != nullptr ? Scan<true>(s.data(), from, end, first, *second)
                           : Scan<false>(s.data(), from, end, first, first);
}

}  // namespace quillet::text
