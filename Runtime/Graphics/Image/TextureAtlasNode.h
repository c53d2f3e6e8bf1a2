#pragma once

// Node of the binary space-partitioning tree that places textures in an atlas: a leaf is a free or
// taken area; an inner node owns the two areas its leaf was split into.

#include "Runtime/Math/Rect.h"

#include <memory>

namespace TextureAtlas
{
class Node
{
public:
    Node() {}
    explicit Node(Rectf const& rect) : m_Rect(rect) {}

    // Frees the subtree and makes this an untaken leaf.
    void Reset();
    void SetRect(Rectf const& rect) { m_Rect = rect; }
    Rectf const& GetRect() const { return m_Rect; }
    bool IsTaken() const { return m_Taken; }
    Node* GetFirst() const { return m_First.get(); }
    Node* GetSecond() const { return m_Second.get(); }

    // The leaf that receives a width x height texture with padding around it, or null. With
    // multipleOf4 every split keeps the second part's offset a multiple of 4 (for block copies).
    Node* Insert(int width, int height, int padding, bool multipleOf4);

private:
    std::unique_ptr<Node> m_First;
    std::unique_ptr<Node> m_Second;
    Rectf m_Rect;
    bool m_Taken = false;
};
} // namespace TextureAtlas
