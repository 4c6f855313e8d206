// Telling and checking the input files.
#include "CommandErrorCheck.h"
#include "app/InputFiles.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {


// The temporary ofstream closes at the end of the statement, so the one-byte file is complete and
// readable before its path is returned.
std::string touch(const TemporaryFolder& folder, const std::string& name)
{
    const std::string path = (folder.path() / name).string();
    std::ofstream(path) << "x";
    return path;
}

} // namespace

TEST(InputFiles, KindsByExtensionInAnyCase)
{
    // Upper, lower and mixed case all map to the same kind, and a folder in the path does not
    // change the result.
    const std::vector<std::pair<std::string, InputKind>> cases{
        {"a.step", InputKind::Step},         {"A.STP", InputKind::Step},     {"dir/b.Step", InputKind::Step},
        {"c.iges", InputKind::Iges},         {"c.IGS", InputKind::Iges},     {"d.brep", InputKind::Brep},
        {"d.BRP", InputKind::Brep},          {"e.json", InputKind::Description}, {"f.msh", InputKind::GmshMesh},
        {"f.MSH", InputKind::GmshMesh},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(inputKindOf(path), kind) << path;
    EXPECT_TRUE(isCad(InputKind::Step) && isCad(InputKind::Iges) && isCad(InputKind::Brep));
    EXPECT_FALSE(isCad(InputKind::Description) || isCad(InputKind::GmshMesh));
}

TEST(InputFiles, OtherExtensionsAreUnsupportedFormats)
{
    // "part.step.bak" shows that only the last extension counts, "part" has no extension, and
    // ".step" is a name that is only an extension; each of them is refused.
    for (const char* path : {"part.geo", "part.stl", "part", "part.step.bak", ".step"}) {
        const auto [status, message] = refusalOf([&] { inputKindOf(path); });
        EXPECT_EQ(status, 1) << path;
        // rfind(prefix, 0) == 0 checks only that the message starts with the path and the reason;
        // anything after them is not pinned.
        EXPECT_EQ(message.rfind(std::string(path) + ": unsupported input format", 0), 0u) << message;
    }
}

TEST(InputFiles, MissingFoldersAndUnreadableFilesAreNamed)
{
    TemporaryFolder folder;
    const std::string missing = (folder.path() / "missing.step").string();
    EXPECT_EQ(refusalOf([&] { checkReadable(missing); }), std::make_pair(1, missing + ": no such file"));
    // The folder carries a CAD extension, so its kind is accepted and only checkReadable can
    // refuse it.
    std::filesystem::create_directory(folder.path() / "folder.step");
    const std::string asFolder = (folder.path() / "folder.step").string();
    EXPECT_EQ(refusalOf([&] { checkReadable(asFolder); }), std::make_pair(1, asFolder + ": is a folder, not a file"));
    const std::string existing = touch(folder, "part.step");
    EXPECT_EQ(refusalOf([&] { checkReadable(existing); }).first, 0);
    if (geteuid() != 0) { // root reads anything
        std::filesystem::permissions(existing, std::filesystem::perms::none);
        EXPECT_EQ(refusalOf([&] { checkReadable(existing); }), std::make_pair(1, existing + ": cannot be read"));
    }
}

TEST(InputFiles, SeveralInputsMustAllBeCad)
{
    TemporaryFolder folder;
    const std::string a = touch(folder, "a.step"), b = touch(folder, "b.brep"), mesh = touch(folder, "m.msh"),
                      description = touch(folder, "d.json");
    // The kinds come back in the order the paths were given.
    EXPECT_EQ(checkInputs({a, b}), (std::vector<InputKind>{InputKind::Step, InputKind::Brep}));
    EXPECT_EQ(checkInputs({mesh}), (std::vector<InputKind>{InputKind::GmshMesh}));
    // Mixing a mesh, or a description, with CAD files gives exit status 2, a usage error, unlike
    // the status 1 that a bad file gives.
    EXPECT_EQ(refusalOf([&] { checkInputs({a, mesh}); }).first, 2);
    EXPECT_EQ(refusalOf([&] { checkInputs({description, a}); }).first, 2);
    // A missing file is named before the mixture is looked at.
    const auto missing = refusalOf([&] { checkInputs({a, (folder.path() / "gone.msh").string()}); });
    EXPECT_EQ(missing.first, 1);
    EXPECT_NE(missing.second.find("gone.msh: no such file"), std::string::npos);
}
