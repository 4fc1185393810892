#include "box/TrefBox.h"

namespace Krvn3gp {

uint32_t TrefBox::CalcSize() const
{
    uint32_t total = 8;
    total += Optional(hint);
    return total;
}

std::ostream& TrefBox::Write(std::ostream& os)
{
    Box::Write(os);
    if (hint)
        WriteBox(os, hint.get());
    return os;
}

void TrefBox::Adopt(Box* child)
{
    if (!AdoptAs(hint, child))
        children.Add(child, true);
}

}  // namespace Krvn3gp
