// Reading the leading number of a text, as the options, Settings.ini and the
// progress cells do.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(LeadingInt, ReadsLikeTheCRuntimeWithoutOverflow) {
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"300", 300}, {"007", 7}, {"  42", 42}, {"\t\n\v\f\r 7", 7}, {"+5", 5}, {"-5", -5},
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"-", 0}, {" - 5", 0}, {"1 2", 1},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX}, {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX}, {"-99999999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::LeadingInt(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
