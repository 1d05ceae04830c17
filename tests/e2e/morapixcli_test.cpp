// morapixcli end to end: real GhostPCL, real librendix, PCL files made by
// pclgen, images checked with independent readers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli_fixture.h"
#include "image_probe.h"

using namespace e2e;
using Texts = std::vector<std::string>;

namespace {

// ImageMagick's view of one image (frame of a multi-page file).
std::string Identify(const std::string& path, const std::string& format) {
    // EXPECT rather than ASSERT, so a failed run is recorded but its output is still returned and
    // the test goes on.
    RunResult r = RunProgram({"identify", "-format", format, path});
    EXPECT_EQ(r.status, 0) << path << ": " << r.err;
    return r.out;
}

// The width of the page-number bar pclgen draws at the top of each page.
int BarWidth(const std::string& image, int dpi) {
    // The bar lies 1 to 1.2 inches below the top of the page; nothing else is
    // drawn between 0.9 and 1.3 inches.
    const int top = dpi * 9 / 10, height = dpi * 2 / 5;
    // At 72 dpi this crops 576x28+0+64. The +repage drops the crop offset, and -threshold makes
    // the image pure black and white. -trim then cuts the white margin, so %w is the bar's width.
    // atoi yields 0 when nothing numeric is printed.
    RunResult r = RunProgram({"convert", image, "-crop", std::to_string(dpi * 8) + "x" + std::to_string(height) + "+0+" +
                                                      std::to_string(top),
                       "+repage", "-threshold", "50%", "-trim", "-format", "%w", "info:"});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::atoi(r.out.c_str());
}

}  // namespace

