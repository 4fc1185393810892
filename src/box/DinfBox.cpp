#include "box/DinfBox.h"

namespace Krvn3gp {

uint32_t DinfBox::CalcSize() const
{
    uint32_t total = 8;
    total += Required(dref, "dref");
    return total;
}

std::ostream& DinfBox::Write(std::ostream& os)
{
    Box::Write(os);
    WriteBox(os, dref.get());
    return os;
}

void DinfBox::Adopt(Box* child)
{
    if (!AdoptAs(dref, child))
        children.Add(child, true);
}

}  // namespace Krvn3gp
