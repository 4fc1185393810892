#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Krvn3gp {

// A typed child of a container: the box, owned or only linked. The reader
// stores what it creates as owned; the writer links boxes it holds by value
// as not owned, so the tree never frees them.
template <typename T>
class BoxSlot {
public:
    using BoxType = T;

    BoxSlot() = default;
    BoxSlot(const BoxSlot&) = delete;
    BoxSlot& operator=(const BoxSlot&) = delete;

    // The slot's box becomes `box`; the previous one is freed if it was owned
    // and is another box. Setting the same box again only changes whether
    // it is owned.
    T* Set(T* box, bool owned)
    {
        if (box != nullptr && m_owner.get() == box) {
            if (!owned)
                (void)m_owner.release();
        } else {
            m_owner.reset(owned ? box : nullptr);
        }
        m_box = box;
        return box;
    }

    T* Own(T* box) { return Set(box, true); }
    T* get() const { return m_box; }
    T* operator->() const { return m_box; }
    T& operator*() const { return *m_box; }
    explicit operator bool() const { return m_box != nullptr; }
    bool owned() const { return m_owner != nullptr; }

private:
    std::unique_ptr<T> m_owner;  // the box when owned, else empty
    T* m_box = nullptr;          // the box, owned or linked
};

// A typed list of children, each owned or only linked.
template <typename T>
class BoxList {
public:
    using BoxType = T;

    BoxList() = default;
    BoxList(const BoxList&) = delete;
    BoxList& operator=(const BoxList&) = delete;

    T* Add(T* box, bool owned)
    {
        m_owners.emplace_back(owned ? box : nullptr);
        m_items.push_back(box);
        return box;
    }
    T* Own(T* box) { return Add(box, true); }
    void Clear()
    {
        m_items.clear();
        m_owners.clear();
    }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T* operator[](size_t i) const { return m_items[i]; }
    bool owned(size_t i) const { return m_owners[i] != nullptr; }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;                     // every child, in order
    std::vector<std::unique_ptr<T>> m_owners;    // per child: the owner, or empty when linked
};

// A container's Adopt: the child goes to `holder` (a slot or a list),
// owned, when it is of the holder's box type; false leaves it to the caller.
template <typename Holder, typename Child>
bool AdoptAs(Holder& holder, Child* child)
{
    auto* box = dynamic_cast<typename Holder::BoxType*>(child);
    if (box != nullptr)
        holder.Own(box);
    return box != nullptr;
}

}  // namespace Krvn3gp
