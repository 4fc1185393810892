#include "box/MdiaBox.h"

namespace Krvn3gp {

uint32_t MdiaBox::CalcSize() const
{
    uint32_t total = 8;
    total += Required(mdhd, "mdhd");
    total += Required(hdlr, "hdlr");
    total += Required(minf, "minf");
    return total;
}

std::ostream& MdiaBox::Write(std::ostream& os)
{
    Box::Write(os);
    WriteBox(os, mdhd.get());
    WriteBox(os, hdlr.get());
    WriteBox(os, minf.get());
    return os;
}

void MdiaBox::Adopt(Box* child)
{
    if (!(AdoptAs(mdhd, child) || AdoptAs(hdlr, child) || AdoptAs(minf, child)))
        children.Add(child, true);
}

}  // namespace Krvn3gp
