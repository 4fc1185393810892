#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/SharedLibrary.h"
#include "core/ThrownMessage.h"

namespace {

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
    using testing::StartsWith;
    EXPECT_THAT(MessageOf([] { SharedLibrary("libqvx-absent.so.0"); }), StartsWith("Cannot load libqvx-absent.so.0: "));
    EXPECT_THAT(MessageOf([] { SharedLibrary("libm.so.6").Function<void (*)()>("qvx_absent"); }),
                StartsWith("Cannot find qvx_absent in libm.so.6: "));
}

}  // namespace
