#include "cli/inputs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

    // A link to a file already taken is that file again: left out, and said.
    InputList flat;
    cli::AddInputArgument(dir.path + "top", false, flat);
    EXPECT_EQ(flat.InputFiles, (Texts{top + ".hidden.pcl", top + "a.prn", top + "b.PCL", top + "C.pcl"}));
    EXPECT_EQ(flat.InputRoots, Texts(4, top));
    EXPECT_EQ(flat.repeats, Texts{"morapixcli: " + top + "link.pcl: left out, the same file as " + top + "a.prn"});

    InputList tree;
    cli::AddInputArgument(dir.path + "top/", true, tree);
    EXPECT_EQ(tree.InputFiles, (Texts{top + ".hidden.pcl", top + "a.prn", top + "b.PCL", top + "C.pcl",
                                      top + "Another/x.pcl", top + "sub/z.pxl", top + "sub/deeper/y.px3"}));
    EXPECT_EQ(tree.InputRoots, Texts(7, top));

    // A file given directly has the root "no"; a relative value is made
    // absolute. A value that yields no file to convert says why, naming it as
    // given, and is kept with its full path and reason.
    InputList direct;
    ASSERT_EQ(mkdir((top + "empty").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((top + "folder.pcl").c_str(), 0700), 0);
    ASSERT_EQ(chdir(top.c_str()), 0);
    struct Step { const char* argument; std::string path; std::string why; };
    const std::string printNames = "(.pcl, .prn, .pxl or .px3)";
    const Step steps[] = {
        {"sub/z.pxl", "", ""},
        {"notes.txt", top + "notes.txt", "not a print file " + printNames},
        {"*.pcl", top + "*.pcl", "No such file or directory"},
        {"missing.pcl", top + "missing.pcl", "No such file or directory"},
        {"pipe.pcl", top + "pipe.pcl", "can't be read: not a regular file"},
        {"empty", top + "empty/", "no print file in this folder or its subfolders " + printNames},
        {"folder.pcl", top + "folder.pcl/", "no print file in this folder or its subfolders " + printNames},
        {"missing/a.pcl", top + "missing/a.pcl", "No such file or directory"},
        {"notes.txt/a.pcl", top + "notes.txt/a.pcl", "Not a directory"},
        {"", "", "an empty name"},
        // the same file again, by any name, is no refusal: it is left out
        {"sub/z.pxl", "", ""},
        {"./sub/../sub/z.pxl", "", ""},
    };
    std::vector<cli::RefusedInput> refused;
    for (const Step& step : steps) {
        const std::string said = cli::AddInputArgument(step.argument, true, direct);
        EXPECT_EQ(said, step.why.empty() ? "" : "morapixcli: " + std::string(step.argument) + ": " + step.why);
        if (!step.why.empty()) refused.push_back({step.argument, step.path, step.why});
    }
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(direct.InputFiles, Texts{top + "sub/z.pxl"});
    EXPECT_EQ(direct.InputRoots, Texts{"no"});
    ASSERT_EQ(direct.refused.size(), refused.size());
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_EQ(direct.refused[i].argument, refused[i].argument);
        EXPECT_EQ(direct.refused[i].path, refused[i].path);
        EXPECT_EQ(direct.refused[i].why, refused[i].why);
    }
    EXPECT_EQ(direct.repeats, (Texts{"morapixcli: sub/z.pxl: left out, named before",
                                     "morapixcli: ./sub/../sub/z.pxl: left out, the same file as " + top + "sub/z.pxl"}));

    // Without -d an empty folder says only "this folder".
    InputList none;
    EXPECT_EQ(cli::AddInputArgument(top + "empty", false, none),
              "morapixcli: " + top + "empty: no print file in this folder (.pcl, .prn, .pxl or .px3)");
}

// A file and the folder that holds it, or a hard link to it: one input, the
// first named; a folder whose only print file was named before is no refusal.
TEST(AddInputArgument, EachFileIsTakenOnceWhateverNamesItUnder) {
    TempDir dir;
    Touch(dir.path + "in/a.pcl");
    Touch(dir.path + "in/b.pcl");
    Touch(dir.path + "only/c.pcl");
    ASSERT_EQ(link((dir.path + "in/b.pcl").c_str(), (dir.path + "in/hard.pcl").c_str()), 0);
    InputList inputs;
    for (const std::string& argument : {dir.path + "in/a.pcl", dir.path + "only/c.pcl", dir.path + "in",
                                        dir.path + "only"})
        EXPECT_EQ(cli::AddInputArgument(argument, false, inputs), "") << argument;
    EXPECT_EQ(inputs.InputFiles, (Texts{dir.path + "in/a.pcl", dir.path + "only/c.pcl", dir.path + "in/b.pcl"}));
    EXPECT_EQ(inputs.InputRoots, (Texts{"no", "no", dir.path + "in/"}));
    EXPECT_EQ(inputs.repeats, (Texts{"morapixcli: " + dir.path + "in/a.pcl: left out, named before",
                                     "morapixcli: " + dir.path + "in/hard.pcl: left out, the same file as " +
                                         dir.path + "in/b.pcl",
                                     "morapixcli: " + dir.path + "only/c.pcl: left out, named before"}));
    EXPECT_TRUE(inputs.refused.empty());
}

// Root reads every file, so the refused read runs in a child that has given
// up root; as another user the test needs no child.
TEST(AddInputArgument, AFileThatCannotBeReadGivesTheSystemsReason) {
    TempDir dir;
    const std::string secret = dir.path + "secret.pcl";
    Touch(secret);
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        InputList inputs;
        const std::string said = cli::AddInputArgument(secret, false, inputs);
        _exit(said == "morapixcli: " + secret + ": can't be read: Permission denied" && inputs.InputFiles.empty() &&
                      inputs.refused.size() == 1
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScanFolder, LinkedFoldersAreNeverWalkedButLinkedFilesAreTaken) {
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
    cli::ScanFolder(folder, dir.path + "root/", true, found);
    EXPECT_EQ(folder, dir.path + "root/");
    EXPECT_EQ(found.InputFiles,
              (Texts{dir.path + "root/a.pcl", dir.path + "root/sub/b.pcl", dir.path + "root/sub/linked.pcl"}));

    // The folder named by -i may itself be a link.
    InputList viaLink;
    std::string linked = dir.path + "root/ext";
    cli::ScanFolder(linked, linked + "/", true, viaLink);
    EXPECT_EQ(viaLink.InputFiles, Texts{dir.path + "root/ext/c.pcl"});
}
