// Boundary-layer requests of the command line, checked before anything runs.
#include "CommandErrorCheck.h"
#include "app/LayerRequest.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Only the two layer fields are set; every other option keeps its default.
MeshOptions withLayers(std::optional<std::string> layers, std::vector<std::string> faces = {})
{
    MeshOptions options;
    options.layers = std::move(layers);
    options.layerFaces = std::move(faces);
    return options;
}

} // namespace

TEST(LayerRequest, NoneWithoutLayers)
{
    EXPECT_FALSE(checkLayers(withLayers(std::nullopt)));
}

TEST(LayerRequest, ThicknessesInnermostFirstAndTheFacesAsGiven)
{
    // The total is 0.7 in 3 layers, each twice the one below it: 0.1 + 0.2 + 0.4 = 0.7, listed
    // innermost first.
    const auto request = checkLayers(withLayers("0.7:3:2", {"Face_2", "Face_5"}));
    ASSERT_TRUE(request);
    ASSERT_EQ(request->thicknesses.size(), 3u);
    EXPECT_NEAR(request->thicknesses[0], 0.1, 1e-12);
    EXPECT_NEAR(request->thicknesses[1], 0.2, 1e-12);
    EXPECT_NEAR(request->thicknesses[2], 0.4, 1e-12);
    EXPECT_EQ(request->faces, (std::vector<std::string>{"Face_2", "Face_5"}));
    // With only the total given, 7 layers are made whose sum is 0.5; their growth is not pinned
    // here.
    const auto defaults = checkLayers(withLayers("0.5"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->thicknesses.size(), 7u);
    EXPECT_NEAR(std::accumulate(defaults->thicknesses.begin(), defaults->thicknesses.end(), 0.0), 0.5, 1e-12);
}

TEST(LayerRequest, BadRequestsSayWhatIsWrongWithThem)
{
    const struct
    {
        const char* request;
        const char* why;
    } cases[] = {{"", "empty"}, {"abc", "number"}, {"-1", "positive"}, {"0.1:0", "1 to 100"},
                 {"0.1:2.5", "whole"}, {"0.1:3:-2", "positive"}, {"0.1:3:2:1", "three"}};
    for (const auto& c : cases) {
        const auto [status, message] = refusalOf([&] { checkLayers(withLayers(std::string(c.request))); });
        EXPECT_EQ(status, 1) << c.request;
        EXPECT_EQ(message.rfind("--layers: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << c.request << ": " << message;
    }
}

TEST(LayerRequest, FacesWithoutLayersAreAUsageError)
{
    const auto [status, message] = refusalOf([] { checkLayers(withLayers(std::nullopt, {"Face_1"})); });
    // Status 2 marks a usage error, unlike the status 1 that a bad layer value gives.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(message, "--layer-faces needs --layers, which says how thick the layers are");
}
