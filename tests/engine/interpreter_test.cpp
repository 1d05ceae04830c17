// engine::RunInterpreter end to end: real GhostPCL, real print files, BMP pages.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <string>
#include <thread>
#include <vector>

#include "engine/interpreter/entry.h"
#include "engine/files/page_files.h"
#include "interpreter_fixtures.h"

namespace {
using fixtures::Bmp;
using fixtures::SortedNames;
using fixtures::TempDir;

struct Outcome {
    int result = 0;
    int pageCount = -7;
    int fileNumber = -7;
    std::string errors;  // what the call wrote to standard error
};

// Renders inputs the way the converter does: NOPAUSE, bmp16m, the page pattern
// "<folder>page_%04d.bmp" and the resolution.
Outcome Render(const std::string& folder, const std::vector<std::string>& inputs,
           const std::string& resolution = "150", bool counters = true, engine::PagesWrittenSink pagesWritten = {}) {
    // The arguments are laid out like a command line: the program name first, then the same
    // switches the converter passes, ending with "-r" and the resolution, so "150" gives "-r150"
    // and "200x100" gives "-r200x100".
    std::vector<std::string> args = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m",
                                     "-sOutputFile=" + folder + "page_%04d.bmp", "-r" + resolution};
    // Inputs go after the switches, in the order given, so a test may put switches among its
    // inputs (as "-LPCLXL" and "-dDisableFAPI" are put below) and they reach the interpreter
    // before the input file.
    args.insert(args.end(), inputs.begin(), inputs.end());

    // pageCount and fileNumber start at -7, a value the interpreter itself never reports here, so
    // an Outcome can show whether the call wrote the counters at all.
    Outcome run;
    // Seeded from the -7 defaults: when counters is false the interpreter gets nullptr, seen is
    // never written, and the Outcome reads -7 for both.
    engine::InterpreterCounters seen{.pageCount = run.pageCount, .fileNumber = run.fileNumber};
    // Capture must start before the call, and GetCapturedStderr below both ends it and returns the
    // text, so each Outcome holds only this call's standard error.
    testing::internal::CaptureStderr();
    run.result = engine::RunInterpreter({.arguments = std::move(args),
                                         .pagesWritten = std::move(pagesWritten),
                                         .counters = counters ? &seen : nullptr});
    run.errors = testing::internal::GetCapturedStderr();
    run.pageCount = seen.pageCount;
    run.fileNumber = seen.fileNumber;
    return run;
}

// Builds the full path of page n the way the "%04d" pattern names it: n = 3 gives folder.path +
// "page_0003.bmp". The folder path is joined without a separator, so it has to end in one.
std::string Page(const TempDir& folder, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "page_%04d.bmp", n);
    return folder.path + name;
}

// The expected sorted listing of an output folder with n pages: for n = 2 it is "page_0001.bmp",
// "page_0002.bmp"; for n = 0 it is empty, as the PJL-only case expects.
std::vector<std::string> PageNames(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page_%04d.bmp", i);
        names.push_back(name);
    }
    return names;
}

TEST(RunInterpreter, RendersPclTextAs24BitBmpAtTheRequestedResolution) {
    struct Case {
        const char* resolution;
        int width, height;  // US letter in dots
    };
    // Sizes are US letter, 8.5 by 11 inches, times the dots per inch: at 150, 1275 by 1650; at
    // 300, 2550 by 3300. "200x100" sets the two directions apart: 8.5 × 200 = 1700 wide, 11 × 100
    // = 1100 high.
    for (const Case c : {Case{"150", 1275, 1650}, Case{"300", 2550, 3300}, Case{"200x100", 1700, 1100}}) {
        SCOPED_TRACE(c.resolution);
        TempDir in, out;
        fixtures::WriteFile(in.path + "text.pcl", fixtures::PclTypefaces());
        const Outcome run = Render(out.path, {in.path + "text.pcl"}, c.resolution);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.errors, "");
        // After a call with one input file the counters read fileNumber 2 and pageCount 0; with
        // two inputs (see CountsFilesAcrossOneCall) fileNumber is 3.
        EXPECT_EQ(run.fileNumber, 2);
        EXPECT_EQ(run.pageCount, 0);
        ASSERT_EQ(SortedNames(out.path), PageNames(1));
        const Bmp bmp = fixtures::ReadBmp(Page(out, 1));
        ASSERT_TRUE(bmp.valid);
        EXPECT_EQ(bmp.bitsPerPixel, 24);
        EXPECT_EQ(bmp.width, c.width);
        EXPECT_EQ(bmp.height, c.height);
        // A threshold of dark pixels tells a page with drawn text from a blank page of the right
        // size.
        EXPECT_GT(bmp.darkPixels, 500) << "no text was drawn";
    }
}

