// The input file of one conversion, as the interpreter was given it: once the
// outputs are written it is deleted or moved aside, but only while its name
// still holds that same, unchanged file.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/paths.h"

namespace engine {

class ConvertedSource {
public:
    enum class Step { Delete, MoveToConverted, MoveToFailed };
    // Why a source stays where it is, and whether that is because it is no
    // longer the file that was converted.
    struct Kept {
        std::string why;
        bool changed = false;
    };
    // What a step did: where the source went (a move), or why it was kept.
    struct StepDone {
        std::string movedTo;
        std::optional<Kept> kept;
    };

    // path must outlive the object.
    explicit ConvertedSource(const std::string& path) : path_(path), parts_(platform::SplitPath(path)) {}

    // Notes the file as it is now, just before the interpreter reads it.
    void Look();
    // Whether the name no longer holds the file looked at, as it was then: it
    // holds another file or a modified one, or a writer has it open. A
    // source gone altogether was converted as it was.
    bool ChangedMeanwhile() const;
    // Deletes or moves the source, unless a writer still holds it open or it
    // is no longer the file looked at. The file is renamed aside before it is
    // compared, so what is deleted or moved is the file that passed the
    // comparison, whatever comes in under the name meanwhile.
    StepDone Take(Step step) const;

private:
    StepDone PutBack(platform::FileSetAside& source, const std::string& why, bool changed) const;

    const std::string& path_;
    const platform::PathParts parts_;
    platform::FileLook look_;
};

}  // namespace engine
