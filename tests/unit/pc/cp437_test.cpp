/*
 * Checks the code page 437 table in both directions: a few fixed glyphs first, then a round trip
 * of the codes.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, GlyphsOfControlsAreDrawnNotSent) {
  EXPECT_EQ(pc::Cp437ToUnicode(0), U' ');
  EXPECT_EQ(pc::Cp437ToUnicode(1), U'\u263A');
  EXPECT_EQ(pc::Cp437ToUnicode(127), U'\u2302');
  EXPECT_EQ(pc::Cp437ToUnicode(177), U'\u2592');
  EXPECT_EQ(pc::Cp437ToUnicode(186), U'\u2551');
  EXPECT_EQ(pc::Cp437ToUnicode(255), U'\u00A0');
}

TEST(Cp437, EveryCodeComesBack) {
  // Starts at 1: code 0 gives a space, and a space comes back as 32.
  for (int c = 1; c < 256; ++c)
    EXPECT_EQ(pc::Cp437FromUnicode(pc::Cp437ToUnicode(static_cast<std::uint8_t>(c))), c) << c;
  EXPECT_EQ(pc::Cp437FromUnicode(U'\u00E9'), 130);
  EXPECT_FALSE(pc::Cp437FromUnicode(U'\u20AC').has_value());
}

}  // namespace
