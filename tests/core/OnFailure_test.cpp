#include <gtest/gtest.h>

#include <stdexcept>

#include "core/OnFailure.h"

namespace {

// The step undoes a failed operation only: run after a success it would
// throw away what the caller still has to finish (a writer's last bytes).
TEST(OnFailure, RunsWhenItsScopeIsLeftByAnExceptionOnly)
{
    int runs = 0;
    {
        const OnFailure step([&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    EXPECT_THROW(
        {
            const OnFailure step([&] { ++runs; });
            throw std::runtime_error("x");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 1);
    // A scope that a destructor opens and leaves normally while another
    // exception unwinds the stack is a success of its own.
    struct Unwinding {
        int& count;
        ~Unwinding()
        {
            const OnFailure step([this] { ++count; });
        }
    };
    try {
        Unwinding unwinding{runs};
        throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 1);
}

}  // namespace
