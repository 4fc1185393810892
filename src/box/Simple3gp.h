#pragma once

#include <istream>

#include "box/BoxSlot.h"
#include "box/ContainerBox.h"
#include "box/FtypBox.h"
#include "box/MdatBox.h"
#include "box/MoovBox.h"

namespace Krvn3gp {

// A whole 3GP file read into a tree of boxes. The file type and movie boxes
// are loaded and parsed; media data and unknown top-level boxes keep only
// their headers, their bodies stepped over in the file, so what a hostile
// file can make the reader allocate is bounded by its movie box.
class Simple3gp : public ContainerBox {
public:
    Simple3gp() = default;

    // Reads from the current position to the end of the stream; `fileSize`
    // is not used (the stream's own size is). Throws on a malformed file.
    std::istream& Read(std::istream& is, uint32_t fileSize);
    // The tree is read from a stream, not from a box window.
    void Read(BoxInput& in) override;
    std::ostream& Write(std::ostream& os) override;

    BoxSlot<FtypBox> ftyp;
    BoxSlot<MoovBox> moov;
    BoxList<MdatBox> mdats;
    // Movie fragments (an mvex in the movie box or a moof at top level) hold
    // samples the tables do not list; such a file cannot be converted.
    bool fragmented = false;

private:
    Box* CreateTopLevel(const FourCC& code);
};

}  // namespace Krvn3gp
