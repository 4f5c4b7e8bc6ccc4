/*
 * Converts 32-bit character strings to and from Latin-1 and UTF-8, and supplies trimming,
 * capitals, number parsing and substrings, plus sine, cosine and square root. Each function works
 * from its arguments alone and returns a new value, so there is no shared state and no call order.
 * Bad input is mapped to a defined result, such as U+FFFD, a clamped number or an empty string.
 */
#include "platform/text.h"

#include <climits>
#include <cmath>

Text FromLatin1(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  // The unsigned loop variable keeps bytes 0x80..0xFF at 128..255; a signed char would be
  // sign-extended into a huge code.
  for (unsigned char c : bytes) out.push_back(c);
  return out;
}

std::string ToLatin1(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
  return out;
}

Text FromUtf8(std::string_view utf8) {
  // Malformed sequences become U+FFFD one byte at a time, so nothing is lost silently
  // and the decoder never reads past the end.
  Text out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = 0;
    char32_t cp = 0;
    // Smallest code point that needs this length. It rejects overlong forms: C0 80 decodes to 0,
    // below 0x80, so it gives two U+FFFD.
    char32_t min = 0;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2; cp = c & 0x1F; min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3; cp = c & 0x0F; min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4; cp = c & 0x07; min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Just the lead byte is skipped, so C3 41 gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string ToUtf8(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Surrogates and codes past 0x10FFFF have no valid UTF-8 form; the replacement goes out as EF
    // BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

Text Trim(const Text& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= 32) ++b;
  while (e > b && text[e - 1] <= 32) --e;
  return text.substr(b, e - b);
}

static char32_t UpperChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // à..þ, not ÷
  if (c == 0xFF) return 0x178;                              // ÿ -> Ÿ
  return c;
}

Text Upper(const Text& text) {
  Text out(text);
  for (char32_t& c : out) c = UpperChar(c);
  return out;
}

int StringToInt(const Text& text) {
  size_t i = 0;
  while (i < text.size() && text[i] <= 32) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == U'+' || text[i] == U'-')) {
    negative = text[i] == U'-';
    ++i;
  }
  // Accumulate in 64 bits and saturate, so a long digit run cannot overflow.
  long long value = 0;
  // The negative limit is one larger, 2147483648, so INT_MIN itself can be reached.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < text.size() && text[i] >= U'0' && text[i] <= U'9'; ++i) {
    value = value * 10 + (text[i] - U'0');
    if (value > limit) value = limit;
  }
  return static_cast<int>(negative ? -value : value);
}

Text IntToString(int value) {
  // Widened first, because INT_MIN has no positive counterpart in an int.
  long long v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  Text digits;
  // Runs at least once, so 0 gives "0". Digits come out lowest first: -45 is gathered as "54-"
  // before the reversal.
  do {
    digits.push_back(static_cast<char32_t>(U'0' + v % 10));
    v /= 10;
  } while (v > 0);
  if (negative) digits.push_back(U'-');
  return Text(digits.rbegin(), digits.rend());
}

Text Mid(const Text& text, int start, int count) {
  // Positions before 1 still use up the count, as if the text had padding there.
  const long long len = static_cast<long long>(text.size());
  long long from = start;
  // A negative count means up to the end. Mid of "hello" from -1 with count 4 covers positions
  // -1..2, so "he" is left after clipping.
  long long to = count < 0 ? len + 1 : from + count;  // exclusive, 1-based
  if (from < 1) from = 1;
  if (to > len + 1) to = len + 1;
  // Also keeps substr from throwing when the start lies past the end.
  if (to <= from) return Text();
  return text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
}

static constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

float SinDeg(float degrees) { return static_cast<float>(std::sin(degrees * kDegToRad)); }
float CosDeg(float degrees) { return static_cast<float>(std::cos(degrees * kDegToRad)); }
float Sqrt(float value) { return std::sqrt(value); }
