// Why the interpreter failed a file, in its own words: its message lines
// boiled down to the one that names the error. A PCL XL error report (a block
// of "Error:" and "Operator:" lines) becomes "PCL XL error <name> in operator
// <operator>"; the byte position of an error, the "flushing" notice and the
// bare error code say nothing a user can act on and are passed over unless
// nothing else was said.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class InterpreterReason {
public:
    // One message line, without its line break and without the input's name
    // in front.
    void Line(std::string_view line);
    // The last line that named a cause; "" when the interpreter said nothing.
    const std::string& Text() const { return named_.empty() ? fallback_ : named_; }

private:
    std::string named_;
    std::string fallback_;
    bool inXlReport_ = false;
    std::string xlError_;
};

// The reason of a file the interpreter could not process: what it said, else
// "The interpreter could not process the file".
std::string InterpreterFailureReason(const std::string& said);

// The reason of a file whose print data held an error: the interpreter's own
// words when they name the error ("PCL XL error ...", "the print data is cut
// short ..."), otherwise "The print data holds an error" followed by them.
std::string PrintDataErrorReason(const std::string& said);

}  // namespace engine
