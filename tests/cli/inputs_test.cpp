#include "cli/inputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fakes.h"
#include "platform/files.h"

using cli::InputList;
using fakes::TempDir;
using Texts = std::vector<std::string>;

namespace {
void Touch(const std::string& path) {
    platform::CreateDirectoryPath(path);
    fakes::WriteFile(path, "PCL");
}
}  // namespace

TEST(IsSupportedInput, TheExtensionAloneDecides) {
    struct Case { const char* name; bool supported; };
    const Case cases[] = {
        {"a.pcl", true}, {"a.PCL", true}, {"a.pxl", true}, {"a.Px3", true}, {"a.prn", true},
        {"a.pcl.bak", false}, {"pcl", false}, {"a.pc", false}, {"/x.pcl/name", false}, {".pcl", true},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::IsSupportedInput(c.name), c.supported) << c.name;
}

TEST(AddInputArgument, FilesAndFoldersWithTheirRoots) {
    TempDir dir;
    for (const char* name : {"top/b.PCL", "top/a.prn", "top/C.pcl", "top/notes.txt", "top/.hidden.pcl",
                             "top/sub/z.pxl", "top/sub/deeper/y.px3", "top/Another/x.pcl"})
        Touch(dir.path + name);
    const std::string top = dir.path + "top/";
    ASSERT_EQ(mkfifo((top + "pipe.pcl").c_str(), 0600), 0);  // would block the interpreter
    ASSERT_EQ(symlink((top + "a.prn").c_str(), (top + "link.pcl").c_str()), 0);

    InputList flat;
    cli::AddInputArgument(dir.path + "top", false, flat);
    EXPECT_EQ(flat.InputFiles, (Texts{top + ".hidden.pcl", top + "a.prn", top + "b.PCL", top + "C.pcl", top + "link.pcl"}));
    EXPECT_EQ(flat.InputRoots, Texts(5, top));

    InputList tree;
    cli::AddInputArgument(dir.path + "top/", true, tree);
    EXPECT_EQ(tree.InputFiles, (Texts{top + ".hidden.pcl", top + "a.prn", top + "b.PCL", top + "C.pcl", top + "link.pcl",
                                      top + "Another/x.pcl", top + "sub/z.pxl", top + "sub/deeper/y.px3"}));
    EXPECT_EQ(tree.InputRoots, Texts(8, top));

    // A file given directly has the root "no"; a relative value is made absolute.
    InputList direct;
    ASSERT_EQ(chdir(top.c_str()), 0);
    cli::AddInputArgument("sub/z.pxl", true, direct);
    cli::AddInputArgument("notes.txt", true, direct);
    cli::AddInputArgument("*.pcl", true, direct);
    cli::AddInputArgument("missing.pcl", true, direct);
    cli::AddInputArgument("pipe.pcl", true, direct);
    cli::AddInputArgument("sub/z.pxl", true, direct);
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(direct.InputFiles, (Texts{top + "sub/z.pxl", top + "sub/z.pxl"}));
    EXPECT_EQ(direct.InputRoots, (Texts{"no", "no"}));
}

TEST(ScanFolderTree, LinkedFoldersAreNeverWalkedButLinkedFilesAreTaken) {
    TempDir dir;
    Touch(dir.path + "root/a.pcl");
    Touch(dir.path + "root/sub/b.pcl");
    Touch(dir.path + "outside/c.pcl");
    ASSERT_EQ(symlink((dir.path + "root").c_str(), (dir.path + "root/sub/loop").c_str()), 0);
    ASSERT_EQ(symlink("../sub", (dir.path + "root/sub/self").c_str()), 0);
    // Listed before "sub": the real folder still gives its files their path.
    ASSERT_EQ(symlink("sub", (dir.path + "root/a-link").c_str()), 0);
    ASSERT_EQ(symlink((dir.path + "outside").c_str(), (dir.path + "root/ext").c_str()), 0);
    ASSERT_EQ(symlink((dir.path + "root/sub").c_str(), (dir.path + "outside/back").c_str()), 0);
    ASSERT_EQ(symlink((dir.path + "outside/c.pcl").c_str(), (dir.path + "root/sub/linked.pcl").c_str()), 0);
    InputList found;
    std::string folder = dir.path + "root";
    cli::ScanFolderTree(folder, dir.path + "root/", found);
    EXPECT_EQ(folder, dir.path + "root/");
    EXPECT_EQ(found.InputFiles,
              (Texts{dir.path + "root/a.pcl", dir.path + "root/sub/b.pcl", dir.path + "root/sub/linked.pcl"}));

    // The folder named by -i may itself be a link.
    InputList viaLink;
    std::string linked = dir.path + "root/ext";
    cli::ScanFolderTree(linked, linked + "/", viaLink);
    EXPECT_EQ(viaLink.InputFiles, Texts{dir.path + "root/ext/c.pcl"});
}
