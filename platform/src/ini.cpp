#include "platform/ini.h"
#include "platform/file_io.h"
#include "platform/text.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// Writes are read-modify-write of the whole file; one lock keeps two threads of
// this process from losing each other's key.
std::mutex gWriteMutex;

struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n" or "" for a last line without one
};

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The file's lines. A UTF-8 byte-order mark at its start is not part of the
// first line; bom tells whether there was one (it is written back).
std::vector<Line> ReadLines(const std::string& path, bool* exists, bool* bom = nullptr) {
    std::vector<Line> lines;
    std::ifstream in(path, std::ios::binary);
    *exists = static_cast<bool>(in);
    if (!in) return lines;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    const bool hasBom = data.rfind(kByteOrderMark, 0) == 0;
    if (bom) *bom = hasBom;
    std::string::size_type pos = hasBom ? 3 : 0;
    while (pos < data.size()) {
        std::string::size_type nl = data.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            line.text = data.substr(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r" + line.end;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string Trim(const std::string& s) {
    std::string::size_type b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) { return EqualIgnoringAsciiCase(a, b); }

// "[name]" gives true with the trimmed name.
bool SectionName(const std::string& text, std::string* name) {
    std::string t = Trim(text);
    if (t.size() < 2 || t.front() != '[') return false;
    std::string::size_type close = t.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(t.substr(1, close - 1));
    return true;
}

// "key=value" gives true with the trimmed key and value. Comment lines never match.
bool KeyValue(const std::string& text, std::string* key, std::string* value) {
    std::string t = Trim(text);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    std::string::size_type eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    // One surrounding pair of double quotes is not part of the value.
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"') *value = value->substr(1, value->size() - 2);
    return !key->empty();
}

// Where the key stands: its line, or the place to append it (end of its section).
struct Position {
    bool sectionFound = false;
    long keyLine = -1;
    long sectionEnd = -1;  // one past the section's last key line
    std::string value;
};

Position Find(const std::vector<Line>& lines, const std::string& section, const std::string& key) {
    Position pos;
    bool inSection = false;
    for (long i = 0; i < static_cast<long>(lines.size()); ++i) {
        std::string name, k, v;
        if (SectionName(lines[i].text, &name)) {
            inSection = SameName(name, section);
            if (inSection && !pos.sectionFound) {
                pos.sectionFound = true;
                pos.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        if (KeyValue(lines[i].text, &k, &v)) {
            pos.sectionEnd = i + 1;
            if (pos.keyLine < 0 && SameName(k, key)) {
                pos.keyLine = i;
                pos.value = v;
            }
        }
    }
    return pos;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The file a write goes to: path, or when path is a link the file it leads
// to (through every link on the way), so the link itself stays.
std::string WriteTarget(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return "";
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') target = path.substr(0, path.rfind('/') + 1) + target;
        path = target;
    }
    return "";  // a loop of links
}

// A file that is there but read-only is not written, as for any other program.
bool IsReadOnly(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Writes text beside path and renames it over path in one step, keeping an
// existing file's mode; the data reaches the disk before the rename.
bool ReplaceFile(const std::string& path, const std::string& text) {
    std::unique_ptr<AtomicOutputFile> out = AtomicOutputFile::Create(path);
    if (!out) return false;
    struct stat st;
    mode_t mode = 0644;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    std::FILE* stream = out->Stream();
    bool ok = stream && ::fchmod(out->Descriptor(), mode) == 0;
    ok = ok && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return ok && out->Keep() == 0;  // without a Keep the temporary file goes
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& fallback) {
    bool exists = false;
    Position pos = Find(ReadLines(path, &exists), section, key);
    return pos.keyLine >= 0 ? pos.value : fallback;
}

int ReadIniInt(const std::string& path, const std::string& section, const std::string& key, int fallback) {
    bool exists = false;
    Position pos = Find(ReadLines(path, &exists), section, key);
    return pos.keyLine >= 0 ? LeadingInt(pos.value) : fallback;
}

bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    return WriteIniStrings(path, section, {{key, value}});
}

bool WriteIniStrings(const std::string& path, const std::string& section,
                     const std::vector<std::pair<std::string, std::string>>& values) {
    if (HasLineBreak(section)) return false;
    for (const auto& [key, value] : values)
        if (HasLineBreak(key) || HasLineBreak(value) || Trim(key).empty()) return false;
    std::lock_guard<std::mutex> lock(gWriteMutex);
    const std::string target = WriteTarget(path);
    if (target.empty() || IsReadOnly(target)) return false;
    bool exists = false, bom = false;
    std::vector<Line> lines = ReadLines(target, &exists, &bom);
    // New lines take the file's own line end.
    std::string end = "\n";
    for (const Line& l : lines)
        if (!l.end.empty()) {
            end = l.end;
            break;
        }
    for (const auto& [key, value] : values) {
        Position pos = Find(lines, section, key);
        Line keyLine{key + "=" + value, end};
        if (pos.keyLine >= 0) {
            lines[pos.keyLine].text = keyLine.text;
        } else {
            if (!lines.empty() && lines.back().end.empty()) lines.back().end = end;
            if (pos.sectionFound) {
                lines.insert(lines.begin() + pos.sectionEnd, keyLine);
            } else {
                lines.push_back(Line{"[" + section + "]", end});
                lines.push_back(keyLine);
            }
        }
    }
    std::string text = bom ? kByteOrderMark : "";
    for (const Line& l : lines) text += l.text + l.end;
    return ReplaceFile(target, text);
}

bool WriteIniInt(const std::string& path, const std::string& section, const std::string& key, int value) {
    return WriteIniString(path, section, key, std::to_string(value));
}

}  // namespace platform
