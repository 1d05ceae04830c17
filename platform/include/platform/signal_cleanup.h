// What a program removes when it is told to stop (SIGINT, SIGTERM, SIGHUP):
// the working files of the conversion under way, so that a killed run leaves
// no page images and no half-claimed output behind.
#pragma once

#include <string>

namespace platform {

// Installs the handlers once per process. A stop signal removes every
// registered path and then ends the process as the signal would have. A signal
// that was ignored when the program started stays ignored.
void InstallSignalCleanup();

// Registers one path for removal on a stop signal while the object lives.
class RemoveOnSignal {
public:
    enum class Kind {
        File,            // the entry itself (a link is removed, not followed)
        FolderAndFiles,  // the folder's non-folder entries, then the folder
    };
    RemoveOnSignal(const std::string& path, Kind kind);
    ~RemoveOnSignal();
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

private:
    int slot_ = -1;  // -1 when every slot was taken or the path too long
};

}  // namespace platform
