/*
 * Feeds fixed inputs to the platform layer's text conversions and degree-based maths and compares
 * the results with literal expectations. Nearly every test is a table run by one loop, so a new
 * edge case is usually one more row. Rows share no state and may stand in any order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/text.h"

namespace {

struct TextCase {
  Text in;
  Text out;
};

TEST(Trim, RemovesCodesUpTo32AtBothEnds) {
  const TextCase cases[] = {
      {U"  280  ", U"280"},
      {U"\t\r\n x \x01\x1f", U"x"},
      {U"a b", U"a b"},          // inner spaces stay
      {U"", U""},
      {U" \t ", U""},
      {U"\u00a0x\u00a0", U"\u00a0x\u00a0"},  // no-break space is above 32
      {U"!x!", U"!x!"},          // 33 is kept
  };
  for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << ToUtf8(c.in);
}

TEST(Upper, AsciiAndLatin1Capitals) {
  const TextCase cases[] = {
      {U"abc xyz 09", U"ABC XYZ 09"},
      {U"\u00e0\u00e9\u00f6\u00fe", U"\u00c0\u00c9\u00d6\u00de"},  // à é ö þ
      {U"\u00df", U"\u00df"},        // ß has no single capital: stays
      {U"\u00ff", U"\u0178"},        // ÿ -> Ÿ
      {U"\u00f7", U"\u00f7"},        // ÷ is not a letter
      {U"\u00b5\u00aa", U"\u00b5\u00aa"},  // µ ª stay
      {U"\u0101\u20ac", U"\u0101\u20ac"},  // beyond Latin-1: untouched
      {U"ABC\u00c0", U"ABC\u00c0"},
      {U"`{@[", U"`{@["},            // neighbours of the letter ranges
  };
  for (const auto& c : cases) EXPECT_EQ(Upper(c.in), c.out) << ToUtf8(c.in);
}

// Parsing skips leading codes up to 32, takes at most one sign, then reads digits up to the first
// other character. So "12 34" gives 12, while in "+-3" the second sign ends the number before any
// digit and the result is 0.
TEST(StringToInt, SignDigitsAndSaturation) {
  const struct {
    Text in;
    int out;
  } cases[] = {
      {U" 280 ", 280},
      {U"+280", 280},
      {U"\t\r 280\r", 280},
      {U"abc", 0},
      {U"", 0},
      {U"-", 0},
      {U"+-3", 0},
      {U"-5x", -5},
      {U"12 34", 12},
      {U"007", 7},
      {U"-0", 0},
      {U"2147483647", INT_MAX},
      {U"2147483648", INT_MAX},
      {U"99999999999999999999999", INT_MAX},
      {U"-2147483648", INT_MIN},
      {U"-2147483649", INT_MIN},
      {U"-99999999999999999999999", INT_MIN},
      {U"\u0661\u0662", 0},  // only ASCII digits count
  };
  for (const auto& c : cases) EXPECT_EQ(StringToInt(c.in), c.out) << ToUtf8(c.in);
}

TEST(IntToString, DecimalWithMinus) {
  const struct {
    int in;
    Text out;
  } cases[] = {
      {0, U"0"}, {7, U"7"}, {-1, U"-1"}, {280, U"280"}, {-280, U"-280"},
      {INT_MAX, U"2147483647"}, {INT_MIN, U"-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntToString(c.in), c.out);
    // The round trip matters most for INT_MIN, whose magnitude does not fit in an int, so neither
    // direction may go through a plain negation.
    EXPECT_EQ(StringToInt(IntToString(c.in)), c.in);
  }
}

// The range start .. start + count - 1 is cut to the text, not shifted into it: {0, 2} covers
// positions 0 and 1, so only "H" remains. A count of -1 means up to the end.
TEST(Mid, OneBasedAndClipped) {
  const struct {
    int start, count;
    Text out;
  } cases[] = {
      {1, 5, U"Hello"}, {2, 3, U"ell"}, {4, -1, U"lo"}, {3, 100, U"llo"},
      {6, 1, U""},      {0, 2, U"H"},   {-5, 3, U""},   {2, 0, U""},
      {1, -1, U"Hello"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Mid(U"Hello", c.start, c.count), c.out) << c.start << "," << c.count;
}

TEST(Conversions, Latin1AndUtf8) {
  EXPECT_EQ(FromLatin1("A\xe9\xff"), Text(U"A\u00e9\u00ff"));
  // Characters above 255 keep their low byte in files.
  EXPECT_EQ(ToLatin1(U"A\u00e9\u0141"), std::string("A\xe9\x41"));
  // One character for each UTF-8 length, from one byte to four.
  const Text mixed = U"a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(ToUtf8(mixed), std::string("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
  EXPECT_EQ(FromUtf8(ToUtf8(mixed)), mixed);
  // Broken input never reads past the end and is marked, not dropped.
  EXPECT_EQ(FromUtf8("x\xc3"), Text(U"x\ufffd"));
  EXPECT_EQ(FromUtf8("\xc0\xaf"), Text(U"\ufffd\ufffd"));  // overlong
  // Each byte of a rejected sequence gets its own mark, hence three here.
  EXPECT_EQ(FromUtf8("\xed\xa0\x80"), Text(U"\ufffd\ufffd\ufffd"));  // surrogate
}

TEST(Maths, DegreesAndRoot) {
  const struct {
    float deg, sin, cos;
  } cases[] = {
      {0, 0, 1}, {30, 0.5f, 0.8660254f}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0},
      {450, 1, 0},
  };
  // An absolute tolerance is needed because the sine of 180 degrees computed in floats may miss
  // zero slightly, and a relative comparison would reject that.
  for (const auto& c : cases) {
    EXPECT_NEAR(SinDeg(c.deg), c.sin, 1e-6f) << c.deg;
    EXPECT_NEAR(CosDeg(c.deg), c.cos, 1e-6f) << c.deg;
  }
  EXPECT_FLOAT_EQ(Sqrt(16.0f), 4.0f);
  EXPECT_FLOAT_EQ(Sqrt(2.0f), 1.41421356f);
}

}  // namespace
