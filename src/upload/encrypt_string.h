// Scrambling of the account values given to the picture upload through page markup.
#pragma once

#include <string>
#include <string_view>

namespace quillet::upload {

// Scrambles (scramble true) or unscrambles (false) text with the fixed key word. Each byte
// of the UTF-16LE text that is an ASCII letter or digit is shifted within the 62 letters
// and digits by the key byte at the same position; every other byte stays. The result has
// as many characters as text, and unscrambling a scrambled text gives it back.
std::u16string Scramble(bool scramble, std::u16string_view text);

}  // namespace quillet::upload
