#pragma once
// A failure carries its exit code and the one line that tells the user what
// failed and why. Every step returns either its value or a failure.
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "rawrite/exit_codes.h"

namespace rawrite {

struct Failure {
    ExitCode code;
    std::string message;  // "<what failed>: <reason>", without the "rawrite: "
};

Failure makeFailure(ExitCode code, std::string_view what, std::string_view reason);
// The reason is strerror(error).
Failure systemFailure(ExitCode code, std::string_view what, int error);

template <typename T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    explicit operator bool() const { return std::holds_alternative<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const Failure& failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};

}  // namespace rawrite
