/*
 * Decodes character references for the parser and title(). DecodeReference is the one entry point:
 * "&#" goes to DecodeNumeric, anything else is read as a name and looked up in a map built once
 * from two tables. The Latin-1 table gives each name's code point by position, and the other table
 * gives it explicitly. Both paths return the code point with how many characters the reference
 * used, so the caller can step past it; a null result means the "&" stays as literal text.
 */
#include "platform/engine/entities.h"

#include <array>
#include <string>
#include <unordered_map>

#include "platform/engine/tags.h"

namespace quillet::engine {
namespace {

// One named reference from the table below: the name without "&" and ";" and its code point.
struct Entity {
  std::u16string_view name;
  char32_t codePoint;
};

// Latin-1 names for U+00A0 .. U+00FF, in code point order.
constexpr std::array<std::u16string_view, 96> kLatin1{
    u"nbsp",   u"iexcl",  u"cent",   u"pound",  u"curren", u"yen",    u"brvbar", u"sect",
    u"uml",    u"copy",   u"ordf",   u"laquo",  u"not",    u"shy",    u"reg",    u"macr",
    u"deg",    u"plusmn", u"sup2",   u"sup3",   u"acute",  u"micro",  u"para",   u"middot",
    u"cedil",  u"sup1",   u"ordm",   u"raquo",  u"frac14", u"frac12", u"frac34", u"iquest",
    u"Agrave", u"Aacute", u"Acirc",  u"Atilde", u"Auml",   u"Aring",  u"AElig",  u"Ccedil",
    u"Egrave", u"Eacute", u"Ecirc",  u"Euml",   u"Igrave", u"Iacute", u"Icirc",  u"Iuml",
    u"ETH",    u"Ntilde", u"Ograve", u"Oacute", u"Ocirc",  u"Otilde", u"Ouml",   u"times",
    u"Oslash", u"Ugrave", u"Uacute", u"Ucirc",  u"Uuml",   u"Yacute", u"THORN",  u"szlig",
    u"agrave", u"aacute", u"acirc",  u"atilde", u"auml",   u"aring",  u"aelig",  u"ccedil",
    u"egrave", u"eacute", u"ecirc",  u"euml",   u"igrave", u"iacute", u"icirc",  u"iuml",
    u"eth",    u"ntilde", u"ograve", u"oacute", u"ocirc",  u"otilde", u"ouml",   u"divide",
    u"oslash", u"ugrave", u"uacute", u"ucirc",  u"uuml",   u"yacute", u"thorn",  u"yuml",
};

// Names outside U+00A0..U+00FF, with their code points given directly, including upper-case
// aliases that are separate keys from their lower-case forms.
constexpr Entity kOthers[] = {
    {u"quot", 34},     {u"amp", 38},      {u"lt", 60},        {u"gt", 62},        {u"apos", 39},
    {u"QUOT", 34},     {u"AMP", 38},      {u"LT", 60},        {u"GT", 62},        {u"COPY", 169},
    {u"REG", 174},     {u"OElig", 338},   {u"oelig", 339},    {u"Scaron", 352},   {u"scaron", 353},
    {u"Yuml", 376},    {u"fnof", 402},    {u"circ", 710},     {u"tilde", 732},    {u"Alpha", 913},
    {u"Beta", 914},    {u"Gamma", 915},   {u"Delta", 916},    {u"Epsilon", 917},  {u"Zeta", 918},
    {u"Eta", 919},     {u"Theta", 920},   {u"Iota", 921},     {u"Kappa", 922},    {u"Lambda", 923},
    {u"Mu", 924},      {u"Nu", 925},      {u"Xi", 926},       {u"Omicron", 927},  {u"Pi", 928},
    {u"Rho", 929},     {u"Sigma", 931},   {u"Tau", 932},      {u"Upsilon", 933},  {u"Phi", 934},
    {u"Chi", 935},     {u"Psi", 936},     {u"Omega", 937},    {u"alpha", 945},    {u"beta", 946},
    {u"gamma", 947},   {u"delta", 948},   {u"epsilon", 949},  {u"zeta", 950},     {u"eta", 951},
    {u"theta", 952},   {u"iota", 953},    {u"kappa", 954},    {u"lambda", 955},   {u"mu", 956},
    {u"nu", 957},      {u"xi", 958},      {u"omicron", 959},  {u"pi", 960},       {u"rho", 961},
    {u"sigmaf", 962},  {u"sigma", 963},   {u"tau", 964},      {u"upsilon", 965},  {u"phi", 966},
    {u"chi", 967},     {u"psi", 968},     {u"omega", 969},    {u"thetasym", 977}, {u"upsih", 978},
    {u"piv", 982},     {u"ensp", 8194},   {u"emsp", 8195},    {u"thinsp", 8201},  {u"zwnj", 8204},
    {u"zwj", 8205},    {u"lrm", 8206},    {u"rlm", 8207},     {u"ndash", 8211},   {u"mdash", 8212},
    {u"lsquo", 8216},  {u"rsquo", 8217},  {u"sbquo", 8218},   {u"ldquo", 8220},   {u"rdquo", 8221},
    {u"bdquo", 8222},  {u"dagger", 8224}, {u"Dagger", 8225},  {u"bull", 8226},    {u"hellip", 8230},
    {u"permil", 8240}, {u"prime", 8242},  {u"Prime", 8243},   {u"lsaquo", 8249},  {u"rsaquo", 8250},
    {u"oline", 8254},  {u"frasl", 8260},  {u"euro", 8364},    {u"image", 8465},   {u"weierp", 8472},
    {u"real", 8476},   {u"trade", 8482},  {u"alefsym", 8501}, {u"larr", 8592},    {u"uarr", 8593},
    {u"rarr", 8594},   {u"darr", 8595},   {u"harr", 8596},    {u"crarr", 8629},   {u"lArr", 8656},
    {u"uArr", 8657},   {u"rArr", 8658},   {u"dArr", 8659},    {u"hArr", 8660},    {u"forall", 8704},
    {u"part", 8706},   {u"exist", 8707},  {u"empty", 8709},   {u"nabla", 8711},   {u"isin", 8712},
    {u"notin", 8713},  {u"ni", 8715},     {u"prod", 8719},    {u"sum", 8721},     {u"minus", 8722},
    {u"lowast", 8727}, {u"radic", 8730},  {u"prop", 8733},    {u"infin", 8734},   {u"ang", 8736},
    {u"and", 8743},    {u"or", 8744},     {u"cap", 8745},     {u"cup", 8746},     {u"int", 8747},
    {u"there4", 8756}, {u"sim", 8764},    {u"cong", 8773},    {u"asymp", 8776},   {u"ne", 8800},
    {u"equiv", 8801},  {u"le", 8804},     {u"ge", 8805},      {u"sub", 8834},     {u"sup", 8835},
    {u"nsub", 8836},   {u"sube", 8838},   {u"supe", 8839},    {u"oplus", 8853},   {u"otimes", 8855},
    {u"perp", 8869},   {u"sdot", 8901},   {u"lceil", 8968},   {u"rceil", 8969},   {u"lfloor", 8970},
    {u"rfloor", 8971}, {u"lang", 9001},   {u"rang", 9002},    {u"loz", 9674},     {u"spades", 9824},
    {u"clubs", 9827},  {u"hearts", 9829}, {u"diams", 9830},
};

// Must equal the longest name in both tables. A longer name added without raising this would never
// decode, because DecodeReference rejects any name longer than this value.
constexpr std::size_t kLongestName = 8;  // thetasym

// The map is allocated on the first call and never freed; a function-local static is initialized
// once even with concurrent callers.
const std::unordered_map<std::u16string_view, char32_t>& EntityIndex() {
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::u16string_view, char32_t>();
    for (std::size_t i = 0; i < kLatin1.size(); ++i) {
      // Position gives the code point: index 0, "nbsp", maps to U+00A0, and index 9, "copy", to
      // U+00A9.
      m->emplace(kLatin1[i], static_cast<char32_t>(0xA0 + i));
    }
    // emplace leaves an existing key untouched, so a name listed twice keeps the code point it was
    // given first.
    for (const Entity& e : kOthers)
      m->emplace(e.name, e.codePoint);
    return m;
  }();
  return *index;
}

// Windows-1252 characters for the bytes 0x80..0x9F; undefined bytes keep their value.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool IsAsciiAlnum(char16_t c) {
  return IsAsciiDigit(c) || IsAsciiAlpha(c);
}
// Returns -1 for any character that is not a hex digit, which ends the digit loop in
// DecodeNumeric.
int HexValue(char16_t c) {
  if (IsAsciiDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Precondition: text[at] and text[at + 1] are "&#". The returned length counts from the "&".
std::optional<DecodedReference> DecodeNumeric(std::u16string_view text, std::size_t at) {
  std::size_t i = at + 2;  // past "&#"
  // Either "x" or "X" selects hexadecimal digits.
  const bool hex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
  if (hex) ++i;
  const std::size_t digitsStart = i;
  std::uint32_t value = 0;
  bool overflow = false;
  while (i < text.size()) {
    const int d = hex ? HexValue(text[i]) : (IsAsciiDigit(text[i]) ? text[i] - u'0' : -1);
    if (d < 0) break;
    value = value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d);
    // Once the value passes U+10FFFF it is pinned at 0x110000, so further digits (at most 0x110000
    // * 16 + 15) cannot wrap the 32-bit value; the flag records that the result is out of range.
    if (value > 0x10FFFF) {
      overflow = true;
      value = 0x110000;
    }
    ++i;
  }
  // No digits at all, as in "&#;" or "&#x", is not a reference, and the text stays literal.
  if (i == digitsStart) return std::nullopt;
  // The ";" is optional and is consumed only when present.
  if (i < text.size() && text[i] == u';') ++i;
  char32_t cp = value;
  if (overflow || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    cp = 0xFFFD;
  } else if (value >= 0x80 && value <= 0x9F) {
    // Values 128..159 are looked up by their offset from 0x80.
    cp = kCp1252High[value - 0x80];
  }
  // For example, "&#65;" at 0 ends with i = 5, giving length 5, and "&#65" without ";" gives
  // length 4.
  return DecodedReference{cp, i - at};
}

}  // namespace

