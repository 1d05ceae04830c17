// An argument vector for an entry that takes (argc, argv) like main: the
// object holds the strings, and Data() is the null-terminated array of
// pointers into them, valid while the object lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ArgumentVector {
public:
    ArgumentVector(std::vector<std::string> args) : args_(std::move(args)) { Point(); }
    ArgumentVector(std::initializer_list<std::string> args) : args_(args) { Point(); }
    ArgumentVector(const ArgumentVector& other) : ArgumentVector(other.args_) {}
    ArgumentVector& operator=(const ArgumentVector& other) {
        args_ = other.args_;
        Point();
        return *this;
    }

    int Count() const { return static_cast<int>(args_.size()); }
    char** Data() { return pointers_.data(); }

private:
    void Point() {
        pointers_.clear();
        for (std::string& arg : args_) pointers_.push_back(arg.data());
        pointers_.push_back(nullptr);
    }

    std::vector<std::string> args_;
    std::vector<char*> pointers_;
};

}  // namespace testsupport
