// Boundary-layer requests written as "T[:N[:RATIO]]".
#include "mesh/netgen/BoundaryLayerRequest.h"
#include "topology/ErrorExpectations.h"
#include "topology/MeshParameters.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(BoundaryLayerRequest, ReadsTotalCountAndRatioInnermostFirst)
{
    struct Case
    {
        const char* request;
        double total;
        std::size_t count;
        double ratio;
    };
    // Omitted parts default to 7 layers and a ratio of 1.4; "2:1" has one layer, so the ratio loop
    // below never runs for it.
    const std::vector<Case> cases{
        {"0.5", 0.5, 7, 1.4}, {"0.5:3", 0.5, 3, 1.4}, {"0.5:3:1", 0.5, 3, 1.0}, {"2:1", 2, 1, 1.4},
        {"1e-3:4:1.2", 1e-3, 4, 1.2}, {"6:2:0.5", 6, 2, 0.5}, {"15.5:14", 15.5, 14, 1.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::vector<double> layers = parseBoundaryLayerRequest(c.request);
        ASSERT_EQ(layers.size(), c.count);
        // The layers must add up to T within a relative 1e-12.
        EXPECT_NEAR(std::accumulate(layers.begin(), layers.end(), 0.0), c.total, 1e-12 * c.total);
        // Each layer is RATIO times the previous one, so the list runs from the innermost,
        // thinnest layer outwards.
        for (std::size_t j = 1; j < layers.size(); ++j)
            EXPECT_NEAR(layers[j] / layers[j - 1], c.ratio, 1e-12);
    }
    // The same series as the parameter record's own for that stack.
    MeshParameters parameters;
    // The series that the parameter record computes for these arguments must match the parsed
    // "15.5:14" series term by term.
    parameters.computeBoundaryLayers(0.5, 10, 0);
    const std::vector<double> own = parameters.getBoundaryLayers();
    const std::vector<double> parsed = parseBoundaryLayerRequest("15.5:14");
    ASSERT_EQ(parsed.size(), own.size());
    for (std::size_t j = 0; j < own.size(); ++j)
        EXPECT_NEAR(parsed[j], own[j], 1e-12);
}

TEST(BoundaryLayerRequest, RefusesWhatIsWrongWithTheRequestByName)
{
    ScopedTempFolder temp; // the error's process dump
    struct Case
    {
        const char* request;
        const char* says;
    };
    // Leading spaces, unit suffixes, "nan" and "inf" all fail as not numbers. "1:100" passes the 1
    // to 100 range check but fails the thinnest-layer limit, while "1:101" is stopped by the range
    // check first.
    const std::vector<Case> cases{
        {"", "the request is empty; give at least the total thickness T"},
        {"1:2:3:4", "it has 4 parts, at most three are allowed"},
        {"thick", "the total thickness T \"thick\" is not a number"},
        {"1mm", "the total thickness T \"1mm\" is not a number"},
        {" 1", "the total thickness T \" 1\" is not a number"},
        {"0", "the total thickness T must be positive, got 0"},
        {"-2:3", "the total thickness T must be positive, got -2"},
        {"nan", "the total thickness T \"nan\" is not a number"},
        {"inf", "the total thickness T \"inf\" is not a number"},
        {"1:", "the number of layers N \"\" is not a whole number"},
        {"1:2.5", "the number of layers N \"2.5\" is not a whole number"},
        {"1:0", "the number of layers N must be 1 to 100, got 0"},
        {"1:101", "the number of layers N must be 1 to 100, got 101"},
        {"1:3:0", "the growth ratio RATIO must be positive, got 0"},
        {"1:3:x", "the growth ratio RATIO \"x\" is not a number"},
        {"1:3:", "the growth ratio RATIO \"\" is not a number"},
        {"1:100", "with 100 layers growing by 1.4 the thinnest layer would be less than a millionth of the stack"},
        {"1:60:0.5", "with 60 layers growing by 0.5 the thinnest layer would be less than a millionth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string error = tavinErrorOf([&] { parseBoundaryLayerRequest(c.request); });
        const std::string start = "Boundary layer request \"" + std::string(c.request) + "\" (T[:N[:RATIO]]): ";
        // rfind(start, 0) == 0 is a starts-with test: every message begins by quoting the request
        // and the T[:N[:RATIO]] form.
        EXPECT_EQ(error.rfind(start, 0), 0u) << error;
        // The specific reason may appear anywhere after that prefix.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}
