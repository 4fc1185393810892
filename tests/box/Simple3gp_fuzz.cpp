// libFuzzer target for the 3GP reader, built with -DQVX_FUZZ=ON (see
// tests/CMakeLists.txt) and run by scripts/fuzz (seeded from tests/data/box).
//
// An mp4v entry whose decoder configuration names another object type ends
// the process in the box library (exit code 1, which callers rely on). Until
// that becomes an exception, inputs that could reach it are refused before
// reading: they stay out of the corpus, and the exit is never a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "box/Simple3gp.h"
#include "core/Log.h"
#include "core/ReadCursor.h"

namespace {

constexpr uint8_t kObjectTypeMpeg4Visual = 0x20;

void SkipDescriptorLength(ReadCursor& in)
{
    for (int i = 0; i < 4 && (in.u8() & 0x80) != 0; ++i) {
    }
}

// The objectTypeIndication an esds box read from `content` would meet: the
// ES_Descriptor read as far as the box library reads it before the test.
// Throws where the library's own read would run out first.
uint8_t ObjectTypeAt(std::span<const uint8_t> content)
{
    ReadCursor in(content);
    in.skip(4);  // version, flags
    in.u8();     // ES_DescrTag
    SkipDescriptorLength(in);
    in.skip(2);  // ES_ID
    const uint8_t flags = in.u8();
    if (flags & 0x80)
        in.skip(2);  // dependsOn_ES_ID
    if (flags & 0x40)
        in.skip(in.u8());  // URLstring
    if (flags & 0x20)
        in.skip(2);  // OCR_ES_Id
    in.u8();         // DecoderConfigDescrTag
    SkipDescriptorLength(in);
    return in.u8();
}

// True when some esds box of the input might name a foreign object type. Any
// "esds" is taken for a box, read both as a plain and as a 64-bit sized one.
bool MayExitOnObjectType(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t at = text.find("esds"); at != std::string_view::npos; at = text.find("esds", at + 1)) {
        for (size_t largeSize : {0, 8}) {
            const size_t start = at + 4 + largeSize;
            if (start > bytes.size())
                continue;
            try {
                if (ObjectTypeAt(bytes.subspan(start)) != kObjectTypeMpeg4Visual)
                    return true;
            } catch (const SimpleException&) {
                // The library's read stops before the object type as well.
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_logLevel = 1;
    if (MayExitOnObjectType({data, size}))
        return -1;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        Krvn3gp::Simple3gp tree;
        tree.Read(in, 0);
    } catch (const SimpleException&) {
    }
    return 0;
}
