// Atlas placement tree: insertion splits a free leaf along its larger slack.

#include "Runtime/Graphics/Image/TextureAtlasNode.h"

namespace TextureAtlas
{
// The rectangle is kept, so a caller reusing the root for another size must also call SetRect.
void Node::Reset()
{
    m_First.reset();
    m_Second.reset();
    m_Taken = false;
}

Node* Node::Insert(int width, int height, int padding, bool multipleOf4)
{
    // Both children are created together, so testing the first is enough.
    if (m_First)
    {
        if (Node* node = m_First->Insert(width, height, padding, multipleOf4))
            return node;
        return m_Second->Insert(width, height, padding, multipleOf4);
    }
    if (m_Taken || m_Rect.width < width || m_Rect.height < height)
        return nullptr;

    float dw = m_Rect.width - width, dh = m_Rect.height - height;
    // Slack of up to the padding on both sides is accepted: with padding 2, a 64 × 64 texture
    // takes a 68 × 68 leaf whole.
    if (dw <= 2 * padding && dh <= 2 * padding)
    {
        m_Taken = true;
        return this;
    }
    // Less than a block of slack is not worth splitting when offsets must be multiples of 4.
    if (multipleOf4 && dw < 4 && dh < 4)
    {
        m_Taken = true;
        return this;
    }

    // With width 30 and padding 1, t is 31, rounded to 32 for blocks: the first part is 31 wide,
    // the second starts at 32, and one column is lost.
    int t = dw > dh ? width + padding : height + padding;
    if (multipleOf4)
        t = (t + 3) & ~3;
    Rectf const& r = m_Rect;
    if (dw > dh)
    {
        m_First.reset(new Node(Rectf(r.x, r.y, float(width + padding), r.height)));
        m_Second.reset(new Node(Rectf(r.x + t, r.y, r.width - t, r.height)));
    }
    else
    {
        m_First.reset(new Node(Rectf(r.x, r.y, r.width, float(height + padding))));
        m_Second.reset(new Node(Rectf(r.x, r.y + t, r.width, r.height - t)));
    }
    // The first part now has only padding as slack on the split axis, so at most one more split,
    // along the other axis, follows.
    return m_First->Insert(width, height, padding, multipleOf4);
}
} // namespace TextureAtlas
