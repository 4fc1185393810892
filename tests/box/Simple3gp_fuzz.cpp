// libFuzzer target for the 3GP reader, built with -DQVX_FUZZ=ON (see
// tests/CMakeLists.txt) and run by scripts/fuzz (seeded from tests/data/box).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "box/Simple3gp.h"
#include "core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_logLevel = 1;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        Krvn3gp::Simple3gp tree;
        tree.Read(in, 0);
    } catch (const SimpleException&) {
    } catch (const FatalInputError&) {  // an mp4v entry of another object type
    }
    return 0;
}
