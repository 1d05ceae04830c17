// Only whole print data, only its pages: a file cut short fails and keeps its
// source, and of its pages only those completed before the cut are written;
// a print-to-file trailer adds no page; a PJL job in HP-GL/2 is rendered.
// The files are made by pclgen.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"

using namespace e2e;

namespace {

// The pixels of an image (a frame of a multi-page file: "file.tif[1]"), as
// ImageMagick decodes them.
std::string Pixels(const std::string& image) {
    const RunResult r = RunProgram({"convert", image, "-depth", "8", "rgb:-"});
    EXPECT_EQ(r.status, 0) << image << ": " << r.err;
    EXPECT_FALSE(r.out.empty()) << image;
    return r.out;
}

int Frames(const std::string& image) {
    const RunResult r = RunProgram({"identify", "-format", "%n\n", image});
    EXPECT_EQ(r.status, 0) << image << ": " << r.err;
    return std::atoi(r.out.c_str());
}

class PrintData : public Morapixcli {
protected:
    // Converts input into the folder out at 72 dpi, deleting the source (-s)
    // when it converts.
    RunResult Convert(const std::string& input, const std::string& out, Texts extra) {
        std::filesystem::remove_all(out);
        Texts args = {"-i", input, "-o", out, "-x", "72", "-y", "72", "-s", "-g", log()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Cli(args);
    }
    std::string log() const { return dir.path + "run.log"; }
};

// Three-page documents cut inside page 3, in its data and between two of its
// commands, each framed as drivers frame their jobs: by printer resets, by
// PJL, in PJL with raster pages, and in PJL as HP-GL/2 plots. Pages 1 and 2
// are complete before the
// cut: they are written as the whole document's are; page 3 is not, neither
// as a page image nor into a multi-page TIFF. The file fails with the cut
// named, and -s keeps its source.
TEST_F(PrintData, AFileCutShortKeepsItsCompletedPagesOnlyAndItsSource) {
    struct Framing {
        const char* name;
        Texts options;
        const char* dataCut;  // the reason given for a cut inside page data
        const char* gapCut;   // and between two commands
    };
    const char* kNoReset = "before its closing printer reset";
    const char* kNoUel = "before its closing UEL";
    const Framing framings[] = {
        {"printer reset", {}, kNoReset, kNoReset},
        {"PJL", {"--pjl"}, kNoUel, kNoUel},
        {"PJL, raster pages", {"--pjl", "--raster"}, "inside a data transfer", kNoUel},
        {"PJL, HP-GL/2", {"--hpgl2"}, kNoUel, kNoUel},
    };
    for (const Framing& f : framings) {
        const std::string whole = dir.path + "whole.pcl";
        std::filesystem::remove(whole);
        MakePcl(whole, 3, f.options);
        // The whole file's pages, as PNG images and as one multi-page TIFF.
        ASSERT_EQ(Convert(whole, dir.path + "whole-png/", {"-t", "png"}).status, 0);
        MakePcl(whole, 3, f.options);
        ASSERT_EQ(Convert(whole, dir.path + "whole-tif/", {"-t", "tif", "-m", "-c", "lzw"}).status, 0);
        const std::string wholeTif = dir.path + "whole-tif/whole.tif";
        ASSERT_EQ(Frames(wholeTif), 3);

        struct Cut {
            const char* where;
            const char* reason;
        };
        const Cut cuts[] = {{"data:3", f.dataCut}, {"gap:3", f.gapCut}};
        for (const Cut& c : cuts) {
            SCOPED_TRACE(std::string(f.name) + ", cut at " + c.where);
            const std::string input = dir.path + "cut.pcl";
            std::filesystem::remove(input);
            Texts options = f.options;
            options.insert(options.end(), {"--cut", c.where});
            MakePcl(input, 3, options);
            const std::string message = input + ": the print data is cut short (" + std::string(c.reason) + ")";

            RunResult r = Convert(input, dir.path + "png/", {"-t", "png"});
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
            EXPECT_TRUE(Exists(input)) << "-s deleted the source of a file cut short";
            ASSERT_EQ(SortedNames(dir.path + "png/"), (Texts{"cut_0001.png", "cut_0002.png"}));
            for (const char* page : {"_0001.png", "_0002.png"})
                EXPECT_EQ(Pixels(dir.path + "png/cut" + page), Pixels(dir.path + "whole-png/whole" + page)) << page;

            r = Convert(input, dir.path + "tif/", {"-t", "tif", "-m", "-c", "lzw"});
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
            EXPECT_TRUE(Exists(input)) << "-s deleted the source of a file cut short";
            const std::string tif = dir.path + "tif/cut.tif";
            ASSERT_EQ(Frames(tif), 2);
            for (const char* frame : {"[0]", "[1]"})
                EXPECT_EQ(Pixels(tif + frame), Pixels(wholeTif + frame)) << frame;
            EXPECT_NE(ReadFile(log()).find("Status=Failed"), std::string::npos);
            ExpectNoPagesLeft();
        }
    }
}

// A file cut inside its first page has no page to give: it fails as cut short.
TEST_F(PrintData, AFileCutInsideItsFirstPageSaysItIsCutShort) {
    const std::string input = dir.path + "first.pcl";
    MakePcl(input, 2, {"--cut", "data:1"});
    const RunResult r = Convert(input, dir.path + "out/", {"-t", "png"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("holds no page"), std::string::npos) << r.err;
    EXPECT_TRUE(Exists(input));
    EXPECT_FALSE(Exists(dir.path + "out/first_0001.png"));
}

// What a program that prints to a file adds after the job's closing reset or
// job-start escape is no page: the file converts with its own pages.
TEST_F(PrintData, APrintToFileTrailerAddsNoPage) {
    for (const Texts& framing : {Texts{}, Texts{"--pjl"}}) {
        for (const char* trailer : {"ctrl-d", "ctrl-z", "nul", "blanks"}) {
            SCOPED_TRACE(std::string(framing.empty() ? "printer reset" : "PJL") + ", " + trailer);
            const std::string input = dir.path + "job.prn";
            Texts options = framing;
            options.insert(options.end(), {"--trailer", trailer});
            MakePcl(input, 2, options);
            const RunResult r = Convert(input, dir.path + "out/", {"-t", "png"});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(SortedNames(dir.path + "out/"), (Texts{"job_0001.png", "job_0002.png"}));
            EXPECT_FALSE(Exists(input)) << "a whole file's source was kept";
        }
    }
}

// Drivers of large-format printers hand their jobs to HP-GL/2 through PJL:
// each plot is a page.
TEST_F(PrintData, APjlJobInHpgl2RendersItsPlots) {
    const std::string input = dir.path + "plot.prn";
    MakePcl(input, 2, {"--hpgl2"});
    ASSERT_NE(ReadFile(input).find("@PJL ENTER LANGUAGE=HPGL2"), std::string::npos);
    const RunResult r = Convert(input, dir.path + "out/", {"-t", "png"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(SortedNames(dir.path + "out/"), (Texts{"plot_0001.png", "plot_0002.png"}));
    // Each plot has its bar and label drawn: the pages differ, and neither is blank.
    const std::string first = Pixels(dir.path + "out/plot_0001.png"), second = Pixels(dir.path + "out/plot_0002.png");
    EXPECT_NE(first, second);
    for (const std::string* page : {&first, &second})
        EXPECT_NE(page->find_first_not_of('\xff'), std::string::npos) << "a blank plot";
}

}  // namespace