TEST(RunInterpreter, RendersEveryKindOfInputPageByPage) {
    // PclXl's data comes from running Ghostscript; if it came back empty, the two cases built from
    // it would fail for a reason that has nothing to do with the interpreter, so the test stops
    // here with that reason.
    ASSERT_FALSE(fixtures::PclXl(2).empty()) << "Ghostscript's pxlmono device failed";
    struct Case {
        const char* name;
        std::string data;
        int pages;
    };
    const std::vector<Case> cases = {
        {"text in several typefaces", fixtures::PclTypefaces(), 1},
        {"three pages with form feeds", fixtures::PclPages(3), 3},
        {"rectangle fill", fixtures::PclRectangle(), 1},
        {"HP-GL/2", fixtures::PclHpgl(), 1},
        {"PJL-wrapped PCL", fixtures::PjlJob("PCL", fixtures::PclPages(2)), 2},
        {"PCL XL from Ghostscript", fixtures::PclXl(2), 2},
        {"bare PCL XL recognised by its header", fixtures::BarePclXl(2), 2},
        {"PJL-wrapped PCL XL", fixtures::PjlJob("PCLXL", fixtures::BarePclXl(1)), 1},
        {"PCL then PCL XL in one file",
         fixtures::PjlJob("PCL", fixtures::PclPages(1)) + fixtures::PjlJob("PCLXL", fixtures::BarePclXl(2)), 3},
        {"plain text without any header is read as PCL", "Plain words, no header at all.\r\n\f", 1},
        {"PJL only", fixtures::kUel + "@PJL JOB\r\n@PJL SET COPIES=2\r\n@PJL EOJ\r\n" + fixtures::kUel, 0},
    };
    // Each case gets fresh input and output folders, so the page listing checked below holds only
    // that case's pages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir in, out;
        fixtures::WriteFile(in.path + "input.prn", c.data);
        const Outcome run = Render(out.path, {in.path + "input.prn"});
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.fileNumber, 2);
        EXPECT_EQ(run.pageCount, 0);
        // The exact listing also proves no extra page was written, such as a blank one for
        // PJL-only data, where c.pages is 0.
        ASSERT_EQ(SortedNames(out.path), PageNames(c.pages));
        for (int i = 1; i <= c.pages; ++i) {
            const Bmp bmp = fixtures::ReadBmp(Page(out, i));
            ASSERT_TRUE(bmp.valid) << "page " << i;
            EXPECT_GT(bmp.darkPixels, 200) << "page " << i << " is blank";
        }
    }
}

