// Print files made to hurt, run through morapixcli under a memory and time
// bound: each must end with a clear status and message, and leave nothing in
// the temporary page folder. Runs that could fill a disk get a small tmpfs of
// their own in a private mount namespace, never the machine's real folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "cli_fixture.h"

using namespace e2e;

namespace {

const std::string kUel = "\x1b%-12345X";
const std::string kPage = "\x1b" "E\x1b*p150x300YHello\r\n\f";
constexpr unsigned long long kGiB = 1ull << 30;
// The address space every run may take: the interpreter's own bound is about
// 1 GiB beyond its page buffer, plus the program and its libraries.
const RunLimits kLimits{3 * kGiB, 120, 240};

std::string Pjl(const std::string& commands, const std::string& pcl) {
    return kUel + commands + "@PJL ENTER LANGUAGE=PCL\r\n" + pcl + kUel;
}

// PCL XL, little-endian binding, one session with one page whose
// CustomMediaSize is side x side inches.
std::string PclXlCustomPage(float side) {
    std::string xl = ") HP-PCL XL;2;0\r\n";
    xl += std::string("\xd1\x58\x02\x58\x02\xf8\x89", 7);  // UnitsPerMeasure 600 600
    xl += std::string("\xc0\x00\xf8\x86\xc0\x00\xf8\x8f\x41", 9);  // Measure inch, ErrorReport none, BeginSession
    xl += std::string("\xc0\x00\xf8\x88\xc0\x01\xf8\x82\x48", 9);  // OpenDataSource
    xl += std::string("\xc0\x00\xf8\x28\xd5", 5);                  // Orientation portrait, CustomMediaSize
    char bytes[4];
    std::memcpy(bytes, &side, 4);
    xl.append(bytes, 4).append(bytes, 4);
    xl += std::string("\xf8\x2f\xc0\x00\xf8\x30\x43", 7);  // CustomMediaSizeUnits inch, BeginPage
    xl += std::string("\x44\x49\x42", 3);                  // EndPage, CloseDataSource, EndSession
    return xl;
}

// Eight PCL user-defined patterns whose headers claim 65535 x 65535 pixels.
std::string HugePatterns() {
    std::string pcl = "\x1b" "E";
    for (int id = 1; id <= 8; ++id) {
        const std::string header("\x00\x00\x01\x00\xff\xff\xff\xff", 8);
        const std::string data(24, '\x55');
        pcl += "\x1b*c" + std::to_string(id) + "G\x1b*c" + std::to_string(header.size() + data.size()) + "W" + header +
               data;
    }
    return pcl + "\x1b*c4Q\x1b*c1G\x1b*v4T\x1b*c600a600b0P\f";
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// A PCL 5 page with an automatic overlay macro, whose job ends inside a macro
// definition of definitionBytes bytes: at the end of the job the overlay runs
// while the definition is still open. A definition of a few hundred kilobytes
// made the interpreter free its buffer twice at tear-down.
std::string OverlayOverOpenMacroDefinition(std::size_t definitionBytes) {
    return "\x1b" "E\x1b&f1Y\x1b&f0XOverlay text\x1b&f1X"  // macro 1, defined
           "\x1b&f1Y\x1b&f4X"                               // macro 1 is the overlay
           "\x1b*p150x300YPage text"
           "\x1b&f2Y\x1b&f0X" +                             // macro 2, never ended
           std::string(definitionBytes, 'D');
}

// PCL XL whose streams run each other: stream k executes stream k-1 fan times,
// so the last one of levels streams runs fan^(levels-1) times the first, which
// is empty. Ten levels of 16 take hours, with no page and no input read.
std::string NestedStreams(int levels, int fan) {
    auto uint32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto name = [](int k) { return std::string("\xc8\xc0\x01", 3) + static_cast<char>('a' + k) + "\xf8\x8b"; };
    const std::string header = ") HP-PCL XL;2;0\n";
    std::string xl = ") HP-PCL XL;2;0\r\n";
    xl += std::string("\xd1\x58\x02\x58\x02\xf8\x89", 7);              // UnitsPerMeasure 600 600
    xl += std::string("\xc0\x00\xf8\x86\xc0\x00\xf8\x8f\x41", 9);      // Measure inch, ErrorReport none, BeginSession
    xl += std::string("\xc0\x00\xf8\x88\xc0\x01\xf8\x82\x48", 9);      // OpenDataSource
    for (int k = 0; k < levels; ++k) {
        std::string body = header;
        for (int i = 0; k > 0 && i < fan; ++i) body += name(k - 1) + "\x5e";  // ExecStream
        xl += name(k) + "\x5b";                                              // BeginStream
        xl += "\xc2" + uint32(body.size()) + "\xf8\x8c\x5c";                 // ReadStream
        xl += "\xfa" + uint32(body.size()) + body + "\x5d";                  // its data, EndStream
    }
    return xl + name(levels - 1) + "\x5e\x49\x42";  // ExecStream, CloseDataSource, EndSession
}

class HostileFiles : public Morapixcli {
protected:
    // One bounded run; its page folder's parent must be there, and empty.
    RunResult Bounded(const std::string& input, Texts extra = {}, std::map<std::string, std::string> env = {}) {
        Texts args = {kCli, "-i", input, "-o", out.path, "-x", "72", "-y", "72", "-g", log()};
        args.insert(args.end(), extra.begin(), extra.end());
        env.emplace("TMPDIR", tmp.path);
        RunResult r = RunProgram(args, "", env, kLimits);
        EXPECT_TRUE(Exists(PageParent())) << "the run made no page folder";
        ExpectNoPagesLeft();
        return r;
    }
    std::string log() const { return dir.path + "run.log"; }
    TempDir out;
};

TEST_F(HostileFiles, EndInBoundedTimeAndMemoryWithAMessage) {
    struct Case {
        const char* name;
        std::string data;
        int status;
        const char* message;  // a part of standard error
        int outputs;
        const char* linkTo = nullptr;  // the input is a link to this instead of holding data
    };
    const std::string overLongName = "\"0:" + std::string(1019, 'a') + "\"";
    const Case cases[] = {
        {"huge PJL paper",
         Pjl("@PJL SET PAPER=CUSTOM\r\n@PJL SET PAPERWIDTH=2000000\r\n@PJL SET PAPERLENGTH=2000000\r\n", kPage), 1,
         "pages are refused above 30000 pixels a side", 0},
        {"huge PCL XL page", PclXlCustomPage(10000), 1, "pages are refused above 30000 pixels a side", 0},
        {"patterns claiming 4 GB", HugePatterns(), 1, "", -1},
        // The line buffer grows by doubling and keeps 64 KiB; the PJL after it
        // and the page still count.
        {"4 MB PJL line", Pjl("@PJL COMMENT " + std::string(4 << 20, 'x') + "\r\n", kPage), 0, "", 1},
        // The download is refused before its name is read, and its data (form
        // feeds that would be pages) is skipped.
        {"over-long PJL file name",
         Pjl("@PJL FSDOWNLOAD FORMAT:BINARY NAME=" + overLongName + " SIZE=8\r\n" + std::string(8, '\f'), kPage), 0,
         "", 1},
        // The file ends inside a definition, so it has failed, and its one page,
        // still being drawn when the data ended, is not written.
        {"overlay over an open macro definition", OverlayOverOpenMacroDefinition(300000), 1,
         "the print data is cut short (inside a macro definition)", 0},
        // Stopped by the watchdog, here after 3 s.
        {"PCL XL streams nested 16 deep, 10 levels", NestedStreams(10, 16), 1,
         "hostile.pcl: the interpreter made no progress for 3 s", 0},
        // A regular file to stat, whose reading would go on for days.
        {"link to /proc/self/pagemap", "", 1, "unable to open", 0, "/proc/self/pagemap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.path + "hostile.pcl";
        std::filesystem::remove(input);
        if (c.linkTo != nullptr)
            std::filesystem::create_symlink(c.linkTo, input);
        else
            WriteFile(input, c.data);
        std::filesystem::remove_all(out.path);
        const RunResult r = Bounded(input, {}, {{"PIXMORA_TEST_WATCHDOG_SECONDS", "3"}});
        EXPECT_EQ(r.signal, 0) << "killed by a signal (crash, or over its time)";
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_LT(r.maxRssKiB, static_cast<long>(3 * kGiB / 2 / 1024));
        if (c.outputs >= 0) {
            EXPECT_EQ(Exists(out.path) ? SortedNames(out.path).size() : 0u, static_cast<size_t>(c.outputs));
        }
        EXPECT_NE(ReadFile(log()).find(c.status == 0 ? "Status=Succeed" : "Status=Failed"), std::string::npos);
    }
}

// An interpreter that crashes or hangs on one input (made to, through the
// interpreter program's test hook) costs that input only: with -s the inputs
// before and after it convert and go, it fails with its reason and stays, and
// the run log holds all three.
TEST_F(HostileFiles, AnInterpreterThatCrashesOrHangsCostsOneFileOnly) {
    struct Case {
        const char* fault;
        const char* reason;
    };
    for (const Case c : {Case{"crash", "bad.pcl: the interpreter stopped unexpectedly (signal 11)"},
                         Case{"hang", "bad.pcl: the interpreter made no progress for 3 s"}}) {
        SCOPED_TRACE(c.fault);
        const std::string first = dir.path + "first.pcl", bad = dir.path + "bad.pcl", last = dir.path + "last.pcl";
        MakePcl(first, 1);
        MakePcl(bad, 1);
        MakePcl(last, 2);
        std::filesystem::remove_all(out.path);
        std::filesystem::remove(log());
        const RunResult r = RunProgram({kCli, "-i", first, "-i", bad, "-i", last, "-o", out.path, "-x", "72", "-y",
                                        "72", "-t", "png", "-s", "-g", log()},
                                       "",
                                       {{"TMPDIR", tmp.path},
                                        {"PIXMORA_TEST_FAULT", std::string(c.fault) + ":" + bad},
                                        {"PIXMORA_TEST_WATCHDOG_SECONDS", "3"}},
                                       kLimits);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(SortedNames(out.path), (Texts{"first_0001.png", "last_0001.png", "last_0002.png"}));
        EXPECT_FALSE(Exists(first));
        EXPECT_TRUE(Exists(bad)) << "-s deleted the source of a failed file";
        EXPECT_FALSE(Exists(last));
        const std::string text = ReadFile(log());
        const std::size_t a = text.find("Input=" + first), b = text.find("Input=" + bad), z = text.find("Input=" + last);
        ASSERT_TRUE(a != std::string::npos && b != std::string::npos && z != std::string::npos) << text;
        EXPECT_NE(text.substr(a, b - a).find("Status=Succeed"), std::string::npos) << text;
        EXPECT_NE(text.substr(b, z - b).find("Status=Failed"), std::string::npos) << text;
        EXPECT_NE(text.substr(z).find("Status=Succeed"), std::string::npos) << text;
        ExpectNoPagesLeft();
    }
}

// A PCL XL document of five pages whose third page holds an operator that
// does not exist.
std::string PclXlWithBadThirdPage() {
    RunResult made = RunProgram({"sh", "-c",
                                 "printf '%%!PS\\n/Helvetica findfont 36 scalefont setfont\\n"
                                 "1 1 5 { 72 600 moveto 3 string cvs show showpage } for\\n' |"
                                 " gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pxlmono -sOutputFile=- -"});
    std::string xl = made.out;
    // Every page ends with its copy count and EndPage.
    const std::string endPage("\xf8\x31\x44", 3);
    std::size_t at = 0;
    for (int page = 0; page < 2 && at != std::string::npos; ++page) {
        at = xl.find(endPage, at);
        if (at != std::string::npos) at += endPage.size();
    }
    if (at == std::string::npos || at == 0) return "";
    // Into the third page, after its BeginPage: a tag no operator has.
    const std::size_t begin = xl.find('\x43', at);
    return begin == std::string::npos ? "" : xl.insert(begin + 1, "\xbf\xbf");
}

// The pages before the error are written; the page it broke off, and the page
// the interpreter draws to report the error, are not.
TEST_F(HostileFiles, AnErrorMidDocumentFailsTheFileKeepsItsPagesAndItsSource) {
    const std::string input = dir.path + "broken.pxl";
    const std::string xl = PclXlWithBadThirdPage();
    ASSERT_FALSE(xl.empty()) << "no PCL XL fixture";
    WriteFile(input, xl);
    const RunResult r = Bounded(input, {"-s", "-t", "png"});
    EXPECT_EQ(r.status, 1) << r.err;
    // Said once, naming the user's file and the interpreter's error.
    EXPECT_EQ(r.err.rfind("morapixcli: " + input + ": PCL XL error ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(Exists(input)) << "-s deleted the source of a failed file";
    EXPECT_EQ(SortedNames(out.path), (Texts{"broken_0001.png", "broken_0002.png"}));
    EXPECT_NE(ReadFile(log()).find("Status=Failed"), std::string::npos);
}

// PCL XL: two whole pages, then a third cut short after its BeginPage and
// the start of an attribute list.
std::string PclXlCutInThirdPage() {
    const std::string page = std::string("\xc0\x00\xf8\x28\xc0\x02\xf8\x25\x43", 9)  // A4 portrait, BeginPage
                             + std::string("\xc1\x01\x00\xf8\x31\x44", 6);           // PageCopies 1, EndPage
    const std::string whole = PclXlCustomPage(8.5f);  // a session with one page; without its last two operators
    return whole.substr(0, whole.size() - 2) + page + page.substr(0, 9) + std::string("\xd1\x58\x02", 3);
}

// Files that are not whole print data are refused or failed, never counted as
// converted: the source stays where it is even with -s.
TEST_F(HostileFiles, OtherFormatsAndCutShortPrintDataFailAndKeepTheirSource) {
    const std::string raster = dir.path + "raster.pcl";
    MakePcl(raster, 2, {"--raster"});
    std::string cutRaster = ReadFile(raster);
    // Into the data of a raster row of the second page.
    const std::size_t row = cutRaster.find("\x1b*b2700W", cutRaster.size() * 3 / 4);
    ASSERT_NE(row, std::string::npos);
    cutRaster.resize(row + 9 + 100);
    const std::string kRefused = "not a PCL or PCL XL print file";
    struct Case {
        const char* name;
        std::string data;
        std::string message;  // after the input's path in standard error
        int outputs;          // the pages completed before the cut are written
    };
    const Case cases[] = {
        {"doc.pcl", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n",
         ": " + kRefused + " (a PDF document)", 0},
        {"photo.pcl", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 25),
         ": " + kRefused + " (a PNG image)", 0},
        {"archive.pcl", std::string("PK\x03\x04\x14\0\0\0\0\0", 10) + "page.pcl",
         ": " + kRefused + " (a ZIP archive)", 0},
        {"postscript.prn",
         kUel + "@PJL JOB\r\n\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS\n(Hello) show showpage\n" + kUel,
         ": " + kRefused + " (PJL language POSTSCRIPT)", 0},
        {"cut.pxl", PclXlCutInThirdPage(), ": the print data is cut short (inside a PCL XL operator or its data)", 2},
        {"cut-raster.pcl", cutRaster, ": the print data is cut short (inside a data transfer)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.path + c.name;
        WriteFile(input, c.data);
        std::filesystem::remove_all(out.path);
        const RunResult r = Bounded(input, {"-s", "-t", "png"});
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(input + c.message), std::string::npos) << r.err;
        EXPECT_TRUE(Exists(input)) << "-s deleted the source of a failed file";
        const std::size_t outputs = Exists(out.path) ? SortedNames(out.path).size() : 0;
        EXPECT_EQ(outputs, static_cast<std::size_t>(c.outputs));
        EXPECT_NE(ReadFile(log()).find("Status=Failed"), std::string::npos);
    }
}

// A page of a thousand copies: each copy is a page file that waits for the
// encoder as pages do, so the page folder holds a few pages at any time
// (the interpreter's backlog is 8), and every copy is converted.
TEST_F(HostileFiles, AThousandCopiesOfAPageNeverFillThePageFolder) {
    const std::string input = dir.path + "copies.pcl";
    WriteFile(input, "\x1b" "E\x1b&l1000XOne page\f");
    std::atomic<bool> done{false};
    std::size_t most = 0;
    std::thread watcher([&] {
        while (!done) {
            std::error_code error;
            for (const auto& folder : std::filesystem::directory_iterator(PageParent(), error)) {
                std::size_t pages = 0;
                for (const auto& file : std::filesystem::directory_iterator(folder.path(), error))
                    if (file.path().filename().string().starts_with("page_")) ++pages;
                most = std::max(most, pages);
            }
        }
    });
    const RunResult r = RunProgram({kCli, "-i", input, "-o", out.path, "-x", "10", "-y", "10", "-g", "off"}, "",
                                   {{"TMPDIR", tmp.path}}, kLimits);
    done = true;
    watcher.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SortedNames(out.path).size(), 1000u);
    EXPECT_GT(most, 0u) << "the page folder was never seen";
    EXPECT_LE(most, 8u);
    ExpectNoPagesLeft();
}

// Runs morapixcli in a mount namespace of its own with a tmpfs of sizeMiB at a
// private folder: the temporary folder lies in it when tempInside, else in the
// test's own, and the outputs always do. Reports what was left there.
struct SmallDiskRun {
    RunResult run;
    bool skipped = false;
    std::string leftInPageFolder;
    long outputs = -1;
    unsigned long long freeKiB = 0;
};

SmallDiskRun RunOnSmallDisk(const std::string& input, int sizeMiB, bool tempInside, const std::string& outsideTemp,
                            Texts extra) {
    TempDir mountPoint;
    const std::string script =
        "mount -t tmpfs -o size=" + std::to_string(sizeMiB) +
        "m pixmora-test \"$1\" || exit 99\n"
        "disk=$1; temp=$2; shift 2\n"
        "mkdir -p \"$temp\" \"$disk/out\"\n"
        "TMPDIR=$temp \"$@\" -o \"$disk/out\"; status=$?\n"
        "echo \"left:$(ls -A \"$temp\"/qelt-*/ 2>&1 | tr '\\n' ' ')\"\n"
        "echo \"outputs:$(ls -A \"$disk/out\" | wc -l)\"\n"
        "echo \"free:$(df -k --output=avail \"$disk\" | tail -n 1)\"\n"
        "exit $status\n";
    Texts args = {"unshare", "-rm", "sh", "-c", script, "sh", mountPoint.path,
                  tempInside ? mountPoint.path + "tmp" : outsideTemp, kCli, "-i", input, "-x", "72", "-y", "72",
                  "-g", "off"};
    args.insert(args.end(), extra.begin(), extra.end());
    SmallDiskRun result;
    result.run = RunProgram(args, "", {}, kLimits);
    if (result.run.status == 99 || result.run.err.find("unshare") != std::string::npos) {
        result.skipped = true;
        return result;
    }
    std::istringstream lines(result.run.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("left:", 0) == 0) result.leftInPageFolder = line.substr(5);
        if (line.rfind("outputs:", 0) == 0) result.outputs = std::stol(line.substr(8));
        if (line.rfind("free:", 0) == 0) result.freeKiB = std::stoull(line.substr(5));
    }
    return result;
}

TEST_F(HostileFiles, EndlessPagesAndCopiesStopBeforeTheDiskIsFull) {
    // A 48 MiB disk keeps half of itself free (the 64 MiB least reserve is
    // more than it has); a page at 72 dpi takes 1.4 MiB.
    constexpr int kDiskMiB = 48;
    constexpr unsigned long long kReserveKiB = kDiskMiB * 1024 / 2;
    struct Case {
        const char* name;
        std::string data;
        bool tempInside;  // else only the outputs are on the small disk
        Texts extra;
        int status;
        long outputs;  // -1: any number
    };
    const Case cases[] = {
        {"a real ten-page document fits", "\x1b" "E" + Repeat("Page\f", 10), true, {}, 0, 10},
        {"32767 copies", "\x1b" "E\x1b&l32767XOne page\f", true, {}, 1, 0},
        {"PJL COPIES=200", Pjl("@PJL SET COPIES=200\r\n", kPage), true, {}, 1, 0},
        // Pages are encoded and removed as they come, so the outputs are what
        // runs out of room: those written before stay, the file fails.
        {"thousands of form feeds", "\x1b" "E" + Repeat("x\f", 3000), true, {}, 1, -1},
        {"uncompressed outputs of a long document", "\x1b" "E" + Repeat("x\f", 40), false, {"-t", "bmp"}, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.path + "pages.pcl";
        WriteFile(input, c.data);
        const SmallDiskRun r = RunOnSmallDisk(input, kDiskMiB, c.tempInside, tmp.path, c.extra);
        if (r.skipped) GTEST_SKIP() << "no private tmpfs here: " << r.run.err;
        EXPECT_EQ(r.run.signal, 0);
        EXPECT_EQ(r.run.status, c.status) << r.run.err;
        if (c.status != 0) {
            // The input is named, and the file system by a folder the user knows, not the private page folder.
            EXPECT_NE(r.run.err.find(input + ": not enough free space in "), std::string::npos) << r.run.err;
            EXPECT_EQ(r.run.err.find("qelt-"), std::string::npos) << r.run.err;
        }
        if (c.outputs >= 0) {
            EXPECT_EQ(r.outputs, c.outputs);
        }
        EXPECT_GE(r.freeKiB, kReserveKiB) << "the reserve was not kept";
        EXPECT_EQ(r.leftInPageFolder, "") << "the page folder's parent is missing, or holds a page folder";
    }
}

}  // namespace
