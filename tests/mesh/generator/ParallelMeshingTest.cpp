// Meshing in worker processes: the mesh does not depend on how many
// processes made it, and a worker that crashes, exits or hangs fails its
// entity by name and leaves no process behind.
#include "MeshGeneratorFixtures.h"

#include "common/TestSupport.h"
#include "mesh/generator/MeshGenerator.h"
#include "mesh/model/Element.h"
#include "mesh/model/Mesh.h"
#include "mesh/model/MeshEntity.h"
#include "mesh/model/Node.h"
#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/MeshParameters.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

using namespace generatorFixtures;

namespace {

// Three 10 mm cubes in a row, touching: three solids sharing two faces.
TopoDS_Shape threeCubes()
{
    TopTools_ListOfShape cubes;
    for (int i = 0; i < 3; ++i)
        cubes.Append(BRepPrimAPI_MakeBox(gp_Pnt(10.0 * i, 0, 0), 10, 10, 10).Shape());
    return fuseShapes(cubes);
}

// Three 40 x 1.2 strips side by side in z = 0: faces with long boundaries,
// enough segments at a fine size for the faces to go to workers too.
TopoDS_Shape threeStrips()
{
    TopTools_ListOfShape strips;
    for (int i = 0; i < 3; ++i)
        strips.Append(BRepBuilderAPI_MakeFace(gp_Pln(), 40.0 * i, 40.0 * (i + 1), 0, 1.2).Shape());
    return fuseShapes(strips);
}

struct JobsRun
{
    std::shared_ptr<Mesh> mesh;
    int workers = 0;
};

// fineFace: the name of a face given a record of its own at a fifth of the
// sizes (empty: every entity on the default record).
JobsRun meshWithJobs(const TopoDS_Shape& shape, double maxh, double minh, int jobs, const std::string& fineFace = {})
{
    auto generator = registeredGenerator(shape, maxh, minh);
    if (!fineFace.empty()) {
        auto fine = std::make_shared<MeshParameters>();
        fine->setMaxH(maxh / 5);
        fine->setMinH(minh / 5);
        generator->setEntityParameters(fine, entityNamed(*generator, fineFace));
    }
    generator->setJobs(jobs);
    JobsRun run;
    run.mesh = generator->generate();
    run.workers = generator->getWorkerUsage().workers;
    return run;
}

// Nodes by number with their coordinates bit for bit, elements by number
// with their type, nodes and entity.
void expectSameMesh(const Mesh& expected, const Mesh& actual, const std::string& what)
{
    ASSERT_EQ(actual.getNodeCount(), expected.getNodeCount()) << what;
    ASSERT_EQ(actual.getElementCount(), expected.getElementCount()) << what;
    int nodesDiffering = 0;
    for (std::size_t i = 0; i < expected.nodeList().size(); ++i) {
        const Node& a = *expected.nodeList()[i];
        const Node& b = *actual.nodeList()[i];
        nodesDiffering += a.getId() != b.getId() || a.getX() != b.getX() || a.getY() != b.getY() || a.getZ() != b.getZ();
    }
    EXPECT_EQ(nodesDiffering, 0) << what;
    int elementsDiffering = 0;
    for (std::size_t i = 0; i < expected.elementList().size(); ++i) {
        const Element& a = *expected.elementList()[i];
        const Element& b = *actual.elementList()[i];
        bool same = a.getId() == b.getId() && a.getType() == b.getType()
                    && a.getEntity()->getName() == b.getEntity()->getName();
        const auto nodesA = a.getNodes(), nodesB = b.getNodes();
        same = same && nodesA.size() == nodesB.size();
        for (std::size_t k = 0; same && k < nodesA.size(); ++k)
            same = nodesA[k]->getId() == nodesB[k]->getId();
        elementsDiffering += !same;
    }
    EXPECT_EQ(elementsDiffering, 0) << what;
}

// True when this process has no child, running or unreaped.
bool noChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

class ParallelMeshing : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(temp.folder().path() / "tavin"); }

    ScopedTempFolder temp;
};

} // namespace

TEST_F(ParallelMeshing, MeshIsTheSameWhateverTheNumberOfJobs)
{
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
        double maxh, minh;
        std::string fineFace;
    } cases[] = {
        {"three cubes (solids in workers)", threeCubes(), 2.5, 0.5, ""},
        {"three cubes, one face finer", threeCubes(), 2.5, 0.5, "Face_1"},
        {"three strips (faces in workers)", threeStrips(), 0.1, 0.02, ""},
    };
    for (const auto& c : cases) {
        const JobsRun one = meshWithJobs(c.shape, c.maxh, c.minh, 1, c.fineFace);
        const JobsRun two = meshWithJobs(c.shape, c.maxh, c.minh, 2, c.fineFace);
        const JobsRun three = meshWithJobs(c.shape, c.maxh, c.minh, 3, c.fineFace);
        EXPECT_EQ(one.workers, 0) << c.name;
        EXPECT_GT(two.workers, 0) << c.name;
        EXPECT_GT(three.workers, two.workers) << c.name;
        EXPECT_GT(one.mesh->getElementCount(), 0u) << c.name;
        expectSameMesh(*one.mesh, *two.mesh, c.name);
        expectSameMesh(*one.mesh, *three.mesh, c.name);
        // Again with two: the order in which workers finish changes nothing.
        expectSameMesh(*one.mesh, *meshWithJobs(c.shape, c.maxh, c.minh, 2, c.fineFace).mesh, c.name);
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

TEST_F(ParallelMeshing, FailingWorkerFailsItsEntityByNameAndLeavesNoProcess)
{
    const struct
    {
        const char* name;
        std::function<void()> failure;
        double timeLimit;
        std::string reason;
    } cases[] = {
        {"crash", [] { std::raise(SIGSEGV); }, 0, "it was killed by signal 11"},
        {"exit", [] { ::_exit(3); }, 0, "it exited with status 3"},
        {"hang", [] { for (;;) ::pause(); }, 1, "it exceeded its time limit of 1 s"},
        {"exception", [] { throw tavin_exception("no tetrahedra today"); }, 0, "no tetrahedra today"},
    };
    for (const auto& c : cases) {
        auto generator = registeredGenerator(threeCubes(), 2.5, 0.5);
        generator->setJobs(2);
        generator->setWorkerTimeLimit(c.timeLimit);
        generator->setWorkerHook([&c](const TopoEntity& entity) {
            if (entity.getName() == "Solid_2")
                c.failure();
        });
        std::string message;
        try {
            generator->generate();
        } catch (const std::exception& error) {
            message = error.what();
        }
        EXPECT_NE(message.find("Solid_2"), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
        EXPECT_TRUE(noChildLeft()) << c.name;
    }
}

TEST_F(ParallelMeshing, WorkerTimeLimitMustNotBeNegative)
{
    MeshGenerator generator(threeCubes());
    EXPECT_THROW(generator.setWorkerTimeLimit(-1), tavin_exception);
}
