#include "box/TrakBox.h"

namespace Krvn3gp {

uint32_t TrakBox::CalcSize() const
{
    uint32_t total = 8;
    total += Required(tkhd, "tkhd");
    total += Required(mdia, "mdia");
    total += Optional(edts);
    total += Optional(tref);
    return total;
}

std::ostream& TrakBox::Write(std::ostream& os)
{
    Box::Write(os);
    WriteBox(os, tkhd.get());
    WriteBox(os, mdia.get());
    if (edts)
        WriteBox(os, edts.get());
    if (tref)
        WriteBox(os, tref.get());
    return os;
}

void TrakBox::Adopt(Box* child)
{
    if (!(AdoptAs(tkhd, child) || AdoptAs(mdia, child) || AdoptAs(edts, child) || AdoptAs(tref, child)))
        children.Add(child, true);
}

}  // namespace Krvn3gp
