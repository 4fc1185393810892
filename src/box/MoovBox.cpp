#include "box/MoovBox.h"

namespace Krvn3gp {

uint32_t MoovBox::CalcSize() const
{
    uint32_t total = 8;
    total += Required(mvhd, "mvhd");
    for (TrakBox* box : traks)
        total += box->CalcSize();
    return total;
}

std::ostream& MoovBox::Write(std::ostream& os)
{
    Box::Write(os);
    WriteBox(os, mvhd.get());
    for (TrakBox* box : traks)
        WriteBox(os, box);
    return os;
}

void MoovBox::Adopt(Box* child)
{
    if (AdoptAs(mvhd, child) || AdoptAs(traks, child))
        return;
    if (child->type == FourCC("mvex"))
        hasMvex = true;
    children.Add(child, true);
}

}  // namespace Krvn3gp
