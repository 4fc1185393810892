#include "box/MinfBox.h"

namespace Krvn3gp {

uint32_t MinfBox::CalcSize() const
{
    uint32_t total = 8;
    total += Optional(vmhd);
    total += Optional(smhd);
    total += Optional(hmhd);
    total += Required(dinf, "dinf");
    total += Required(stbl, "stbl");
    return total;
}

std::ostream& MinfBox::Write(std::ostream& os)
{
    Box::Write(os);
    if (vmhd)
        WriteBox(os, vmhd.get());
    if (smhd)
        WriteBox(os, smhd.get());
    if (hmhd)
        WriteBox(os, hmhd.get());
    WriteBox(os, dinf.get());
    WriteBox(os, stbl.get());
    return os;
}

void MinfBox::Adopt(Box* child)
{
    if (!(AdoptAs(vmhd, child) || AdoptAs(smhd, child) || AdoptAs(hmhd, child) || AdoptAs(dinf, child) ||
          AdoptAs(stbl, child)))
        children.Add(child, true);
}

}  // namespace Krvn3gp
