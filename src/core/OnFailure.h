#pragma once

#include <exception>
#include <utility>

// Runs a clean-up step when its scope is left by an exception, and only
// then: what a failed operation leaves half done is undone on every way out,
// while the way out of a success stays the caller's.
template <typename Step>
class OnFailure {
public:
    explicit OnFailure(Step step) : m_step(std::move(step)), m_exceptions(std::uncaught_exceptions()) {}
    OnFailure(const OnFailure&) = delete;
    OnFailure& operator=(const OnFailure&) = delete;
    ~OnFailure()
    {
        if (std::uncaught_exceptions() > m_exceptions)
            m_step();
    }

private:
    Step m_step;
    int m_exceptions;
};
