#include "converted_source.h"

#include <cerrno>
#include <variant>

#include "engine/conversion/convert.h"
#include "engine/files/naming.h"
#include "platform/text.h"

namespace engine {

namespace {

// A source moves into a subfolder of its folder under its own name, or under
// the first free numbered form of it when that name is taken; the move never
// replaces a file already there, and never follows a link planted in place of
// the subfolder. The path it went to, or the errno value of the move.
std::variant<std::string, int> MoveSource(platform::FileSetAside& source, const platform::PathParts& input,
                                          const char* subfolder) {
    const std::string folder = input.folder + subfolder + "/";
    const std::string ownName = input.baseName + input.extension;
    std::string name = ownName;
    int error = 0;
    // Another process may take the free name first: try the next one a few times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        error = source.MoveInto(folder, name);
        if (error == 0) return folder + name;
        if (error != EEXIST) break;
        name = platform::SplitPath(MakeNumberedPath(folder + ownName)).baseName + input.extension;
    }
    return error;
}

}  // namespace

void ConvertedSource::Look() {
    if (!platform::LookAtFile(path_, look_)) look_ = {};
}

bool ConvertedSource::ChangedMeanwhile() const {
    platform::FileLook now;
    if (!platform::LookAtFile(path_, now)) return false;
    return !(now == look_) || platform::HeldOpenForWriting(path_);
}

ConvertedSource::StepDone ConvertedSource::Take(Step step) const {
    const char* subfolder = step == Step::MoveToConverted ? kConvertedFolder : kFailedFolder;
    auto cannot = [&](int error) {
        if (step == Step::Delete) return "it can't be deleted: " + platform::ErrorText(error);
        return std::string("it can't be moved into ") + subfolder + ": " +
               (error == ELOOP ? std::string("that is a link") : platform::ErrorText(error));
    };
    const std::string changed = "it was replaced or changed while it was converted";
    if (platform::HeldOpenForWriting(path_)) return {.kept = Kept{"it is still open for writing", true}};
    platform::FileSetAside source(path_);
    if (source.Error() == ENOENT) return {.kept = Kept{changed, true}};
    if (source.Error() != 0) return {.kept = Kept{cannot(source.Error()), false}};
    platform::FileLook now;
    if (platform::HeldOpenForWriting(source.AsidePath())) return PutBack(source, "it is still open for writing", true);
    if (!platform::LookAtFile(source.AsidePath(), now) || !(now == look_)) return PutBack(source, changed, true);
    if (step == Step::Delete) {
        if (const int error = source.Delete(); error != 0) return PutBack(source, cannot(error), false);
        return {};
    }
    const std::variant<std::string, int> moved = MoveSource(source, parts_, subfolder);
    if (const std::string* to = std::get_if<std::string>(&moved)) return {.movedTo = *to};
    return PutBack(source, cannot(std::get<int>(moved)), false);
}

// A source set aside and then kept goes back under its name; where another
// file took that name meanwhile, it stays beside it under a name that says
// it was kept, and the reason says where.
ConvertedSource::StepDone ConvertedSource::PutBack(platform::FileSetAside& source, const std::string& why,
                                                   bool changed) const {
    const std::string aside = source.AsidePath();
    const std::string wentTo = source.PutBack();
    if (wentTo == path_) return {.kept = Kept{why, changed}};
    if (wentTo.empty()) return {.kept = Kept{why + "; it can't be put back and stays as " + aside, changed}};
    return {.kept = Kept{why + "; another file took its name meanwhile, so it is kept as " + wentTo, changed}};
}

}  // namespace engine
