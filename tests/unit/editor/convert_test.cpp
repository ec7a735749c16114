/*
 * Checks that core::IntToText drops the last characters of a number longer than the capacity, the
 * minus sign counting as one.
 */
#include "editor/convert.h"

#include <gtest/gtest.h>

namespace {

TEST(IntToText, DecimalWithoutBlanksCutToCapacity) {
  EXPECT_EQ(core::IntToText(7, 5), "7");
  EXPECT_EQ(core::IntToText(10000, 5), "10000");
  EXPECT_EQ(core::IntToText(-12, 5), "-12");
  EXPECT_EQ(core::IntToText(-32768, 5), "-3276");
  EXPECT_EQ(core::IntToText(123456, 5), "12345");
}

}  // namespace
