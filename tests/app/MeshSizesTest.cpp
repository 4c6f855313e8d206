// Sizes checked before Netgen sees them, and put into the shape's defaults.
#include "app/CommandError.h"
#include "app/MeshSizes.h"
#include "topology/MeshParameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Only maxh is set, so any refusal comes from that one value.
SizeArguments maxhOf(const std::string& text)
{
    SizeArguments arguments;
    arguments.maxh = text;
    return arguments;
}

// The message of the CommandError that checkSizes raises, or "" without one.
std::string refusal(const SizeArguments& arguments, int* status = nullptr)
{
    // status is written only when a CommandError is thrown; it may be null when only the message
    // is wanted.
    try {
        checkSizes(arguments);
    } catch (const CommandError& error) {
        if (status)
            *status = error.exitStatus();
        return error.what();
    }
    return "";
}

} // namespace

TEST(MeshSizes, RefusesWhatIsNoPositiveFiniteNumber)
{
    // Any text that is not entirely one finite number above zero is refused, including negative
    // zero, "1e999" (which overflows a double), a unit suffix, a leading space and a decimal
    // comma. The status is 1 and the message quotes the text as given.
    for (const char* text : {"-1", "0", "-0", "nan", "NaN", "inf", "-inf", "1e999", "abc", "2mm", "", " 1", "1,5"}) {
        int status = 0;
        const std::string message = refusal(maxhOf(text), &status);
        EXPECT_EQ(status, 1) << text;
        EXPECT_EQ(message, std::string("--maxh must be a positive finite number, not '") + text + "'") << text;
    }
}

TEST(MeshSizes, NamesTheOptionThatIsWrong)
{
    SizeArguments arguments;
    arguments.minh = "-2";
    EXPECT_NE(refusal(arguments).find("--minh"), std::string::npos);
    // Reset between checks, so only one size is wrong at a time and the message must name that
    // one.
    arguments = {};
    arguments.grading = "nan";
    EXPECT_NE(refusal(arguments).find("--grading"), std::string::npos);
    arguments = {};
    arguments.sizeFactor = "0";
    EXPECT_NE(refusal(arguments).find("--size-factor"), std::string::npos);
}

TEST(MeshSizes, RefusesMinhAboveMaxhAndGradingAboveOne)
{
    SizeArguments arguments;
    arguments.maxh = "2";
    arguments.minh = "3";
    // The comparison is made after the values are read, and the message repeats both as typed;
    // equal values pass.
    EXPECT_EQ(refusal(arguments), "--minh 3 is larger than --maxh 2");
    arguments.minh = "2"; // equal is fine
    EXPECT_EQ(refusal(arguments), "");

    SizeArguments grading;
    grading.grading = "1.5";
    // Grading also has an upper bound: 1 is allowed but 1.5 is not.
    EXPECT_EQ(refusal(grading), "--grading must lie in (0, 1], not 1.5");
    grading.grading = "1";
    EXPECT_EQ(refusal(grading), "");
}

TEST(MeshSizes, ReadsGoodNumbers)
{
    SizeArguments arguments;
    arguments.maxh = "2.5";
    // An exponent and an explicit plus sign are both accepted. any() is true as soon as at least
    // one size was given.
    arguments.minh = "1e-2";
    arguments.grading = "0.3";
    arguments.sizeFactor = "+1.5";
    const MeshSizes sizes = checkSizes(arguments);
    EXPECT_DOUBLE_EQ(*sizes.maxh, 2.5);
    EXPECT_DOUBLE_EQ(*sizes.minh, 0.01);
    EXPECT_DOUBLE_EQ(*sizes.grading, 0.3);
    EXPECT_DOUBLE_EQ(*sizes.sizeFactor, 1.5);
    EXPECT_TRUE(sizes.any());
    EXPECT_FALSE(checkSizes(SizeArguments{}).any());
}

TEST(MeshSizes, GivenSizesReplaceTheDefaultsAndTheRestStays)
{
    MeshParameters defaults;
    defaults.setMaxH(4);
    defaults.setMinH(1);
    defaults.setGrading(0.4);
    defaults.setSizeFactor(1);

    MeshSizes none;
    auto unchanged = sizedParameters(defaults, none);
    EXPECT_EQ(unchanged->getMaxH(), 4);
    EXPECT_EQ(unchanged->getMinH(), 1);

    // The four values are, in order, maxh, minh, grading and size factor.
    MeshSizes all{2.0, 0.5, 0.2, 3.0};
    auto sized = sizedParameters(defaults, all);
    EXPECT_EQ(sized->getMaxH(), 2);
    EXPECT_EQ(sized->getMinH(), 0.5);
    EXPECT_EQ(sized->getGrading(), 0.2);
    EXPECT_EQ(sized->getSizeFactor(), 3);
    // sizedParameters returns a new set of parameters, and the defaults passed in keep their
    // values.
    EXPECT_EQ(defaults.getMaxH(), 4) << "the defaults themselves are not changed";
}

TEST(MeshSizes, ADefaultSizeYieldsToAGivenOne)
{
    MeshParameters defaults;
    defaults.setMaxH(4);
    defaults.setMinH(1);

    MeshSizes smallMaxh;
    // The given maxh of 0.5 is below the default minh of 1, so minh is lowered to 0.5 and never
    // exceeds maxh.
    smallMaxh.maxh = 0.5; // below the default minh
    auto lowered = sizedParameters(defaults, smallMaxh);
    EXPECT_EQ(lowered->getMaxH(), 0.5);
    EXPECT_EQ(lowered->getMinH(), 0.5);

    MeshSizes largeMinh;
    // In the same way, a given minh of 6 above the default maxh of 4 raises maxh to 6, so the
    // given value wins.
    largeMinh.minh = 6; // above the default maxh
    auto raised = sizedParameters(defaults, largeMinh);
    EXPECT_EQ(raised->getMinH(), 6);
    EXPECT_EQ(raised->getMaxH(), 6);
}
