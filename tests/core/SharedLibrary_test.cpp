#include <gtest/gtest.h>

#include <string>

#include "core/SharedLibrary.h"
#include "core/SimpleException.h"

namespace {

std::string MessageOf(void (*body)())
{
    try {
        body();
    } catch (const SimpleException& e) {
        return e.Message();
    }
    return "no exception";
}

TEST(SharedLibrary, CallsAFunctionLookedUpByName)
{
    const SharedLibrary libm("libm.so.6");
    const auto cosine = libm.Function<double (*)(double)>("cos");
    EXPECT_EQ(cosine(0.0), 1.0);
}

// A G.723.1 run on a machine without libavcodec must say which library is
// missing, not crash at the first call.
TEST(SharedLibrary, FailuresNameTheLibraryAndTheFunction)
{
    EXPECT_EQ(MessageOf([] { SharedLibrary("libqvx-absent.so.0"); }).rfind("Cannot load libqvx-absent.so.0: ", 0), 0u);
    EXPECT_EQ(MessageOf([] { SharedLibrary("libm.so.6").Function<void (*)()>("qvx_absent"); })
                  .rfind("Cannot find qvx_absent in libm.so.6: ", 0),
              0u);
}

}  // namespace
