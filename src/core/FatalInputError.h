#pragma once

#include <exception>
#include <string>
#include <utility>

// An input the program refuses outright: it stops with a fixed exit code
// after one message on standard error, and nothing else is reported on the
// way. The library throws it instead of ending the process, so it can be
// embedded and fuzzed; catch boundaries pass it on, and only `main` turns it
// into the message and the exit code.
class FatalInputError : public std::exception {
public:
    explicit FatalInputError(std::string message, int exitCode = 1)
        : m_message(std::move(message)), m_exitCode(exitCode) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    int ExitCode() const { return m_exitCode; }

    // The message as it is, on standard error; returns the exit code.
    int Report() const;

private:
    std::string m_message;
    int m_exitCode;
};
