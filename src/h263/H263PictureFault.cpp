#include "h263/H263PictureFault.h"

namespace UMC {

const char* H263PictureFaultText(H263PictureFault fault)
{
    switch (fault) {
    case H263_FAULT_NONE:
        return "no fault";
    case H263_FAULT_NO_START_CODE:
        return "no picture start code";
    case H263_FAULT_HEADER:
        return "picture header refused";
    case H263_FAULT_TOO_LARGE:
        return "picture too large";
    case H263_FAULT_GOB_HEADER:
        return "GOB header refused";
    case H263_FAULT_MACROBLOCK:
        return "macroblock layer error";
    case H263_FAULT_NO_MEMORY:
        return "out of memory";
    }
    return "unknown fault";
}

}  // namespace UMC