// Line ends, blanks and "@pjl" in lower case between a job-start escape and
// the PJL commands are no page content: the job is one page on its own paper.
TEST(RunInterpreter, BlankLinesAmongPjlCommandsStayWithPjl) {
    // The escape is split into two literals because "\x1bE" would be read as one hex escape, E
    // being a hex digit; the same split appears wherever ESC is followed by a letter from A to F.
    const std::string pcl = "\x1b" "E\x1b&l26AHello\f";  // A4
    const std::string xl = fixtures::PclXlBlankPage(2);   // A4
    const std::string enterPcl = "@PJL ENTER LANGUAGE=PCL\r\n", enterXl = "@PJL ENTER LANGUAGE=PCLXL\r\n";
    struct Case {
        std::string name;
        std::string data;
    };
    std::vector<Case> cases;
    // Each gap is placed between the job-start escape and an ENTER LANGUAGE command; every kind of
    // blank must be skipped as PJL, not taken as the start of PCL page data.
    const std::pair<const char*, std::string> gaps[] = {
        {"one CR LF", "\r\n"},           {"two CR LF", "\r\n\r\n"}, {"three CR LF", "\r\n\r\n\r\n"},
        {"one LF", "\n"},                 {"two LF", "\n\n"},         {"three LF", "\n\n\n"},
        {"blanks and tabs", " \t \r\n  \n"},
    };
    // Every gap is tried before both a PCL and a PCL XL job, since each language is entered
    // through its own path.
    for (const auto& [gap, bytes] : gaps) {
        cases.push_back({std::string(gap) + ", PCL", fixtures::kUel + bytes + enterPcl + pcl});
        cases.push_back({std::string(gap) + ", PCL XL", fixtures::kUel + bytes + enterXl + xl});
    }
    cases.push_back({"blank lines between commands",
                     fixtures::kUel + "@PJL JOB\r\n\r\n\r\n@PJL SET RESOLUTION=600\r\n \r\n" + enterPcl + pcl});
    cases.push_back({"lower-case prefix", fixtures::kUel + "\r\n\r\n@pjl enter language=pcl\r\n" + pcl});
    cases.push_back({"blank lines before a later job's commands",
                     fixtures::kUel + "@PJL EOJ\r\n" + fixtures::kUel + "\r\n\r\n" + enterXl + xl});
    cases.push_back({"blank lines before a PCL XL stream recognised by its header",
                     fixtures::kUel + "\r\n\r\n\n" + xl});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir in, out;
        // A closing UEL is appended to every case: without it the data ends inside its job, which
        // is reported as cut short with result 1 (see OnlyTheCompletedPagesOfWholeDataAreWritten).
        fixtures::WriteFile(in.path + "job.prn", c.data + fixtures::kUel);
        const Outcome run = Render(out.path, {in.path + "job.prn"});
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(SortedNames(out.path), PageNames(1));
        const Bmp bmp = fixtures::ReadBmp(Page(out, 1));
        // Both pages ask for A4, which at 150 dpi is 1240 by 1753; a page on the letter size of
        // 1275 by 1650 shows that the job's paper choice was lost.
        EXPECT_EQ(bmp.width, 1240) << "not A4 at 150 dpi";
        EXPECT_EQ(bmp.height, 1753);
    }
}

