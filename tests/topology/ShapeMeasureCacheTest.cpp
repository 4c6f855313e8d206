/*
 * Tests the shared ShapeMeasureCache used by the shape comparisons. Registering every edge of a
 * 200-face part must accept the same visits with the cache on as with it off. Comparisons from
 * four threads on a cold cache must match serial ones made with the cache off. A bounded cache
 * must empty itself when full. The fixture writes the part to STEP once per suite and reads it
 * afresh for each use, and each test starts with a cleared cache and leaves it enabled and
 * cleared.
 */
#include "topology/ShapeAlgorithms/ShapeMeasureCache.h"

#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <gtest/gtest.h>

#include <omp.h>

using namespace fixtures;

namespace {

// The 200-face part of the edge-registration benchmark, read from STEP like the
// scenarios read theirs; each call reads it afresh, so no run inherits the
// triangulations of another.
class BossPlate : public testing::Test
{
protected:
    // Runs once for the suite. The folder is held on the heap so it outlives each test, and
    // TearDownTestSuite deletes it.
    static void SetUpTestSuite()
    {
        folder = new TemporaryFolder();
        stepFile = folder->str() + "/boss_plate.step";
        ASSERT_TRUE(writeStepFile(bossPlate(97), stepFile));
    }
    static void TearDownTestSuite() { delete folder; }
    // Clearing before each test keeps entries from an earlier test from answering this one's
    // queries.
    void SetUp() override { ShapeMeasureCache::shared().clear(); }
    void TearDown() override
    {
        ShapeMeasureCache::shared().setEnabled(true);
        ShapeMeasureCache::shared().clear();
    }

    static TopoDS_Shape readPart() { return readStepFile(stepFile); }

    static std::vector<bool> registerWithCache(bool enabled)
    {
        ShapeMeasureCache::shared().setEnabled(enabled);
        // The two runs differ only in the shared cache's enabled flag, set before registering.
        return registerEdgeVisits(readPart(), isSameShape, haveSameMainType);
    }

    static TemporaryFolder* folder;
    static std::string stepFile;
};

TemporaryFolder* BossPlate::folder = nullptr;
std::string BossPlate::stepFile;

} // namespace

TEST_F(BossPlate, CachedRegistrationEqualsUncached)
{
    ASSERT_EQ(countSubShapes(readPart(), TopAbs_FACE), 200);
    std::vector<bool> uncached = registerWithCache(false);
    // With the cache off, registration stores no entries.
    EXPECT_EQ(ShapeMeasureCache::shared().size(), 0u);
    std::vector<bool> cached = registerWithCache(true);
    EXPECT_EQ(cached, uncached);
    // Every distinct edge is accepted exactly once.
    EXPECT_EQ(std::count(cached.begin(), cached.end(), true), countDistinctSubShapes(readPart(), TopAbs_EDGE));
    EXPECT_GT(ShapeMeasureCache::shared().size(), 0u);
}

TEST_F(BossPlate, ParallelComparisonsMatchSerialOnes)
{
    TopoDS_Shape part = readPart();
    std::vector<TopoDS_Shape> faces = subShapes(part, TopAbs_FACE);
    std::vector<TopoDS_Shape> edges = subShapes(part, TopAbs_EDGE);
    // 50 faces and 50 edges give a 100 x 100 matrix that includes face–edge pairs.
    std::vector<TopoDS_Shape> shapes(faces.begin(), faces.begin() + 50);
    shapes.insert(shapes.end(), edges.begin(), edges.begin() + 50);
    const int n = static_cast<int>(shapes.size());

    // First from several threads on a cold cache, then serially.
    std::vector<char> parallel(static_cast<size_t>(n) * n);
#pragma omp parallel for schedule(dynamic) num_threads(4)
    // Four threads with dynamic scheduling fill the cold cache at the same time, and each row of
    // the matrix is written by a single thread.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            parallel[static_cast<size_t>(i) * n + j] = isSameShape(shapes[i], shapes[j]);

    // With the cache off, the serial pass recomputes every answer, so a wrong entry stored during
    // the parallel pass would show as a mismatch.
    ShapeMeasureCache::shared().setEnabled(false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(parallel[static_cast<size_t>(i) * n + j], isSameShape(shapes[i], shapes[j])) << i << ", " << j;
}

TEST(ShapeMeasureCacheBounds, ClearsWhenFull)
{
    // With capacity 3, each moved copy of the edge is a new entry whose centre is i + 0.5. The
    // fourth copy finds three entries, so the cache is cleared before it is stored, leaving size
    // 1.
    ShapeMeasureCache cache(3);
    TopoDS_Shape edge = segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    for (int i = 0; i < 4; ++i) {
        gp_Trsf shift;
        shift.SetTranslation(gp_Vec(i, 0, 0));
        EXPECT_NEAR(cache.measuresOf(edge.Moved(TopLoc_Location(shift)), MeasureKind::LENGTH).centre.X(), i + 0.5,
                    1e-12);
        EXPECT_EQ(cache.size(), i < 3 ? i + 1u : 1u); // the fourth entry found the cache full
    }
}
