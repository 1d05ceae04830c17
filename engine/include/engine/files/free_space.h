// The free space a conversion leaves on the file systems it writes to (the
// temporary page folder's and the output folder's), so that an endless or
// huge print file stops as failed before it fills a disk.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Bytes that stay free on a file system of totalBytes: a tenth of it, and at
// least 64 MiB (half of a file system smaller than 128 MiB).
std::uint64_t FreeSpaceReserve(std::uint64_t totalBytes);

// True when bytes more can be written into folder while its file system keeps
// its reserve free (also when the space cannot be read). Otherwise false, with
// the reason in message.
bool RoomFor(const std::string& folder, std::uint64_t bytes, std::string& message);

// Size of the 24-bit BMP page file of a width x height page.
std::uint64_t PageFileBytes(int width, int height);

}  // namespace engine
