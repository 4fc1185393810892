#pragma once

#include <cstdint>

namespace UMC {

// Why the analysis refused the picture handed in last, kept beside the
// wrapper's error state: the status codes say only that it failed.
// H263_FAULT_NONE when the picture was analysed (a picture after a failed
// one is refused all the same).
enum H263PictureFault : int32_t {
    H263_FAULT_NONE = 0,
    H263_FAULT_NO_START_CODE = 1,
    H263_FAULT_HEADER = 2,      // the picture header refused
    H263_FAULT_TOO_LARGE = 3,   // more macroblocks than the mark arrays hold
    H263_FAULT_GOB_HEADER = 4,  // a GOB header out of sync
    H263_FAULT_MACROBLOCK = 5,  // an invalid code, or data ending before the picture
    H263_FAULT_NO_MEMORY = 6,
};

// A few words on the fault, for a log line.
[[nodiscard]] const char* H263PictureFaultText(H263PictureFault fault);

}  // namespace UMC
