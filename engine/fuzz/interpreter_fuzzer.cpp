// libFuzzer target on the whole interpreter entry: each input is one print
// file, rendered at 72 dpi into a scratch folder that is emptied after the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/interpreter/entry.h"
#include "platform/files.h"

namespace {

const std::string& Scratch() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pixmora-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = Scratch() + "input.pcl";
    if (!platform::WriteWholeFile(input, std::string(reinterpret_cast<const char*>(data), size))) std::abort();
    engine::InterpreterCounters counters;
    const int result = engine::RunInterpreter({
        .arguments = {"pixmora", "-dNOPAUSE", "-sDEVICE=bmp16m", "-sOutputFile=" + Scratch() + "page_%04d.bmp", "-r72",
                      input},
        .counters = &counters,
    });
    if (result < -1 || result > 1) std::abort();
    for (const std::string& name : platform::ListFileNames(Scratch())) platform::DeleteFile(Scratch() + name);
    return 0;
}
