// Where the outputs of one file go once written: each output, written in the
// private page folder, is given its name in the output folder (chosen and
// claimed on the caller's thread, as the existing-file policy and the Save As
// prompt say) and moved there; the move never replaces a file that took the
// claimed name meanwhile. Keeps the names written, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/conversion/convert.h"

namespace engine {

class OutputPlacement {
public:
    // Whether the file system of this folder takes bytes more above its
    // reserve; a refusal is reported by the check itself.
    using RoomCheck = std::function<bool(const std::string& folder, std::uint64_t bytes)>;
    // Takes the reason of a failure.
    using ReasonSink = std::function<void(std::string reason)>;

    OutputPlacement(const ConvertPolicy& policy, const ConversionServices& services, RunOutputs& runOutputs,
                    RoomCheck room, ReasonSink note)
        : policy_(policy), services_(services), runOutputs_(runOutputs), room_(std::move(room)), note_(std::move(note)) {}

    // Moves the output written at staged to the name wanted (or the one the
    // existing-file policy gives for it).
    void Place(const std::string& staged, const std::string& wanted);
    // An output that was not written.
    void Missing() { allWritten_ = false; }
    bool AllWritten() const { return allWritten_; }
    const std::vector<std::string>& Written() const { return written_; }
    // Removes the outputs written; those that cannot be removed stay in the
    // list, and are named in the text returned ("" when all went), each after
    // "; " with why.
    std::string RemoveWritten();

private:
    const ConvertPolicy& policy_;
    const ConversionServices& services_;
    RunOutputs& runOutputs_;
    RoomCheck room_;
    ReasonSink note_;
    bool allWritten_ = true;
    std::vector<std::string> written_;
};

}  // namespace engine
