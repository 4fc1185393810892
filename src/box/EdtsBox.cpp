#include "box/EdtsBox.h"

namespace Krvn3gp {

uint32_t EdtsBox::CalcSize() const
{
    uint32_t total = 8;
    total += Required(elst, "elst");
    return total;
}

std::ostream& EdtsBox::Write(std::ostream& os)
{
    Box::Write(os);
    WriteBox(os, elst.get());
    return os;
}

void EdtsBox::Adopt(Box* child)
{
    if (!AdoptAs(elst, child))
        children.Add(child, true);
}

}  // namespace Krvn3gp
