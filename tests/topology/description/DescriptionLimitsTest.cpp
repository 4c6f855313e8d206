#include "DescriptionFixtures.h"

#include "common/TestSupport.h"
#include "topology/ErrorExpectations.h"
#include "topology/MalformedFiles.h"
#include "topology/description/DescriptionLimits.h"
#include "topology/description/Group.h"
#include "topology/description/GeometryData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace description_fixtures;

namespace {

// A group record whose "mergedFrom" nests `levels` deep, built as text: the
// JSON library parses and frees such nesting without recursion, the group
// reader must not recurse through it either.
nlohmann::json nestedGroup(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "g)" + std::to_string(i) + R"(", "entities": ["Solid_1"], "mergedFrom": [)";
    text += R"({"name": "leaf", "entities": ["Solid_1"]})";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return nlohmann::json::parse(text);
}

nlohmann::json nestedArrays(int levels)
{
    return nlohmann::json::parse(std::string(levels, '[') + std::string(levels, ']'));
}

class DescriptionLimitsTest : public ::testing::Test
{
protected:
    // Moves the value in: copying a JSON value recurses through its nesting.
    nlohmann::json boxesWith(const std::string& key, nlohmann::json value) const
    {
        nlohmann::json description = twoBoxesDescription(folder.str(), boxes);
        description[key] = std::move(value);
        return description;
    }

    std::string errorBuilding(const nlohmann::json& description) const
    {
        return tavinErrorOf([&] { GeometryData(description, folder.str()); });
    }

    ScopedTempFolder temp;
    TemporaryFolder folder;
    TwoBoxes boxes = twoTouchingBoxes();
};

} // namespace

TEST_F(DescriptionLimitsTest, NestingIsBoundedBeforeAnythingRecurses)
{
    GeometryData data(twoBoxesDescription(folder.str(), boxes), folder.str());
    const Group::EntityList entities = data.getEntities();
    // Merged groups up to the limit are read; one level more is refused,
    // and so is a record nested 100,000 deep, without exhausting the stack.
    EXPECT_EQ(Group(nestedGroup(descriptionLimits::maxMergeDepth), entities).getMergedFrom().size(), 1u);
    for (int levels : {descriptionLimits::maxMergeDepth + 1, 100000})
        EXPECT_EQ(tavinErrorOf([&] { Group(nestedGroup(levels), entities); }),
                  "Group g0 is merged from groups nested deeper than 32 levels")
            << levels;

    // Through a description, the nesting of the whole object is checked
    // first: deep groups and deep opaque variables alike.
    const std::string tooDeep = "The geometry description is nested deeper than 128 levels";
    nlohmann::json deepGroups = nlohmann::json::array();
    deepGroups.push_back(nestedGroup(100000));
    EXPECT_EQ(errorBuilding(boxesWith("boundaries", std::move(deepGroups))), tooDeep);
    EXPECT_EQ(errorBuilding(boxesWith("variables", nestedArrays(100000))), tooDeep);
    EXPECT_NO_THROW(GeometryData(boxesWith("variables", nestedArrays(100)), folder.str()));
}

TEST_F(DescriptionLimitsTest, WholeNumbersMustFitAnInt)
{
    const std::string rule = " must be a whole number from -2147483648 to 2147483647, got ";
    const struct
    {
        nlohmann::json id;
        std::string shown;
    } refused[] = {{3e43, "3e+43"}, {2147483648ll, "2147483648"}, {-2147483649ll, "-2147483649"}, {2.5, "2.5"}};
    for (const auto& c : refused) {
        nlohmann::json description = twoBoxesDescription(folder.str(), boxes);
        description["solids"][0]["id"] = c.id;
        EXPECT_EQ(errorBuilding(description), "Geometry description value \"id\"" + rule + c.shown) << c.shown;
        nlohmann::json group = groupRecord("body", {boxes.solids.front().first});
        group["id"] = c.id;
        EXPECT_EQ(errorBuilding(boxesWith("domains", nlohmann::json::array({group}))), "Geometry description value \"id\"" + rule + c.shown);
        EXPECT_EQ(errorBuilding(boxesWith("dimensions", c.id)), "Geometry description value \"dimensions\"" + rule + c.shown);
    }
    // A whole number written with a fraction part is still that number; a
    // text is the JSON library's type error, as before.
    nlohmann::json description = twoBoxesDescription(folder.str(), boxes);
    description["solids"][0]["id"] = 41.0;
    EXPECT_EQ(GeometryData(description, folder.str()).getEntity(boxes.solids.front().first)->getId(), 41);
    description["solids"][0]["id"] = "41";
    EXPECT_THROW(GeometryData(description, folder.str()), nlohmann::json::type_error);
    // Dimensions beyond 3 mean nothing.
    EXPECT_EQ(errorBuilding(boxesWith("dimensions", 7)),
              "Geometry description value \"dimensions\" must be a number from 0 to 3, got 7");
}

TEST_F(DescriptionLimitsTest, OperationArgumentsAreBounded)
{
    const struct
    {
        nlohmann::json element;
        std::string message;
    } cases[] = {
        {{{"function", "scale"}, {"scale", 1e300}},
         "Geometry description value \"scale\" must be a number from 1e-09 to 1e+09, got 1e+300"},
        {{{"function", "scale"}, {"scale", -1}},
         "Geometry description value \"scale\" must be a number from 1e-09 to 1e+09, got -1"},
        {{{"function", "scale"}, {"scale", 0}},
         "Geometry description value \"scale\" must be a number from 1e-09 to 1e+09, got 0"},
        {{{"function", "addAir"}, {"padding", -2}},
         "Geometry description value \"padding\" must be a number from 0 to 1e+09, got -2"},
        {{{"function", "addAir"}, {"padding", 1e300}},
         "Geometry description value \"padding\" must be a number from 0 to 1e+09, got 1e+300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorBuilding(boxesWith("operate", nlohmann::json::array({c.element}))), c.message) << c.element;

    // Called directly, scaling checks its factor the same way.
    GeometryData data(twoBoxesDescription(folder.str(), boxes), folder.str());
    EXPECT_EQ(tavinErrorOf([&] { data.scale(1e300); }),
              "Geometry description value \"scale\" must be a number from 1e-09 to 1e+09, got 1e+300");
}

// OCCT reports its failures with its own exception type, which is no
// std::exception: a description hands them on as our error, naming the file
// and the entity it was read for.
TEST_F(DescriptionLimitsTest, OcctFailuresBecomeOurError)
{
    std::filesystem::create_directories(folder.path() / "geometry" / "raw");
    std::ofstream(folder.path() / "geometry" / "raw" / "bad.brep") << fixtures::brepWithSingularLocation(folder.str());
    nlohmann::json description = emptyDescription();
    description["solids"] = {{{"name", "Bad"}, {"path", "geometry/raw/bad.brep"}}};
    const std::string message = errorBuilding(description);
    const std::string file = (folder.path() / "geometry" / "raw" / "bad.brep").string();
    EXPECT_EQ(message.rfind("Could not read BREP file " + file + " (Standard_ConstructionError", 0), 0u) << message;
    const std::string tail = " for entity Bad";
    EXPECT_TRUE(message.size() > tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0)
        << message;
}
