// Failures inside a job travel as EncodeError up to rendixRun, which turns
// them into its negative status.
#pragma once

#include <stdexcept>

#include "rendix/rendix.h"

namespace rendix {

struct EncodeError : std::runtime_error {
    EncodeError(int status, const char* what) : std::runtime_error(what), status(status) {}
    int status;
};

[[noreturn]] inline void Fail(int status, const char* what) { throw EncodeError(status, what); }

}  // namespace rendix
