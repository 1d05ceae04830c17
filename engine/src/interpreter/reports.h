// What the interpreter process (interpreter_main.cpp) tells the program that
// started it, on one pipe: records of a kind byte, a 4-byte length and that
// many bytes. Both ends are built from this tree, so numbers go in the
// machine's own byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace engine::reports {

enum class Kind : char {
    Message = 'M',  // text the interpreter wrote (any piece of a line)
    Pages = 'P',    // counters: pages written, pages of the current file, file number
    Result = 'R',   // counters: the call's result, pages of the current file, file number
    Input = 'I',    // bytes of input read so far (InputRead), each time it rises
};

// The program's first argument when the program that starts it takes each
// page as it is told of it (InterpreterRequest::takesPages); the
// interpreter's argument vector follows.
inline constexpr std::string_view kTakesPagesSwitch = "--takes-pages";

// A message longer than this is cut by the writer; a longer record is a fault.
inline constexpr std::uint32_t kLongestRecord = 1u << 20;

struct Counters {
    std::int32_t first = 0;  // pages written (Pages) or the result (Result)
    std::int32_t pageCount = 0;
    std::int32_t fileNumber = 0;
};

inline std::string Record(Kind kind, std::string_view payload) {
    if (payload.size() > kLongestRecord) payload = payload.substr(0, kLongestRecord);
    const auto length = static_cast<std::uint32_t>(payload.size());
    std::string record(1, static_cast<char>(kind));
    record.append(reinterpret_cast<const char*>(&length), sizeof length);
    record.append(payload);
    return record;
}

inline std::string Record(Kind kind, const Counters& counters) {
    return Record(kind, std::string_view(reinterpret_cast<const char*>(&counters), sizeof counters));
}

// The bytes the call has read from its input files so far.
using InputRead = std::int64_t;

inline std::string Record(InputRead bytes) {
    return Record(Kind::Input, std::string_view(reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

struct Parsed {
    Kind kind;
    std::string payload;
};

// Takes the first whole record off the front of buffer. Nothing when the
// record is not complete yet; sets malformed (and takes nothing) when the
// buffer cannot start a record.
inline std::optional<Parsed> TakeRecord(std::string& buffer, bool& malformed) {
    constexpr std::size_t kHeader = 1 + sizeof(std::uint32_t);
    if (buffer.size() < kHeader) return std::nullopt;
    const auto kind = static_cast<Kind>(buffer[0]);
    std::uint32_t length;
    std::memcpy(&length, buffer.data() + 1, sizeof length);
    const bool counters = kind == Kind::Pages || kind == Kind::Result;
    if ((kind != Kind::Message && kind != Kind::Input && !counters) || length > kLongestRecord ||
        (counters && length != sizeof(Counters)) || (kind == Kind::Input && length != sizeof(InputRead))) {
        malformed = true;
        return std::nullopt;
    }
    if (buffer.size() < kHeader + length) return std::nullopt;
    Parsed parsed{kind, buffer.substr(kHeader, length)};
    buffer.erase(0, kHeader + length);
    return parsed;
}

inline Counters CountersOf(const std::string& payload) {
    Counters counters;
    std::memcpy(&counters, payload.data(), sizeof counters);
    return counters;
}

inline InputRead InputReadOf(const std::string& payload) {
    InputRead bytes;
    std::memcpy(&bytes, payload.data(), sizeof bytes);
    return bytes;
}

}  // namespace engine::reports
