#include "box/StblBox.h"

namespace Krvn3gp {

uint32_t StblBox::CalcSize() const
{
    uint32_t total = 8 + Required(stsd, "stsd") + Required(stts, "stts") + Required(stsc, "stsc") +
                     Required(stsz, "stsz") + Required(stco, "stco") + Optional(stss);
    for (Box* child : children)
        total += child->CalcSize();
    return total;
}

std::ostream& StblBox::Write(std::ostream& os)
{
    Box::Write(os);
    WriteBox(os, stsd.get());
    WriteBox(os, stts.get());
    WriteBox(os, stsc.get());
    WriteBox(os, stsz.get());
    WriteBox(os, stco.get());
    if (stss)
        WriteBox(os, stss.get());
    for (Box* child : children)
        WriteBox(os, child);
    return os;
}

void StblBox::Adopt(Box* child)
{
    if (!(AdoptAs(stsd, child) || AdoptAs(stts, child) || AdoptAs(stsc, child) || AdoptAs(stsz, child) ||
          AdoptAs(stco, child) || AdoptAs(stss, child)))
        children.Add(child, true);
}

}  // namespace Krvn3gp