TEST(RunInterpreter, AnErrorInALaterJobKeepsEarlierPagesAndGoesOn) {
    // Job 1: one PCL page. Job 2: PCL XL whose stream breaks off into garbage.
    // Job 3: one more PCL page.
    const std::string broken = ") HP-PCL XL;2;0\r\n\xc0\x00\xf8\x86\xc0\x03\xf8\x89\x41\xff\xff\xff\xfe\x13\x37";
    // The three jobs follow one another in one file; only the middle one is broken, so pages
    // before and after it show that the error stays within its own job.
    const std::string data = fixtures::PjlJob("PCL", fixtures::PclPages(1)) + fixtures::PjlJob("PCLXL", broken) +
                             fixtures::PjlJob("PCL", fixtures::PclPages(1));
    TempDir in, out;
    fixtures::WriteFile(in.path + "jobs.pcl", data);
    const Outcome run = Render(out.path, {in.path + "jobs.pcl"});
    // Result 1, not -1: the call ran to the end of its input and reports the error in the print
    // data through its return value and messages.
    EXPECT_EQ(run.result, 1) << "processed, with an error in the print data";
    EXPECT_NE(run.errors.find("Warning interpreter exited with error code "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Flushing to end of job\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.fileNumber, 2);
    // Job 1's page and job 3's: the page PCL XL draws to report its error is
    // no page of the document.
    ASSERT_EQ(SortedNames(out.path), PageNames(2));
    // The second page file holds job 3's page, since the error page of job 2 is not counted.
    EXPECT_GT(fixtures::ReadBmp(Page(out, 2)).darkPixels, 200) << "job 3 was not rendered";
}

// Only whole print data, only its pages: the page being drawn when the data
// ended is not written (the pages ended before it are), the data that ends
// before the mark closing its job is cut short, and a print-to-file trailer
// after that mark is no page.
TEST(RunInterpreter, OnlyTheCompletedPagesOfWholeDataAreWritten) {
    const std::string threePages = fixtures::PclPages(3);
    // Cuts inside the text of page three: the cut falls 6 bytes past the start of "Page number 3",
    // so only "Page n" of it remains and the page never ends.
    const std::string cutInPageThree = threePages.substr(0, threePages.find("Page number 3") + 6);
    const std::string pjlTwoPages = fixtures::PjlJob("PCL", fixtures::PclPages(2));
    // rfind finds the last job end, so the cut removes only the final UEL and its EOJ; both pages
    // are complete, but the job never closes.
    const std::string withoutClosingUel = pjlTwoPages.substr(0, pjlTwoPages.rfind(fixtures::kUel + "@PJL EOJ"));
    const std::string bareXl = fixtures::BarePclXl(1);
    // Drops the bare stream's final UEL; the comment's "ends with EndSession" is what the trailer
    // check below relies on.
    const std::string xlSession = bareXl.substr(0, bareXl.rfind(fixtures::kUel));  // ends with EndSession
    struct Case {
        const char* name;
        std::string data;
        int pages;
        int result;
        const char* message;  // a part of the messages, "" for none at all
    };
    // Each case gives the pages that must be written, the result (0 for whole data, 1 for data cut
    // short) and the message tail expected after "<input>: the print data is ".
    const Case cases[] = {
        {"cut inside the last page", cutInPageThree, 2, 1, "cut short (before its closing printer reset)"},
        {"every page ended, the closing UEL missing", withoutClosingUel, 2, 1, "cut short (before its closing UEL)"},
        {"^D after the closing reset", fixtures::PclPages(2) + "\x04", 2, 0, ""},
        {"^D, ^Z and NULs after the closing UEL", pjlTwoPages + std::string("\x04\x1a\0\0", 4), 2, 0, ""},
        {"^D after a PCL XL session", xlSession + "\x04\r\n", 1, 0, ""},
        {"a trailer longer than a read", fixtures::PclPages(2) + std::string(20000, '\x04'), 2, 0, ""},
        {"blanks between pages across reads",
         "\x1b" "E\x1b*p150x300YPage number 1\f" + std::string(20000, '\r') + "\x1b*p150x300YPage number 2\f\x1b" "E",
         2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir in, out;
        fixtures::WriteFile(in.path + "input.prn", c.data);
        const Outcome run = Render(out.path, {in.path + "input.prn"});
        EXPECT_EQ(run.result, c.result);
        // An empty message means the call must write nothing at all; only the cut-short cases
        // expect a message, prefixed with the input's path.
        if (*c.message == '\0') {
            EXPECT_EQ(run.errors, "");
        } else {
            EXPECT_NE(run.errors.find(in.path + "input.prn: the print data is " + c.message), std::string::npos)
                << run.errors;
        }
        ASSERT_EQ(SortedNames(out.path), PageNames(c.pages));
        // Every page that is written must be drawn in full, so a page cut before its end would
        // fail this check even if its file exists.
        for (int i = 1; i <= c.pages; ++i) EXPECT_GT(fixtures::ReadBmp(Page(out, i)).darkPixels, 200) << "page " << i;
    }
}

TEST(RunInterpreter, LanguageSwitchOverridesPjlAndFontApiSwitchIsHarmless) {
    // PCL XL pages announced as PCL by PJL: -LPCLXL must win.
    TempDir in, out;
    fixtures::WriteFile(in.path + "xl.prn", fixtures::PjlJob("PCL", fixtures::BarePclXl(2)));
    // The switches go in as "inputs" and so come after -r150, before the file they apply to.
    const Outcome run = Render(out.path, {"-LPCLXL", "-dDisableFAPI", in.path + "xl.prn"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.errors, "");
    ASSERT_EQ(SortedNames(out.path), PageNames(2));
    EXPECT_GT(fixtures::ReadBmp(Page(out, 1)).darkPixels, 200);
}

TEST(RunInterpreter, CountsFilesAcrossOneCall) {
    TempDir in, out;
    fixtures::WriteFile(in.path + "a.pcl", fixtures::PclPages(2));
    fixtures::WriteFile(in.path + "b.pcl", fixtures::PclPages(3));
    // Two files in one call share one output device, so the page numbering carries on: 2 pages
    // from a.pcl and 3 from b.pcl give page_0001 to page_0005.
    const Outcome run = Render(out.path, {in.path + "a.pcl", in.path + "b.pcl"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.fileNumber, 3);
    EXPECT_EQ(run.pageCount, 0);
    EXPECT_EQ(SortedNames(out.path), PageNames(5)) << "one device for the call numbers pages on";
}

TEST(RunInterpreter, EachFileStartsAFreshPjlJob) {
    // The first file ends in PJL after naming PCL XL as its language. That
    // setting belongs to its own job: the next file, plain PCL without any
    // PJL, must still be read as PCL.
    TempDir in, out;
    // a.prn holds only PJL and no page; its LANGUAGE setting must not carry over into b.pcl.
    fixtures::WriteFile(in.path + "a.prn", fixtures::kUel + "@PJL SET LANGUAGE=PCLXL\r\n");
    fixtures::WriteFile(in.path + "b.pcl", fixtures::PclPages(1));
    const Outcome run = Render(out.path, {in.path + "a.prn", in.path + "b.pcl"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.fileNumber, 3);
    ASSERT_EQ(SortedNames(out.path), PageNames(1));
    EXPECT_GT(fixtures::ReadBmp(Page(out, 1)).darkPixels, 200);
}

TEST(RunInterpreter, CountersFollowThePagesWhileAFileIsRead) {
    // Page 1, then megabytes of commands that mark nothing, then page 2: while
    // the padding is read, the counters must already show page 1 of file 1.
    TempDir in, out;
    // Page 1 is ended by the form feed; from here on, the counters must already show it.
    std::string data = "\x1b" "E\x1b*p150x300YFirst page\r\n\f";
    while (data.size() < (8u << 20)) data += "\x1b*p0X";
    data += "\x1b*p150x300YSecond page\r\n\f\x1b" "E";
    fixtures::WriteFile(in.path + "input.pcl", data);

    engine::InterpreterCounters counters{.pageCount = -7, .fileNumber = -7};
    // -1 means the watcher never saw pageCount equal to 1 while the call ran.
    std::atomic<int> seenPages{-1}, seenFile{-1};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        // The interpreter writes the plain int fields of counters while the call runs; atomic_ref
        // lets this thread read them without a data race.
        std::atomic_ref<int> pages(counters.pageCount), file(counters.fileNumber);
        while (!done.load()) {
            // Takes fileNumber at the moment pageCount shows 1, so the pair is the one seen while
            // the padding is read: page 1 of file 1.
            if (pages.load() == 1) {
                seenPages = 1;
                seenFile = file.load();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = engine::RunInterpreter({.arguments = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m",
                                                             "-sOutputFile=" + out.path + "page_%04d.bmp", "-r72",
                                                             in.path + "input.pcl"},
                                               .counters = &counters});
    // Set only after the call has returned; the watcher polls every millisecond, so it sees the
    // counters while the padding is read, and it ends once done is set.
    done = true;
    watcher.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seenPages.load(), 1) << "pageCount did not follow the pages during the file";
    EXPECT_EQ(seenFile.load(), 1);
    // After the call the counters hold the values of its end, pageCount 0 and fileNumber 2, not
    // those of the last page.
    EXPECT_EQ(counters.pageCount, 0);
    EXPECT_EQ(counters.fileNumber, 2);
    EXPECT_EQ(SortedNames(out.path), PageNames(2));
}

// A conversion encodes each page while the interpreter renders the next, so
// the caller must hear of a page only once its file is whole.
TEST(RunInterpreter, TellsOfEachPageOnceItsFileIsComplete) {
    TempDir in, out;
    fixtures::WriteFile(in.path + "input.pcl", fixtures::PclPagesAfterLongPreambles(3));

    std::vector<int> told;
    std::vector<std::string> problems;
    // Runs each time a page is told: the page file must be whole by then, and the next page's file
    // must not yet exist.
    auto tell = [&](int pages) {
        told.push_back(pages);
        const std::string bytes = fixtures::ReadFile(Page(out, pages));
        // The BMP header's file size is the whole file's.
        std::uint32_t headerSize = 0;
        // In a BMP file bytes 2 to 5 of the header hold the whole file's size; a file still being
        // written is shorter than that size. The guard keeps the copy within the bytes read.
        if (bytes.size() >= 6) std::memcpy(&headerSize, bytes.data() + 2, 4);
        // 54 bytes is the BMP file header (14) plus its info header (40), so anything shorter
        // cannot be a finished page.
        if (bytes.size() < 54 || headerSize != bytes.size() || !fixtures::ReadBmp(Page(out, pages)).valid)
            problems.push_back("page " + std::to_string(pages) + " incomplete: " + std::to_string(bytes.size()));
        if (std::filesystem::exists(Page(out, pages + 1))) problems.push_back("page after " + std::to_string(pages));
    };
    // At 72 dpi the pages are small, which keeps the three renderings quick.
    const Outcome run = Render(out.path, {in.path + "input.pcl"}, "72", true, tell);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(told, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(RunInterpreter, NullCountersBehaveTheSame) {
    TempDir in, out;
    fixtures::WriteFile(in.path + "a.pcl", fixtures::PclPages(2));
    // With counters false, Render hands the interpreter nullptr; the pages must come out just as
    // they do with counters.
    const Outcome run = Render(out.path, {in.path + "a.pcl"}, "150", /*counters=*/false);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(SortedNames(out.path), PageNames(2));
}

TEST(RunInterpreter, ArgumentCountOneFailsSilently) {
    engine::InterpreterCounters counters{.pageCount = -7, .fileNumber = -7};
    testing::internal::CaptureStderr();
    // Only the program name and no input: the call returns -1, writes nothing to standard error,
    // and sets the counters to file 1, page 0.
    EXPECT_EQ(engine::RunInterpreter({.arguments = {"pixmora"}, .counters = &counters}), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(counters.fileNumber, 1);
    EXPECT_EQ(counters.pageCount, 0);
}

TEST(RunInterpreter, SwitchFailuresReturnMinusOneWithTheirOwnMessageOnly) {
    struct Case {
        const char* device;
        const char* extra;
        const char* errors;
    };
    // Two ways a switch can fail before any input is read: an unknown switch, and a device that is
    // known but cannot be used here.
    for (const Case c : {Case{"bmp16m", "-Xbogus", "Unrecognized switch: -Xbogus\n"},
                         Case{"display", "-r72", "Display device selected, but no display device configured.\n"}}) {
        SCOPED_TRACE(c.errors);
        TempDir in;
        fixtures::WriteFile(in.path + "a.pcl", fixtures::PclPages(1));
        testing::internal::CaptureStderr();
        EXPECT_EQ(engine::RunInterpreter({.arguments = {"pixmora", "-dNOPAUSE", std::string("-sDEVICE=") + c.device,
                                                        "-sOutputFile=" + in.path + "page_%04d.bmp", c.extra,
                                                        in.path + "a.pcl"}}),
                  -1);
        // The whole of standard error must be the one line, with no usage text after it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << "no usage text";
        // No page file was written next to the input; a.pcl is the only entry in the folder.
        EXPECT_EQ(SortedNames(in.path), std::vector<std::string>{"a.pcl"});
    }
}

TEST(RunInterpreter, UnopenableFileFailsAfterEarlierFilesWereProcessed) {
    TempDir in;
    fixtures::WriteFile(in.path + "good.pcl", fixtures::PclPages(1));
    // A missing file cannot be opened; a folder opens but its first read fails.
    // A FIFO (here without a writer, which would block an open) is refused
    // when it is opened, like anything else that is not a regular file, and
    // so are the "regular" files of /proc, also through a link.
    ASSERT_EQ(mkfifo((in.path + "fifo.pcl").c_str(), 0600), 0);
    // A link to a /proc file, to check that the refusal looks at what the link points to.
    std::filesystem::create_symlink("/proc/self/pagemap", in.path + "pagemap.pcl");
    for (const std::string& bad :
         {in.path + "missing.pcl", in.path, in.path + "fifo.pcl", std::string("/proc/self/status"),
          in.path + "pagemap.pcl"}) {
        SCOPED_TRACE(bad);
        TempDir out;
        // The bad input sits between two good ones: the first is rendered, and the call stops at
        // the bad one, so the third is never read.
        const Outcome run = Render(out.path, {in.path + "good.pcl", bad, in.path + "good.pcl"});
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.errors, "Unable to open " + bad + " for reading.\n");
        // fileNumber 2 is the counter value at the moment the second file failed, not after a full
        // run.
        EXPECT_EQ(run.fileNumber, 2) << "the values of the moment of failure";
        EXPECT_EQ(run.pageCount, 0);
        EXPECT_EQ(SortedNames(out.path), PageNames(1)) << "the first file was rendered, the third not";
    }
}

// What the interpreter reports reaches the caller's sink, and nothing reaches
// standard error, whether the failure is in the print data, a switch or a file.
TEST(RunInterpreter, MessagesGoToTheCallersSinkInsteadOfStandardError) {
    TempDir in;
    const std::string broken = ") HP-PCL XL;2;0\r\n\xc0\x00\xf8\x86\xc0\x03\xf8\x89\x41\xff\xff\xff\xfe\x13\x37";
    fixtures::WriteFile(in.path + "broken.pcl", fixtures::PjlJob("PCLXL", broken));
    fixtures::WriteFile(in.path + "good.pcl", fixtures::PclPages(1));
    struct Case {
        std::string extra, input;
        int result;
        std::string expected;  // a part of the messages
    };
    const Case cases[] = {
        {"-r150", in.path + "broken.pcl", 1, "Warning interpreter exited with error code "},
        {"-Xbogus", in.path + "good.pcl", -1, "Unrecognized switch: -Xbogus\n"},
        {"-r150", in.path + "missing.pcl", -1, "Unable to open " + in.path + "missing.pcl for reading.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TempDir out;
        std::string messages;
        testing::internal::CaptureStderr();
        // With a message sink given, the same failures that reach standard error in the tests
        // above must reach only the sink.
        const int result = engine::RunInterpreter(
            {.arguments = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=" + out.path + "p_%04d.bmp", c.extra,
                           c.input},
             .messages = [&](std::string_view text) { messages += text; }});
        // Standard error stays empty in every case, even for the switch and file failures that
        // come before any page.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(result, c.result);
        EXPECT_NE(messages.find(c.expected), std::string::npos) << messages;
    }
}

// A call made while another runs waits until that one has returned: the
// second call's first message comes after the first call's end, although the
// first call dawdles in its message sink.
TEST(RunInterpreter, ACallWaitsUntilTheRunningOneHasReturned) {
    TempDir in, out;
    const std::string broken = ") HP-PCL XL;2;0\r\n\xc0\x00\xf8\x86\xc0\x03\xf8\x89\x41\xff\xff\xff\xfe\x13\x37";
    fixtures::WriteFile(in.path + "broken.pcl", fixtures::PjlJob("PCLXL", broken));
    auto call = [&](const std::string& extra, const std::string& input, const engine::InterpreterMessageSink& sink) {
        return engine::RunInterpreter(
            {.arguments = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=" + out.path + "p_%04d.bmp", extra,
                           input},
             .messages = sink});
    };
    std::atomic<bool> firstInside{false}, firstReturned{false}, secondSawFirstReturned{false};
    std::thread first([&] {
        // On its first message the first call's sink sleeps 300 ms, so the first call is still
        // running for a while after the second call starts.
        call("-r72", in.path + "broken.pcl", [&](std::string_view) {
            if (!firstInside.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        firstReturned = true;
    });
    while (!firstInside) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The second call fails at its bad switch with -1; its sink records whether the first call had
    // already returned when its first message came.
    EXPECT_EQ(call("-Xbogus", in.path + "broken.pcl", [&](std::string_view) { secondSawFirstReturned = firstReturned.load(); }),
              -1);
    first.join();
    EXPECT_TRUE(secondSawFirstReturned);
}

// Standard input as a stream that hands out data and then either ends or
// fails, as a disk or network read can part way through a file.
struct FailingStream {
    std::string data;
    bool failAtEnd = false;
    std::size_t pos = 0;
    // The read function that fopencookie calls: it hands out the bytes left, at most size at a
    // time, then returns 0 at the end of the data, or -1 with errno set to EIO when failAtEnd is
    // set.
    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* self = static_cast<FailingStream*>(cookie);
        if (self->pos == self->data.size()) {
            if (!self->failAtEnd) return 0;
            errno = EIO;
            return -1;
        }
        const std::size_t n = std::min(size, self->data.size() - self->pos);
        std::memcpy(buffer, self->data.data() + self->pos, n);
        self->pos += n;
        return static_cast<ssize_t>(n);
    }
};

TEST(RunInterpreter, AReadErrorFailsTheFileInsteadOfEndingItEarly) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "read error" : "end of data");
        // More than the reader's first block: printer resets after a page.
        std::string data = fixtures::PclPages(1);
        // 6000 two-byte resets add 12000 bytes after the page, so the read error or the end comes
        // after more than one block of data has been read.
        for (int i = 0; i < 6000; ++i) data += "\x1b" "E";
        FailingStream source{data, fail};
        // Only the read function is given; the write, seek and close entries are left null, so the
        // stream can only be read.
        FILE* stream = fopencookie(&source, "r", cookie_io_functions_t{FailingStream::Read, nullptr, nullptr, nullptr});
        ASSERT_NE(stream, nullptr);
        TempDir out;
        std::string messages;
        FILE* const standardInput = stdin;
        // The interpreter reads the input "-" through stdin, so for this call stdin is the cookie
        // stream.
        stdin = stream;
        const int result = engine::RunInterpreter(
            {.arguments = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=" + out.path + "p_%04d.bmp", "-r72",
                           "-"},
             .messages = [&](std::string_view t) { messages += t; }});
        // stdin is restored before fclose, so it never points at a closed stream.
        stdin = standardInput;
        fclose(stream);
        EXPECT_EQ(result, fail ? -1 : 0);
        // A read error must fail the file with its own message; reaching the end of the data is a
        // clean finish with no message at all.
        EXPECT_EQ(messages, fail ? "Unable to read -.\n" : "");
    }
}

TEST(RunInterpreter, PageWriteErrorsEndTheJobCleanly) {
    // Page files that cannot be written (a full disk): one page, and one page
    // of three copies, whose first copy fails.
    for (const char* copies : {"1", "3"}) {
        SCOPED_TRACE(copies);
        TempDir in, out;
        // "ESC&l<n>X" asks for n copies of the page; with 3, the first copy's write already fails.
        fixtures::WriteFile(in.path + "a.pcl", std::string("\x1b" "E\x1b&l") + copies + "XFull disk\f\x1b" "E");
        // The first page's path is a link to /dev/full, where every write fails with ENOSPC, as on
        // a full disk.
        ASSERT_EQ(symlink("/dev/full", (out.path + "page_0001.bmp").c_str()), 0);
        const Outcome run = Render(out.path, {in.path + "a.pcl"}, "72");
        // A failed page write ends the job with result 1 and the interpreter's warning, not with a
        // crash or -1.
        EXPECT_EQ(run.result, 1) << run.errors;
        EXPECT_NE(run.errors.find("Warning interpreter exited with error code "), std::string::npos) << run.errors;
        EXPECT_EQ(run.fileNumber, 2);
    }
}

TEST(RunInterpreter, LeavesNoFileHandlesOpenAcrossCalls) {
    auto openDescriptors = [] {
        int n = 0;
        // Counts the entries of /proc/self/fd, including "." and ".." and the descriptor of the
        // listing itself; those are the same in both counts, so only a change matters.
        if (DIR* dir = opendir("/proc/self/fd")) {
            while (readdir(dir) != nullptr) ++n;
            closedir(dir);
        }
        return n;
    };
    TempDir in;
    fixtures::WriteFile(in.path + "a.pcl", fixtures::PclPages(1));
    { TempDir out; Render(out.path, {in.path + "a.pcl"}); }  // first call may set up lazily
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i) {
        TempDir out;
        ASSERT_EQ(Render(out.path, {in.path + "a.pcl"}).result, 0);
    }
    // After 20 more calls the count must be the one from before them.
    EXPECT_EQ(openDescriptors(), before);
}

TEST(RunInterpreter, MissingFontsFailCleanlyInsteadOfCrashing) {
    TempDir in, out, program;
    // PCLRENDER_PATH is given by the build; the copy lives in a fresh folder that has no fonts/
    // folder beside it.
    std::filesystem::copy_file(PCLRENDER_PATH, program.path + "pclrender");
    fixtures::WriteFile(in.path + "a.pcl", fixtures::PclPages(1));
    const std::string command = program.path + "pclrender -dNOPAUSE -sDEVICE=bmp16m -sOutputFile=" + out.path +
                                "p_%04d.bmp " + in.path + "a.pcl 2>" + out.path + "errors.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "pclrender did not exit normally";
    // The program must end with exit status 1 and the one message naming the missing fonts folder,
    // not end through a signal.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(fixtures::ReadFile(out.path + "errors.txt"),
              "Resident PCL fonts not found in " + program.path + "fonts/\n");
}

}  // namespace
