/*
 * Builds failures with a one-line message, "what: reason"; systemFailure turns an errno value into
 * the reason and leaves the rest to makeFailure.
 */
#include "rawrite/failure.h"

#include <cstring>

namespace rawrite {

Failure makeFailure(ExitCode code, std::string_view what, std::string_view reason) {
    std::string message{what};
    message += ": ";
    message += reason;
    return Failure{code, std::move(message)};
}

Failure systemFailure(ExitCode code, std::string_view what, int error) {
    return makeFailure(code, what, std::strerror(error));
}

}  // namespace rawrite
