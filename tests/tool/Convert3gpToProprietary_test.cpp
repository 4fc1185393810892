#include <gtest/gtest.h>

#include <string>

#include "LogLevelGuard.h"
#include "ScratchFolder.h"
#include "media/MediaFormats.h"
#include "media/video/VideoParams.h"
#include "tool/CommandOptions.h"
#include "tool/Convert3gpToProprietary.h"

namespace {

// The video parameter block outlives the box tree that holds an MPEG-4
// track's decoder configuration: a conversion that fails after taking the
// configuration must not leave the block pointing into the freed tree.
TEST(Convert3gpToProprietary, AFailedRunLeavesNoDecoderConfigurationBehind)
{
    const LogLevelGuard quiet(0);
    const ScratchFolder folder("qvx_convert3gp_");
    CommandOptions options;
    options.file3gpName = std::string(QVX_TEST_DATA) + "/convert3gp/mpeg4_vol_amrnb2.3gp";
    options.videoFileName = (folder.Path() / "no such folder" / "v.qvx").string();
    options.soundFileName = (folder.Path() / "s.amr").string();
    EXPECT_EQ(Convert3gpToProprietary(options), -1);
    const VideoParams* params = GetVideoParams();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->codecId, uint32_t{VIDEO_CODEC_MPEG4});  // the run got as far as the track
    EXPECT_EQ(params->dci, nullptr);
    EXPECT_EQ(params->dciSize, 0u);
}

}  // namespace
