/*
 * Reduces the interpreter's message lines to one reason for a failed file. InterpreterReason::Line
 * is fed each line in turn and keeps two candidates: named_ for a line that names a cause, and
 * fallback_ for the exit-code warning, which Text shows only when named_ is empty. The two free
 * functions then wrap that text into the reason for an interpreter failure or a print data error.
 */
#include "interpreter_reason.h"

#include "engine/conversion/log.h"

namespace engine {

namespace {

// The report's values are indented.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // TrimmedMessageLine strips the line break and trailing blanks, so the result is trimmed at
    // both ends.
    return TrimmedMessageLine(text);
}

// The value of a "Key: value" line of an error report, or nothing when line has another key.
bool ReportValue(std::string_view line, std::string_view key, std::string& value) {
    // The key must be followed at once by a colon: "Error: IllegalTag" with key "Error" gives
    // "IllegalTag", while "Errors: x" or a bare "Error" gives nothing.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') return false;
    value = Trimmed(line.substr(key.size() + 1));
    return true;
}

constexpr std::string_view kXlReport = "PCL XL error";

}  // namespace

void InterpreterReason::Line(std::string_view text) {
    const std::string_view line = Trimmed(text);
    if (line.empty()) return;
    if (line == kXlReport) {
        // A new report clears the previous error name, so an "Operator" line here never pairs with
        // an older report's error.
        inXlReport_ = true;
        xlError_.clear();
        return;
    }
    if (inXlReport_) {
        std::string value;
        if (ReportValue(line, "Error", value)) {
            xlError_ = value;
            named_ = std::string(kXlReport) + " " + xlError_;
            return;
        }
        if (ReportValue(line, "Operator", value)) {
            // An operator seen before any "Error" line is dropped.
            if (!xlError_.empty()) named_ = std::string(kXlReport) + " " + xlError_ + " in operator " + value;
            return;
        }
        if (ReportValue(line, "Subsystem", value) || ReportValue(line, "Position", value)) return;
        // Any other line ends the report and is handled below as an ordinary line.
        inXlReport_ = false;
    }
    if (line.starts_with("file position of error") || line == "Flushing to end of job") return;
    constexpr std::string_view kExited = "Warning interpreter exited with error code";
    if (line.starts_with(kExited)) {
        // The text after the phrase is kept, so " -1" ends the fallback with "error code -1".
        fallback_ = "the interpreter ended the job with error code" + std::string(line.substr(kExited.size()));
        return;
    }
    // Each other non-empty line replaces the last, so the latest one wins.
    named_ = line;
}

std::string InterpreterFailureReason(const std::string& said) {
    return said.empty() ? std::string("The interpreter could not process the file") : said;
}

std::string PrintDataErrorReason(const std::string& said) {
    constexpr std::string_view kPrintData = "the print data ";
    if (said.starts_with(kXlReport)) return said;
    // "the print data is cut short" loses its first three letters and becomes "The print data is
    // cut short".
    if (said.starts_with(kPrintData)) return "The" + said.substr(3);
    return "The print data holds an error" + (said.empty() ? std::string() : ": " + said);
}

}  // namespace engine
