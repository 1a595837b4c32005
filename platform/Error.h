#pragma once
// The error value of the system: a number, a source and a description, raised as an exception.
// Adapters turn foreign failures into this value at the place that knows the path, layer or
// feature.

#include <cstdint>
#include <exception>
#include <string>

namespace tarnwick {

class Error : public std::exception {
public:
    Error(int32_t number, std::string source, std::string description)
        : number_(number), source_(std::move(source)), description_(std::move(description)) {}

    int32_t Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    int32_t number_;
    std::string source_;
    std::string description_;
};

[[noreturn]] inline void Raise(int32_t number, std::string source, std::string description) {
    throw Error(number, std::move(source), std::move(description));
}

} // namespace tarnwick
