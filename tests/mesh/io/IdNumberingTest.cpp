/*
 * Checks that ids added sparsely and out of order each find their number, and that ids never added
 * throw std::out_of_range.
 */
#include "mesh/io/IdNumbering.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(IdNumbering, FindsNumbersWhateverTheOrderOfIds)
{
    IdNumbering numbers;
    numbers.add(10, 0);
    numbers.add(3, 1);
    numbers.add(70000, 2);
    numbers.add(4, 3);
    EXPECT_EQ(numbers.at(3), 1);
    EXPECT_EQ(numbers.at(4), 3);
    EXPECT_EQ(numbers.at(10), 0);
    EXPECT_EQ(numbers.at(70000), 2);
    EXPECT_THROW(numbers.at(5), std::out_of_range);
    EXPECT_THROW(numbers.at(1), std::out_of_range);
    EXPECT_THROW(numbers.at(70001), std::out_of_range);
    // An id added again takes its new number.
    numbers.add(3, 9);
    EXPECT_EQ(numbers.at(3), 9);
    // Four distinct ids over five adds give size 5.
    EXPECT_EQ(numbers.size(), 5u);
}
