#include "engine/files/free_space.h"

#include <algorithm>

#include "engine/conversion/log.h"
#include "platform/files.h"

namespace engine {

namespace {
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kLeastReserve = 64 * kMiB;

std::string InMiB(std::uint64_t bytes) { return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB"; }
}  // namespace

std::uint64_t FreeSpaceReserve(std::uint64_t totalBytes) {
    // A file system of less than 128 MiB keeps half of it, so that some room is left to write in.
    return std::max(totalBytes / 10, std::min(kLeastReserve, totalBytes / 2));
}

bool RoomFor(const std::string& folder, std::uint64_t bytes, std::string& message) {
    platform::FileSystemSpace space;
    if (!platform::SpaceOfFileSystem(folder, space)) return true;
    const std::uint64_t reserve = FreeSpaceReserve(space.total);
    if (space.available >= reserve && space.available - reserve >= bytes) return true;
    // The folder is named as the logs name paths: a name holding terminal
    // escapes must not reach the terminal as they are.
    message = "Not enough free space in " + EscapeLogText(folder) + ": " + InMiB(bytes) + " more would leave less than " +
              InMiB(reserve) + " free; the conversion stops.";
    return false;
}

std::uint64_t PageFileBytes(int width, int height) {
    const std::uint64_t row = (static_cast<std::uint64_t>(std::max(width, 0)) * 3 + 3) / 4 * 4;
    return 54 + row * static_cast<std::uint64_t>(std::max(height, 0));
}

}  // namespace engine
