#pragma once
// UTF-8 to code points for the text labels. Every ill-formed sequence (a stray continuation byte, a lead byte
// that can never start a character, an overlong form, an encoded surrogate, a value past U+10FFFF, a
// sequence cut short) becomes one U+FFFD per maximal ill-formed part, the way browsers decode, so that bad
// text shows a visible mark instead of vanishing or swallowing the next character. Pure and thread-safe.
#include <string>
#include <string_view>

namespace eng {

inline constexpr char32_t kReplacementChar = 0xFFFD;

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codepoints);

}  // namespace eng
