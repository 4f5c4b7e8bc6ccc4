// Text and maths helpers shared by every part of the game.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Text in memory is Unicode; files hold the low byte of each character.
using Text = std::u32string;

// Latin-1 bytes to Text and back (characters above 255 keep their low byte).
Text FromLatin1(std::string_view bytes);
std::string ToLatin1(const Text& text);
// UTF-8 conversions, for standard output and for typed characters.
Text FromUtf8(std::string_view utf8);
std::string ToUtf8(const Text& text);

// Removes characters of code 32 or less at both ends.
Text Trim(const Text& text);
// Capitals for ASCII and Latin-1 letters ("ß" stays, "ÿ" becomes U+0178).
Text Upper(const Text& text);
// Leading white space, optional sign, digits up to the first other character; none give 0.
int StringToInt(const Text& text);
// Decimal digits with a leading "-" for negative values.
Text IntToString(int value);
// Substring from a 1-based position, clipped to the text.
Text Mid(const Text& text, int start, int count = -1);

float SinDeg(float degrees);
float CosDeg(float degrees);
float Sqrt(float value);
