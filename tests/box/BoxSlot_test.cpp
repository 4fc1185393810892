#include <gtest/gtest.h>

#include "box/BoxSlot.h"

namespace {

// Counts live instances, so a box freed twice, too early or never shows.
struct Counted {
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() { --live; }
};

using Krvn3gp::BoxList;
using Krvn3gp::BoxSlot;

// The reader's boxes are owned and freed with the slot; the writer's linked
// boxes live elsewhere and must survive it.
TEST(BoxSlot, FreesOwnedBoxesOnceAndLinkedOnesNever)
{
    Counted linked;
    {
        BoxSlot<Counted> slot;
        Counted* first = slot.Set(new Counted, true);
        EXPECT_EQ(Counted::live, 2);
        slot.Set(first, true);  // the same box again: kept
        EXPECT_EQ(Counted::live, 2);
        slot.Set(&linked, false);  // replaces and frees the owned one
        EXPECT_EQ(Counted::live, 1);
        EXPECT_FALSE(slot.owned());
        EXPECT_EQ(slot.get(), &linked);
        Counted* second = slot.Set(new Counted, true);
        slot.Set(second, false);  // ownership given up: the caller frees it
        EXPECT_EQ(Counted::live, 2);
        delete second;
    }
    EXPECT_EQ(Counted::live, 1);
    {
        BoxList<Counted> list;
        list.Add(new Counted, true);
        list.Add(&linked, false);
        EXPECT_TRUE(list.owned(0));
        EXPECT_FALSE(list.owned(1));
        EXPECT_EQ(list[1], &linked);
        EXPECT_EQ(Counted::live, 2);
    }
    EXPECT_EQ(Counted::live, 1);
}

}  // namespace
