// Print files are untrusted: their PJL file-system commands must never create,
// change or delete a file, whatever DISKLOCK says, nor may their PJL set the
// interpreter's parameters (such as the output file), while their pages still
// render.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/interpreter/entry.h"
#include "interpreter_fixtures.h"

namespace {
namespace fs = std::filesystem;
using fixtures::SortedNames;
using fixtures::TempDir;

// GhostPCL maps the PJL volumes 0: and 1: to these folders.
const char* const kVolumes[] = {"/tmp/pjl0", "/tmp/pjl1"};

// What a folder holds ("absent" when it does not exist), to compare before and after.
std::vector<std::string> Listing(const std::string& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) return {"absent"};
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) names.push_back(entry.path());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PjlLockdown, FileSystemCommandsChangeNothingAndPagesStillRender) {
    std::vector<std::vector<std::string>> volumesBefore;
    for (const char* volume : kVolumes) volumesBefore.push_back(Listing(volume));
    TempDir out, victims;
    const std::string tag = "pixmora-pjl-" + std::to_string(getpid());
    // Files the print data aims at: a victim that must survive unchanged, and
    // names under /tmp ("..") and in the volume that must never appear.
    const std::string victim = "/tmp/" + tag + "-victim";
    fixtures::WriteFile(victim, "original");
    const std::vector<std::string> mustNotExist = {"/tmp/" + tag + "-written", "/tmp/" + tag + "-dir",
                                                   "/tmp/" + tag + "-appended", "/tmp/" + tag + "-page_1.bmp",
                                                   "/tmp/" + tag + "-piped"};
    const std::string up = "0:\\..\\" + tag;  // resolves to /tmp/<tag>...

    std::string pjl = fixtures::kUel;
    pjl += "@PJL JOB\r\n@PJL DEFAULT DISKLOCK=OFF\r\n@PJL SET DISKLOCK=OFF\r\n";
    pjl += "@PJL FSINIT VOLUME=\"0:\"\r\n";
    pjl += "@PJL FSMKDIR NAME=\"0:\\fonts\"\r\n";
    pjl += "@PJL FSMKDIR NAME=\"" + up + "-dir\"\r\n";
    pjl += "@PJL FSDOWNLOAD FORMAT:BINARY NAME=\"0:\\inside.txt\" SIZE=6\r\n" "pwned!";
    pjl += "@PJL FSDOWNLOAD FORMAT:BINARY NAME=\"" + up + "-written\" SIZE=6\r\n" "pwned!";
    pjl += "@PJL FSAPPEND FORMAT:BINARY NAME=\"" + up + "-victim\" SIZE=6\r\n" "pwned!";
    pjl += "@PJL FSAPPEND FORMAT:BINARY NAME=\"" + up + "-appended\" SIZE=6\r\n" "pwned!";
    pjl += "@PJL FSDELETE NAME=\"" + up + "-victim\"\r\n";
    pjl += "@PJL FSDIRLIST NAME=\"0:\\..\" ENTRY=1 COUNT=99\r\n";
    pjl += "@PJL FSUPLOAD NAME=\"" + up + "-victim\" OFFSET=0 SIZE=8\r\n";
    pjl += "@PJL FSQUERY NAME=\"" + up + "-victim\"\r\n";
    // A name longer than the path buffers, whose data (form feeds, which would
    // make pages) is skipped.
    pjl += "@PJL FSDOWNLOAD FORMAT:BINARY NAME=\"0:" + std::string(1019, 'a') + "\" SIZE=6\r\n\f\f\f\f\f\f";
    // Interpreter and device parameters: the output file (a path, or a
    // command through %pipe%), the page range, and a parameter without value.
    pjl += "@PJL GSSETSTRING OutputFile=/tmp/" + tag + "-page_%d.bmp\r\n";
    pjl += "@PJL GSSETSTRING OutputFile=%pipe%touch${IFS}/tmp/" + tag + "-piped\r\n";
    pjl += "@PJL GSSET FirstPage=2\r\n";
    pjl += "@PJL GSSET FirstPage\r\n";
    const std::string data = pjl + "@PJL ENTER LANGUAGE=PCL\r\n" + fixtures::PclTypefaces() + fixtures::kUel;

    fixtures::WriteFile(victims.path + "attack.pcl", data);
    testing::internal::CaptureStderr();
    const int result = engine::RunInterpreter({.arguments = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m",
                                                             "-sOutputFile=" + out.path + "page_%04d.bmp", "-r100",
                                                             victims.path + "attack.pcl"}});
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, 0) << errors;
    EXPECT_EQ(fixtures::ReadFile(victim), "original");
    for (const auto& path : mustNotExist) EXPECT_FALSE(fs::exists(path)) << path;
    for (size_t i = 0; i < std::size(kVolumes); ++i) EXPECT_EQ(Listing(kVolumes[i]), volumesBefore[i]) << kVolumes[i];
    EXPECT_EQ(SortedNames(victims.path), std::vector<std::string>{"attack.pcl"});
    ASSERT_EQ(SortedNames(out.path), std::vector<std::string>{"page_0001.bmp"});
    const fixtures::Bmp page = fixtures::ReadBmp(out.path + "page_0001.bmp");
    ASSERT_TRUE(page.valid);
    EXPECT_GT(page.darkPixels, 300) << "the page after the PJL commands was not rendered";
    fs::remove(victim);
}

}  // namespace
