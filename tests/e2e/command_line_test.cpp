// morapixcli's command line as the shell hands it: every input it names is
// converted, every word it does not use is named, every failure says why.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli_fixture.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const Texts kQuick = {"-t", "png", "-x", "72", "-y", "72", "-g", "off"};
const std::string kUsage = "Usage: morapixcli -i INPUT... [OPTION]...; morapixcli -? lists the options.\n";

Texts Join(std::initializer_list<Texts> parts) {
    Texts all;
    for (const Texts& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Root may read and write anything, so refusals are tried by a child that
// runs as nobody; another user runs the program as it is.
Texts AsAnotherUser(const Texts& args) {
    if (getuid() != 0) return args;
    return Join({{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, args});
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(Morapixcli, CommandLinesAsTheShellHandsThem) {
    const std::string in = dir.path + "in/";
    MakePcl(in + "a.pcl", 1);
    const std::string page = ReadFile(in + "a.pcl");
    WriteFile(in + "b.pcl", page);
    WriteFile(in + "-dash.pcl", page);
    WriteFile(in + "say \"hi\".pcl", page);
    // A 400-character path, in folders of legal length.
    const std::string deep = in + std::string(200, 'd') + "/" + std::string(400 - in.size() - 207, 'e') + "/";
    WriteFile(deep + "c.pcl", page);
    ASSERT_EQ((deep + "c.pcl").size(), 400u);
    Texts hundred = {"-i"};
    Texts hundredOutputs;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "many/p" + std::to_string(1000 + i);
        WriteFile(in + name + ".pcl", page);
        hundred.push_back(in + name + ".pcl");
        hundredOutputs.push_back("p" + std::to_string(1000 + i) + "_0001.png");
    }

    struct Case {
        const char* what;
        Texts words;          // after the program's name; "OUT" stands for this case's output folder
        Texts converted;      // what the output folder holds afterwards
        std::string err;      // standard error, whole
        int status;
        std::string outStart = "";  // how standard output begins ("" = it is empty)
        std::string cwd = "";       // where the program runs ("" = here)
    };
    const Case cases[] = {
        {"words after an -i value are inputs", Join({{"-i", in + "a.pcl", in + "b.pcl", "-o", "OUT"}, kQuick}),
         {"a_0001.png", "b_0001.png"}, "", 0},
        {"100 inputs", Join({hundred, {"-o", "OUT"}, kQuick}), hundredOutputs, "", 0},
        {"a 400-character path", Join({{"-i", deep + "c.pcl", "-o", "OUT"}, kQuick}), {"c_0001.png"}, "", 0},
        {"values holding a double quote", Join({{"-i", in + "say \"hi\".pcl", "-o", "OUT/q \"o\""}, kQuick}),
         {"q \"o\""}, "", 0},
        {"a network-style folder is a folder", Join({{"-i", in + "a.pcl", "-o", "/OUT"}, kQuick}), {"a_0001.png"}, "", 0},
        {"numbers outside their range are moved in, and said so",
         Join({{"-i", in + "a.pcl", "-o", "OUT", "-x", "30", "-y", "9999", "-q", "0"}, kQuick}), {"a_0001.png"},
         "morapixcli: -x 30 is outside 72 to 600, so 72 is used\n"
         "morapixcli: -y 9999 is outside 72 to 600, so 600 is used\n"
         "morapixcli: -q 0 is outside 1 to 100, so 1 is used\n", 0},
        {"JPEG means JPG", Join({{"-i", in + "a.pcl", "-o", "OUT"}, kQuick, {"-t", "jpeg"}}), {"a_0001.jpg"}, "", 0},
        {"-- ends the options", Join({kQuick, {"-o", "OUT", "-i", "--", "-dash.pcl", "a.pcl"}}),
         {"-dash_0001.png", "a_0001.png"}, "", 0, "", in},
        {"no input named", {"report.pcl"}, {}, "morapixcli: \"report.pcl\": not an option, nor after an -i value\n" + kUsage, 2},
        {"options but no input", {"-t", "png"}, {}, kUsage, 2},
        {"an -i without its value", {"-i", "-d"}, {}, "morapixcli: \"-i\": no value follows it\n" + kUsage, 2},
        {"no words", {}, {}, "", 0, "Usage: morapixcli"},
        {"-?", {"-?"}, {}, "", 0, "Usage: morapixcli"},
        {"-h", {"-h"}, {}, "", 0, "Usage: morapixcli"},
        {"--help", {"--help"}, {}, "", 0, "Usage: morapixcli"},
        {"help and a conversion", Join({{"--help", "-i", in + "a.pcl", "-o", "OUT"}, kQuick}), {"a_0001.png"}, "", 0,
         "Usage: morapixcli"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir out;
        Texts words = c.words;
        for (std::string& word : words)
            if (word.rfind("OUT", 0) == 0 || word.rfind("/OUT", 0) == 0) word.replace(word.find("OUT"), 3, out.path);
        RunResult r = Cli(words, c.cwd);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(SortedNames(out.path), c.converted);
    }
    EXPECT_EQ(SortedNames(deep), Texts{"c.pcl"});
}

// A mistake on the command line costs nothing but a message: with -s and a
// good input beside it, nothing is converted, written or deleted.
TEST_F(Morapixcli, AUsageErrorStopsTheRunBeforeAnyWork) {
    MakePcl(dir.path + "a.pcl", 1);
    const std::string source = ReadFile(dir.path + "a.pcl");
    const std::string out = dir.path + "out";
    const std::string log = dir.path + "run.log";
    const Texts good = {"-i", dir.path + "a.pcl", "-s", "-o", out, "-g", log, "-x", "72", "-y", "72"};
    struct Case { const char* what; Texts words; std::string err; };
    const Case cases[] = {
        {"glued forms", {"-x300", "-tpng", "-sv"},
         "morapixcli: \"-x300\": the value follows as a word of its own (-x 300)\n"
         "morapixcli: \"-tpng\": the value follows as a word of its own (-t png)\n"
         "morapixcli: \"-sv\": each option is a word of its own\n"},
        {"an unknown letter, a lone dash and a bare word", {"-T", "-", "b.pcl"},
         "morapixcli: \"-T\": no such option\n"
         "morapixcli: \"-\": no option letter follows the \"-\"\n"
         "morapixcli: \"b.pcl\": not an option, nor after an -i value\n"},
        {"a missing value and an empty one", {"-c", "", "-q"},
         "morapixcli: \"-c\": its value is empty\nmorapixcli: \"-q\": no value follows it\n"},
        {"numbers that are not numbers", {"-q", "abc", "-x", "3e2", "-b", "eight"},
         "morapixcli: -q \"abc\": not a whole number\nmorapixcli: -x \"3e2\": not a whole number\n"
         "morapixcli: -b \"eight\": not a whole number\n"},
        {"names and codes outside their tables", {"-t", "webp", "-c", "zip", "-b", "16"},
         "morapixcli: -t \"webp\": not an image type (BMP, EMF, WMF, JPG, JPEG, PNG, GIF, PCX, TIF or TIFF)\n"
         "morapixcli: -c \"zip\": not a TIFF compression (NONE, LZW, JPG, JPEG, PACKBITS, G4, G3 or RLE)\n"
         "morapixcli: -b \"16\": not a colour depth (1, 3, 4, 7, 8 or 24)\n"},
        {"help asked for beside a mistake", {"-?", "-z"}, "morapixcli: \"-z\": no such option\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = Cli(Join({good, c.words}));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err + kUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(SortedNames(dir.path), Texts{"a.pcl"});
        EXPECT_EQ(ReadFile(dir.path + "a.pcl"), source);
        ExpectNoPagesLeft();
    }
}

TEST_F(Morapixcli, AShellPatternAfterIConvertsEveryFileItMatches) {
    for (const char* name : {"one.pcl", "two.pcl", "three.pcl"}) MakePcl(dir.path + name, 1);
    RunResult r = RunProgram({"/bin/sh", "-c", "exec \"$0\" -i *.pcl -t png -x 72 -y 72 -g off", kCli}, dir.path,
                             {{"TMPDIR", tmp.path}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(SortedNames(dir.path), (Texts{"one.pcl", "one_0001.png", "three.pcl", "three_0001.png", "two.pcl",
                                            "two_0001.png"}));
}

TEST_F(Morapixcli, EveryFailureSaysWhyAndNamesTheInput) {
    // The child may run as another user: it needs to read the inputs and
    // write its temporary pages.
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(tmp.path.c_str(), 0777), 0);
    MakePcl(dir.path + "a.pcl", 1);
    WriteFile(dir.path + "empty.pcl", "");
    WriteFile(dir.path + "pjl only.pcl", "\x1b%-12345X@PJL JOB\r\n@PJL EOJ\r\n\x1b%-12345X");
    WriteFile(dir.path + "secret.pcl", ReadFile(dir.path + "a.pcl"));
    ASSERT_EQ(chmod((dir.path + "secret.pcl").c_str(), 0600), 0);
    const std::string locked = dir.path + "locked/";
    fs::create_directory(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

    struct Case { const char* what; Texts args; std::string err; int status; };
    const Case cases[] = {
        {"an output folder that cannot be written", AsAnotherUser(Join({{kCli, "-i", dir.path + "a.pcl", "-o", locked}, kQuick})),
         "Can't write into the output folder " + locked + ": Permission denied; no image can be written there.\n"
         "morapixcli: " + dir.path + "a.pcl: can't write into the output folder " + locked + ": Permission denied\n", 1},
        {"an input's own folder that cannot be written", AsAnotherUser(Join({{kCli, "-i", dir.path + "a.pcl"}, kQuick})),
         "morapixcli: " + dir.path + "a.pcl: can't write into the output folder " + dir.path + ": Permission denied\n", 1},
        {"a named file that cannot be read", AsAnotherUser(Join({{kCli, "-i", dir.path + "secret.pcl", "-o", dir.path + "o"}, kQuick})),
         "morapixcli: " + dir.path + "secret.pcl: can't be read: Permission denied\nNo input file found.\n", 1},
        {"an empty file and one without a page",
         Join({{kCli, "-i", dir.path + "empty.pcl", dir.path + "pjl only.pcl", "-o", dir.path + "o"}, kQuick}),
         "morapixcli: " + dir.path + "empty.pcl: the file is empty\n"
         "morapixcli: " + dir.path + "pjl only.pcl: the print data holds no page\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = RunProgram(c.args, "", {{"TMPDIR", tmp.path}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(SortedNames(locked), Texts{});
}

// Every -i value is accounted for: one beside a good file that yields no
// file to convert is named, recorded in the run log with its reason, and makes
// the run fail, while the good file is still converted.
TEST_F(Morapixcli, EveryNamedInputIsAccountedFor) {
    // The child may run as another user: it reads the inputs and writes the
    // outputs, its log and its temporary pages.
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    ASSERT_EQ(chmod(tmp.path.c_str(), 0777), 0);
    MakePcl(dir.path + "a.pcl", 1);
    ASSERT_EQ(chmod((dir.path + "a.pcl").c_str(), 0644), 0);
    WriteFile(dir.path + "secret.pcl", ReadFile(dir.path + "a.pcl"));
    ASSERT_EQ(chmod((dir.path + "secret.pcl").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir.path + "pipe.pcl").c_str(), 0666), 0);
    WriteFile(dir.path + "notes.txt", "not print data");
    fs::create_directory(dir.path + "folder.pcl");
    const std::string out = dir.path + "out/";
    const std::string log = dir.path + "run.log";
    const std::string printNames = "(.pcl, .prn, .pxl or .px3)";
    struct Case { const char* what; std::string name; std::string shown; std::string why; };
    const Case cases[] = {
        {"a missing file", "missing.pcl", "missing.pcl", "No such file or directory"},
        {"a file that cannot be read", "secret.pcl", "secret.pcl", "can't be read: Permission denied"},
        {"a FIFO", "pipe.pcl", "pipe.pcl", "can't be read: not a regular file"},
        {"a file named with another extension", "notes.txt", "notes.txt", "not a print file " + printNames},
        {"a folder without a print file", "folder.pcl", "folder.pcl/", "no print file in this folder " + printNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(out);
        fs::remove(log);
        RunResult r = RunProgram(AsAnotherUser(Join({{kCli, "-i", "a.pcl", c.name, "-o", out, "-g", log},
                                                     {"-t", "png", "-x", "72", "-y", "72"}})),
                                 dir.path, {{"TMPDIR", tmp.path}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "morapixcli: " + c.name + ": " + c.why + "\n");
        EXPECT_EQ(SortedNames(out), Texts{"a_0001.png"});
        const std::string records = "Input=" + dir.path + c.shown + "\r\r\nOutput=" + out +
                                    "\r\r\nStatus=Failed\r\r\nReason=" + c.why + "\r\r\n" +
                                    "Input=" + dir.path + "a.pcl\r\r\nOutput=" + out + "\r\r\nStatus=Succeed\r\r\n";
        const std::string text = ReadFile(log);
        ASSERT_GT(text.size(), records.size());
        EXPECT_EQ(text.substr(text.size() - records.size()), records);
    }
}

// One file, one conversion: the same file named as itself, by another path
// and through its folder is converted once, -s deletes it once, and the
// repeats are said.
TEST_F(Morapixcli, TheSameFileNamedThreeWaysIsConvertedOnce) {
    MakePcl(dir.path + "a.pcl", 2);
    const std::string log = dir.path + "logs/run.log";
    RunResult r = Cli({"-i", "a.pcl", "./a.pcl", dir.path + "a.pcl", ".", "-s", "-o", "out", "-g", log, "-t", "png",
                       "-x", "72", "-y", "72"},
                      dir.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "morapixcli: ./a.pcl: left out, named before\n"
                     "morapixcli: " + dir.path + "a.pcl: left out, named before\n"
                     "morapixcli: " + dir.path + "a.pcl: left out, named before\n");
    EXPECT_EQ(SortedNames(dir.path), (Texts{"logs", "out"}));
    EXPECT_EQ(SortedNames(dir.path + "out"), (Texts{"a_0001.png", "a_0002.png"}));
    EXPECT_EQ(Count(ReadFile(log), "Input="), 1);
}

// A PCL XL error is said once, in the interpreter's words: its error name
// and operator, never the byte position alone; the run log has it as the
// input's Reason= line.
TEST_F(Morapixcli, APrintDataErrorIsSaidOnceWithTheInterpretersErrorAndOperator) {
    // A page whose SetCursor lacks its Point; the stream asks for error reports.
    std::string xl = ") HP-PCL XL;2;0\r\n";
    xl += std::string("\xd1\x58\x02\x58\x02\xf8\x89", 7);          // UnitsPerMeasure 600 600
    xl += std::string("\xc0\x00\xf8\x86\xc0\x03\xf8\x8f\x41", 9);  // Measure inch, ErrorReport 3, BeginSession
    xl += std::string("\xc0\x00\xf8\x88\xc0\x01\xf8\x82\x48", 9);  // OpenDataSource
    xl += std::string("\xc0\x00\xf8\x28\xc0\x00\xf8\x25\x43", 9);  // Orientation, MediaSize Letter, BeginPage
    xl += std::string("\x6b\x44\x49\x42", 4);                         // SetCursor alone, EndPage, Close, EndSession
    WriteFile(dir.path + "bad.pxl", xl);
    const std::string log = dir.path + "run.log";
    RunResult r = Cli({"-i", dir.path + "bad.pxl", "-o", dir.path + "out", "-s", "-g", log, "-t", "png"});
    EXPECT_EQ(r.status, 1);
    const std::string reason = "PCL XL error MissingAttribute in operator SetCursor";
    EXPECT_EQ(r.err, "morapixcli: " + dir.path + "bad.pxl: " + reason + "\n");
    EXPECT_TRUE(Exists(dir.path + "bad.pxl"));
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("Input=" + dir.path + "bad.pxl\r\r\nOutput=" + dir.path + "out/\r\r\nStatus=Failed\r\r\n"
                        "Reason=" + reason + "\r\r\n"),
              std::string::npos)
        << text;
}

TEST_F(Morapixcli, ARunStoppedAfterItsSecondInputKeepsTheirRecords) {
    MakePcl(dir.path + "a.pcl", 1);
    MakePcl(dir.path + "b.pcl", 1);
    MakePcl(dir.path + "c.pcl", 60);  // still rendering when the stop comes
    const std::string log = dir.path + "run.log";
    StartedProgram run = StartProgram({kCli, "-i", dir.path + "a.pcl", dir.path + "b.pcl", dir.path + "c.pcl", "-s",
                                       "-o", dir.path + "out", "-g", log, "-x", "150", "-y", "150"},
                                      "", {{"TMPDIR", tmp.path}});
    for (int i = 0; i < 3000 && Count(ReadFile(log), "Status=") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    RunResult r = WaitProgram(run);
    EXPECT_EQ(r.signal, SIGTERM);

    const std::string text = ReadFile(log);
    const std::string records = "Input=" + dir.path + "a.pcl\r\r\nOutput=" + dir.path + "out/\r\r\nStatus=Succeed\r\r\n" +
                                "Input=" + dir.path + "b.pcl\r\r\nOutput=" + dir.path + "out/\r\r\nStatus=Succeed\r\r\n";
    ASSERT_GT(text.size(), records.size());
    EXPECT_EQ(text.substr(text.size() - records.size()), records);
    EXPECT_EQ(Count(text, "\r\r\n"), 7);  // the date line and two records of three lines
    // -s deleted the two converted sources, and the log says so; the third stays.
    EXPECT_EQ(SortedNames(dir.path), (Texts{"c.pcl", "out", "run.log"}));
}

TEST_F(Morapixcli, ATerminalShowsOneLinePerInput) {
    MakePcl(dir.path + "a.pcl", 2);
    WriteFile(dir.path + "empty.pcl", "");
    // script gives the program a terminal for its output and error.
    const std::string command = "'" + kCli + "' -i a.pcl empty.pcl -t png -x 72 -y 72 -g off";
    RunResult r = RunProgram({"script", "-qec", command, "/dev/null"}, dir.path, {{"TMPDIR", tmp.path}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1/2 " + dir.path + "a.pcl: 2 pages, Succeed\r\n"
                     "morapixcli: " + dir.path + "empty.pcl: the file is empty\r\n"
                     "2/2 " + dir.path + "empty.pcl: 0 pages, Failed\r\n");
}