std::optional<DecodedReference> DecodeReference(std::u16string_view text, std::size_t at,
                                                bool inAttribute) {
  // An "&" as the last character starts no reference.
  if (at + 1 >= text.size()) return std::nullopt;
  if (text[at + 1] == u'#') return DecodeNumeric(text, at);
  std::size_t end = at + 1;
  // Up to kLongestName + 1 letters and digits are read, so a name one character too long is seen
  // and rejected rather than matched by its first eight characters: "&thetasymx;" gives a
  // 9-character name and returns nothing.
  while (end < text.size() && end - at - 1 < kLongestName + 1 && IsAsciiAlnum(text[end]))
    ++end;
  const std::u16string_view name = text.substr(at + 1, end - at - 1);
  if (name.empty() || name.size() > kLongestName) return std::nullopt;
  const auto& index = EntityIndex();
  const auto it = index.find(name);
  // The whole run of letters and digits must be a name: "&ampx" reads "ampx", which is not in the
  // map, so nothing is decoded.
  if (it == index.end()) return std::nullopt;
  if (end < text.size() && text[end] == u';') {
    // With ";", the length covers it too: "&copy;" consumes 6 characters.
    return DecodedReference{it->second, end + 1 - at};
  }
  // For example, in the attribute value "a?x=1&copy=2", "copy" is followed by "=", so the text is
  // kept as written.
  if (inAttribute && end < text.size() && text[end] == u'=') return std::nullopt;
  // Without ";", only the name is consumed: "&copy 2002" decodes to the sign plus " 2002", with
  // length 5.
  return DecodedReference{it->second, end - at};
}

}  // namespace quillet::engine