TEST_F(Morapixcli, EveryTypeAndDepthOpensInAnIndependentReader) {
    const std::string input = dir.path + "one.pcl";
    MakePcl(input, 1);
    struct Case { const char* type; const char* depth; const char* ext; const char* expected; };
    // A letter page at 100 dpi: 850 x 1100 pixels. GIF stores no resolution.
    const Case cases[] = {
        {"BMP", "24", "bmp", "850x1100 100 24"},     {"BMP", "8", "bmp", "850x1100 100 8"},
        {"BMP", "4", "bmp", "850x1100 100 4"},       {"BMP", "1", "bmp", "850x1100 100 1"},
        {"PNG", "24", "png", "850x1100 100 24"},     {"PNG", "8", "png", "850x1100 100 8"},
        {"PNG", "7", "png", "850x1100 100 8 grey"},  {"PNG", "3", "png", "850x1100 100 4 grey"},
        {"PNG", "1", "png", "850x1100 100 1"},
        {"JPG", "24", "jpg", "850x1100 100 24"},     {"JPG", "7", "jpg", "850x1100 100 8 grey"},
        {"JPG", "1", "jpg", "850x1100 100 24"},      // JPEG keeps only 24 and 7
        {"GIF", "24", "gif", "850x1100 0 8"},        {"GIF", "3", "gif", "850x1100 0 4"},
        {"GIF", "1", "gif", "850x1100 0 1"},
        {"TIF", "24", "tif", "850x1100 100 24"},     {"TIF", "8", "tif", "850x1100 100 8"},
        {"TIF", "7", "tif", "850x1100 100 8 grey"},  {"TIF", "1", "tif", "850x1100 100 1"},
        {"PCX", "24", "pcx", "850x1100 100 24"},     {"PCX", "8", "pcx", "850x1100 100 8"},
        {"PCX", "4", "pcx", "850x1100 100 4"},       {"PCX", "1", "pcx", "850x1100 100 1"},
        {"EMF", "24", "emf", "850x1100 100 emf"},    {"WMF", "24", "wmf", "850x1100 100 wmf"},
        {"WMF", "1", "wmf", "850x1100 100 wmf"},
    };
    // Reading the table: -b 7 is expected as 8-bit grey, PNG -b 3 as 4-bit grey, and JPEG -b 1 as
    // plain 24.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " -b " + c.depth);
        // Each case writes to its own folder, so every output is named one_0001 rather than
        // numbered around an earlier file.
        const std::string out = dir.path + "out-" + c.type + c.depth + "/";
        RunResult r = Cli({"-i", input, "-o", out, "-t", c.type, "-b", c.depth, "-c", "lzw", "-x", "100", "-y", "100",
                           "-g", "off"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(DescribeImage(out + "one_0001." + c.ext), c.expected);
    }
    ExpectNoPagesLeft();
}

TEST_F(Morapixcli, MultiPageTiffKeepsThePageOrder) {
    const std::string input = dir.path + "long report.pcl";
    MakePcl(input, 13);
    RunResult r = Cli({"-i", input, "-t", "tif", "-m", "-c", "lzw", "-x", "72", "-y", "72", "-g", "off"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string tif = dir.path + "long report.tif";
    // %n prints the frame count once per frame, so only the first "13\n" is compared.
    EXPECT_EQ(Identify(tif, "%n\n").substr(0, 3), "13\n");
    int previous = 0;
    for (int page = 0; page < 13; ++page) {
        int width = BarWidth(tif + "[" + std::to_string(page) + "]", 72);
        // The bar for page n is expected to be n × 30 pixels at 300 dpi, scaled to 72 dpi: page 1
        // gives 7 and page 13 gives 93, within 2 pixels.
        EXPECT_NEAR(width, (page + 1) * 30 * 72 / 300, 2) << "page " << page + 1;
        // Strict growth checks that the pages keep their order, not only that there are 13 of
        // them.
        EXPECT_GT(width, previous);
        previous = width;
    }
    ExpectNoPagesLeft();
}

TEST_F(Morapixcli, OutputNamesNumberingAndOverwrite) {
    const std::string input = dir.path + "report.pcl";
    MakePcl(input, 2);
    const Texts args = {"-i", input, "-t", "png", "-x", "72", "-y", "72", "-g", "off"};
    ASSERT_EQ(Cli(args).status, 0);
    // Each page gets the input's stem plus _0001, _0002 and so on.
    EXPECT_EQ(SortedNames(dir.path), (Texts{"report.pcl", "report_0001.png", "report_0002.png"}));
    ASSERT_EQ(Cli(args).status, 0);
    // A second run writes nothing over taken names; it adds a three-digit counter to each:
    // report_0001 becomes report_0001001.
    EXPECT_EQ(SortedNames(dir.path), (Texts{"report.pcl", "report_0001.png", "report_0001001.png", "report_0002.png",
                                            "report_0002001.png"}));
    // -w writes over the existing names.
    WriteFile(dir.path + "report_0001.png", "stale");
    Texts overwrite = args;
    overwrite.push_back("-w");
    ASSERT_EQ(Cli(overwrite).status, 0);
    // With -w the count stays at 5, so the existing names are written in place rather than new
    // ones added.
    EXPECT_EQ(SortedNames(dir.path).size(), 5u);
    EXPECT_NE(ReadFile(dir.path + "report_0001.png"), "stale");

    // A dangling link counts as taken: it is never written through.
    ASSERT_EQ(symlink((dir.path + "elsewhere.png").c_str(), (dir.path + "report_0002002.png").c_str()), 0);
    ASSERT_EQ(symlink((dir.path + "elsewhere.png").c_str(), (dir.path + "report_0001002.png").c_str()), 0);
    ASSERT_EQ(Cli(args).status, 0);
    // 0001001 exists and 0001002 is a dangling link, so page 1 has to fall through to 0001003.
    EXPECT_TRUE(Exists(dir.path + "report_0001003.png"));
    // The link's target is never created, so nothing was written through either link.
    EXPECT_FALSE(Exists(dir.path + "elsewhere.png"));

    // Numbering goes on past 999.
    const std::string multi = dir.path + "m/";
    // Fills report001 to report999 plus report.tif, so a multi-page (-m) run with no -t has only
    // report1000.tif left.
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        snprintf(name, sizeof name, "report%03d.tif", n);
        WriteFile(multi + name, "");
    }
    WriteFile(multi + "report.tif", "");
    ASSERT_EQ(Cli({"-i", input, "-o", multi, "-m", "-x", "72", "-y", "72", "-g", "off"}).status, 0);
    // Both pages of the two-page input land in that one file.
    EXPECT_EQ(Identify(multi + "report1000.tif", "%n\n").substr(0, 2), "2\n");
}

TEST_F(Morapixcli, FolderTreesWithKeptStructure) {
    const std::string in = dir.path + "data/";
    MakePcl(in + "a.pcl", 1);
    MakePcl(in + "x/data/b.PRN", 1, {"--pjl"});
    MakePcl(in + "x/c.pxl.bak", 1);
    struct Case { Texts options; Texts expected; };
    // With -d and -# the nested b.PRN keeps its relative folder; with -d alone it lands flat;
    // without -d only the top-level a is expected. Each case checks that the expected names exist
    // and does not list the folder.
    const Case cases[] = {
        {{"-d", "-#"}, {"a_0001.tif", "x/data/b_0001.tif"}},
        {{"-d"}, {"a_0001.tif", "b_0001.tif"}},
        {{"-#"}, {"a_0001.tif"}},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so outputs of earlier cases cannot satisfy later ones.
        TempDir out;
        Texts args = {"-i", in, "-o", out.path, "-x", "72", "-y", "72", "-g", "off"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Cli(args).status, 0);
        Texts found;
        for (const std::string& expected : c.expected)
            if (Exists(out.path + expected)) found.push_back(expected);
        EXPECT_EQ(found, c.expected);
    }
    // A relative -o lies below the current folder; a file given twice is converted once.
    RunResult r = Cli({"-i", "data/a.pcl", "-i", "data/a.pcl", "-o", "rel/out", "-d", "-#", "-g", "off"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    // The repeated input is reported on stderr, yet the status stays 0.
    EXPECT_EQ(r.err, "morapixcli: data/a.pcl: left out, named before\n");
    EXPECT_EQ(SortedNames(dir.path + "rel/out"), (Texts{"a_0001.tif"}));
}

TEST_F(Morapixcli, RunLogBytes) {
    const std::string input = dir.path + "in put%1.pcl";
    const std::string empty = dir.path + "empty.pcl";
    MakePcl(input, 1);
    WriteFile(empty, "");
    // logs/new does not exist yet, so reading the log afterwards shows the run created the
    // folders.
    const std::string log = dir.path + "logs/new/run.log";
    RunResult r = Cli({"-i", input, "-i", empty, "-g", log, "-x", "72", "-y", "72"});
    // One failed input gives status 1 even though the other input converted.
    EXPECT_EQ(r.status, 1);  // the empty file yields no page
    const std::string text = ReadFile(log);
    // Each input gets Input, Output and Status lines, plus Reason on failure, each ending
    // "\r\r\n". With no -o, Output is the input's folder.
    const std::string lines = "Input=" + input + "\r\r\nOutput=" + dir.path + "\r\r\nStatus=Succeed\r\r\n" +
                              "Input=" + empty + "\r\r\nOutput=" + dir.path + "\r\r\nStatus=Failed\r\r\nReason=the file is empty\r\r\n";
    ASSERT_GT(text.size(), lines.size());
    // Only the tail is compared, because the log begins with a timestamp line.
    EXPECT_EQ(text.substr(text.size() - lines.size()), lines);
    int y, mo, d, h, mi, s;
    char tail[4] = {};
    // The first line must be a "YYYY/MM/DD H:MM:SS" stamp followed directly by the three
    // line-ending bytes. %3c stores exactly three characters without a terminator, and tail[3]
    // stays zero from its initializer.
    EXPECT_EQ(sscanf(text.c_str(), "%4d/%2d/%2d %d:%2d:%2d%3c", &y, &mo, &d, &h, &mi, &s, tail), 7);
    EXPECT_STREQ(tail, "\r\r\n");
    // The space and percent sign in the input name pass into the output name unchanged.
    EXPECT_TRUE(Exists(dir.path + "in put%1_0001.tif"));

    // -g off writes no log at all; without -g the dated log lies beside the program.
    TempDir quiet;
    MakePcl(quiet.path + "q.pcl", 1);
    ASSERT_EQ(Cli({"-i", quiet.path + "q.pcl", "-g", "off", "-x", "72", "-y", "72"}).status, 0);
    // Only the input and its page remain, so -g off wrote no log file here either.
    EXPECT_EQ(SortedNames(quiet.path), (Texts{"q.pcl", "q_0001.tif"}));
    ASSERT_EQ(Cli({"-i", quiet.path + "q.pcl", "-x", "72", "-y", "72"}).status, 0);
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char name[32];
    strftime(name, sizeof name, "%Y_%m_%d.log", &local);
    // The default log is named after today's local date, for example 2_digit fields as
    // YYYY_MM_DD.log, in kProgramFolder, and receives the same Input line.
    EXPECT_NE(ReadFile(kProgramFolder + name).find("Input=" + quiet.path + "q.pcl\r\r\n"), std::string::npos);
}

TEST_F(Morapixcli, ExitStatusAndMessages) {
    struct Case { Texts args; int status; std::string out; std::string err; };
    MakePcl(dir.path + "a.pcl", 1);
    // No arguments and -? print usage to stdout with status 0. Options without -i give status 2
    // and a one-line usage on stderr. A missing input gives 1. An unwritable log path (a.pcl is a
    // file, so a.pcl/run.log cannot be made) still exits 0 with a message.
    const Case cases[] = {
        {{}, 0, "Usage: morapixcli", ""},
        {{"-?"}, 0, "Usage: morapixcli", ""},
        {{"-x", "300"}, 2, "", "Usage: morapixcli -i INPUT... [OPTION]...; morapixcli -? lists the options.\n"},
        {{"-i", dir.path + "a.pcl", "-g", "off", "-x", "72", "-y", "72"}, 0, "", ""},  // success prints nothing
        {{"-i", dir.path + "missing.pcl"}, 1, "", "morapixcli: " + dir.path + "missing.pcl: No such file or directory\n"
                                                 "No input file found.\n"},
        {{"-i", dir.path + "a.pcl", "-g", dir.path + "a.pcl/run.log"}, 0, "", "Can't write the run log: "},
    };
    for (const Case& c : cases) {
        RunResult r = Cli(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.status, c.status);
        // Only prefixes are compared here; an empty expectation below demands a fully empty
        // stream.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        }
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        }
    }

    // Without the encoder library beside it (or anywhere else) nothing runs.
    MakePcl(dir.path + "b.pcl", 1);
    const std::string lonely = dir.path + "lonely/morapixcli";
    // The copied binary sits in a folder with nothing beside it, and the emptied LD_LIBRARY_PATH
    // leaves the loader no other place to find librendix.
    WriteFile(lonely, ReadFile(kCli));
    chmod(lonely.c_str(), 0755);
    RunResult r = RunProgram({lonely, "-i", dir.path + "b.pcl"}, "", {{"LD_LIBRARY_PATH", ""}});
    // Status 2, the exact message and no output page show that the run stopped before converting.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Can't find dynamic library: librendix.so,please reinstall!\n");
    EXPECT_FALSE(Exists(dir.path + "b_0001.tif"));
}

TEST_F(Morapixcli, NamesThatLookLikeSwitchesAreReadAsFiles) {
    // Each name begins with text that an interpreter command line could take as a switch, a
    // response file or a format placeholder; the input is passed with a leading ./ prefix.
    for (const char* name : {"-sOutputFile=x.pcl", "-dFoo.pcl", "@list.pcl", "%d.pcl"}) {
        SCOPED_TRACE(name);
        TempDir here;
        MakePcl(here.path + name, 1);
        RunResult r = Cli({"-i", std::string("./") + name, "-t", "png", "-x", "72", "-y", "72", "-g", "off"}, here.path);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string stem = std::string(name).substr(0, std::string(name).size() - 4);
        // The stem drops the four-character .pcl, and exactly two entries remain, so nothing else
        // was written in the folder.
        EXPECT_EQ(SortedNames(here.path), (Texts{name, stem + "_0001.png"}));
    }
    ExpectNoPagesLeft();
}

TEST_F(Morapixcli, DeleteSourceOnlyWhenEveryOutputWasWritten) {
    const std::string input = dir.path + "a.pcl";
    MakePcl(input, 2);
    WriteFile(dir.path + "blocker", "a file where the output folder should be");
    // blocker is a regular file, so blocker/out cannot be made; the run fails and -s must leave
    // the input in place.
    RunResult failed = Cli({"-i", input, "-o", dir.path + "blocker/out", "-s", "-x", "72", "-y", "72", "-g", "off"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(Exists(input));

    RunResult ok = Cli({"-i", input, "-o", dir.path + "out", "-s", "-x", "72", "-y", "72", "-g", "off"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Here both pages were written, so -s removes the input.
    EXPECT_FALSE(Exists(input));
    EXPECT_EQ(SortedNames(dir.path + "out"), (Texts{"a_0001.tif", "a_0002.tif"}));
    ExpectNoPagesLeft();
}

TEST_F(Morapixcli, PageFoldersArePrivateAndRemoved) {
    MakePcl(dir.path + "a.pcl", 3);
    ASSERT_EQ(Cli({"-i", dir.path + "a.pcl", "-x", "72", "-y", "72", "-g", "off"}).status, 0);
    struct stat st;
    // lstat rather than stat, so a symlink at that path would not pass as a directory.
    ASSERT_EQ(lstat(PageParent().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write or enter the page folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ExpectNoPagesLeft();
}

// Pages are encoded and removed while the interpreter renders the next ones,
// and the interpreter waits while too many wait in the page folder. A later
// read of the input that holds many short pages must not leave it waiting for
// pages nobody was told of: the watchdog would stop it.
TEST_F(Morapixcli, ManyPagesInOneReadAreAllConverted) {
    const std::string input = dir.path + "short-pages.pcl";
    // ESC E starts the input, and the form feed ends the first page.
    std::string data = "\x1b" "Efirst page\f";
    // Commands that mark nothing, read for a while: the first page is
    // encoded and removed meanwhile.
    while (data.size() < (2u << 20)) data += "\x1b*p0X";
    // Pages 2 to 41 add 40 one-character pages after the long stretch, so 41 pages are expected in
    // all.
    for (int page = 2; page <= 41; ++page) data += "x\f";
    WriteFile(input, data);
    const std::string out = dir.path + "out/";
    const RunResult r = Cli({"-i", input, "-o", out, "-t", "png", "-x", "72", "-y", "72", "-g", "off"}, "",
                            {{"PIXMORA_TEST_WATCHDOG_SECONDS", "10"}});
    EXPECT_EQ(r.status, 0) << r.err;
    // Exists keeps SortedNames away from a folder that was never made; a stalled run shows as
    // fewer than 41 files.
    EXPECT_EQ(Exists(out) ? SortedNames(out).size() : 0u, 41u);
    ExpectNoPagesLeft();
}

TEST_F(Morapixcli, OpensTheLastOutputFolderWithXdgOpen) {
    TempDir fakeBin;
    const std::string record = fakeBin.path + "opened";
    // The fake xdg-open writes its arguments, one per line, to a .tmp file and then renames it, so
    // the poll below never reads a half-written record.
    WriteFile(fakeBin.path + "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp'\nmv '" + record +
                                             ".tmp' '" + record + "'\n");
    chmod((fakeBin.path + "xdg-open").c_str(), 0755);
    MakePcl(dir.path + "first/a.pcl", 1);
    MakePcl(dir.path + "sec ond/b.pcl", 1);
    // The fake folder comes first in PATH, so its xdg-open is found before any real one.
    const std::string path = fakeBin.path + ":" + std::string(getenv("PATH"));
    RunResult r = Cli({"-i", dir.path + "first/a.pcl", "-i", dir.path + "sec ond/b.pcl", "-v", "-x", "72", "-y", "72",
                       "-g", "off"},
                      "", {{"PATH", path}});
    ASSERT_EQ(r.status, 0) << r.err;
    // The record is polled for up to 100 × 50 ms, 5 seconds, rather than expected the moment the
    // CLI exits.
    for (int i = 0; i < 100 && !Exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(record), "file://" + dir.path + "sec%20ond/\n");
}
