/*
 * The base class owns the word array and its copying, moving and freeing; the derived class adds
 * bit access and resizing. Writing through a non-const index goes by way of a small proxy that
 * calls back into set_, while reads shift the word directly. Operations that can leave stray bits
 * in the last word finish with clear_unused_bits, so code that reads whole words through blocks()
 * sees zeros past the end.
 */
#pragma once

// A growable set of bits packed into 32-bit words. Bit i is bit (i mod 32) of word i / 32; bits
// beyond the bit count in the last word are kept 0. Indices are not checked against the size.

#include "Runtime/Utilities/Types.h"

#include <algorithm>
#include <cstring>

class dynamic_bitset_base
{
public:
    typedef UInt32 block_type;
    typedef UInt32 size_type;
    enum { bits_per_block = 32 };

    explicit dynamic_bitset_base(size_type n = 0)
        : m_Bits(nullptr), m_NumBits(n), m_NumBlocks(calc_num_blocks(n))
    {
        // The trailing parentheses zero the words, so a new set starts clear, unused bits
        // included.
        if (m_NumBlocks != 0)
            m_Bits = new block_type[m_NumBlocks]();
    }

    dynamic_bitset_base(dynamic_bitset_base const& other)
        : m_Bits(nullptr), m_NumBits(other.m_NumBits), m_NumBlocks(other.m_NumBlocks)
    {
        if (m_NumBlocks != 0)
        {
            m_Bits = new block_type[m_NumBlocks];
            std::memcpy(m_Bits, other.m_Bits, m_NumBlocks * sizeof(block_type));
        }
    }

    dynamic_bitset_base(dynamic_bitset_base&& other) noexcept
        : m_Bits(other.m_Bits), m_NumBits(other.m_NumBits), m_NumBlocks(other.m_NumBlocks)
    {
        other.m_Bits = nullptr;
        other.m_NumBits = 0;
        other.m_NumBlocks = 0;
    }

    // The parameter is already a copy or a moved-from value, so swapping is enough: its destructor
    // frees the old array, and self-assignment needs no test.
    dynamic_bitset_base& operator=(dynamic_bitset_base other) noexcept
    {
        swap(other);
        return *this;
    }

    ~dynamic_bitset_base() { delete[] m_Bits; }

    void swap(dynamic_bitset_base& other) noexcept
    {
        std::swap(m_Bits, other.m_Bits);
        std::swap(m_NumBits, other.m_NumBits);
        std::swap(m_NumBlocks, other.m_NumBlocks);
    }

    // Word count for n bits, computed without overflow for every n.
    static size_type calc_num_blocks(size_type n)
    {
        // For n = 4294967295 a 32-bit sum would wrap to 30 and give 0 words; in 64 bits the result
        // is 134217728.
        return static_cast<size_type>((static_cast<UInt64>(n) + bits_per_block - 1) / bits_per_block);
    }

protected:
    block_type* m_Bits;    // null when there are no words
    size_type m_NumBits;
    size_type m_NumBlocks; // (bit count + 31) / 32
};

class dynamic_bitset : public dynamic_bitset_base
{
public:
    // Stands in for one bit, which C++ cannot refer to directly. It keeps the set's address and an
    // index, not a word pointer, so it still works after a resize that keeps the index in range,
    // but it must not outlive the set.
    class reference
    {
    public:
        reference(dynamic_bitset& set, size_type index) : m_Set(&set), m_Index(index) {}
        // The cast selects the const operator[], which returns bool; the other overload would
        // build a new reference and convert it here again without end.
        operator bool() const { return static_cast<dynamic_bitset const&>(*m_Set)[m_Index]; }
        reference& operator=(bool value)
        {
            m_Set->set_(m_Index, value);
            return *this;
        }
        // Copies the bit's value and does not rebind, so a[1] = b[2] changes a. The implicit
        // assignment would only redirect the proxy.
        reference& operator=(reference const& other) { return *this = static_cast<bool>(other); }

    private:
        dynamic_bitset* m_Set;
        size_type m_Index;
    };

    dynamic_bitset() {}

    // n bits, all clear, then bits 0 .. min(n, 32) - 1 from value, least significant first.
    explicit dynamic_bitset(size_type n, UInt32 value = 0) : dynamic_bitset_base(n)
    {
        if (m_NumBlocks != 0)
        {
            m_Bits[0] = value;
            // With n = 5 and value 0xFF, word 0 becomes 0x1F.
            clear_unused_bits();
        }
    }

    // Bit 37 is bit 5 of word 1.
    bool operator[](size_type i) const { return (m_Bits[i / bits_per_block] >> (i % bits_per_block)) & 1u; }
    reference operator[](size_type i) { return reference(*this, i); }

    bool set_(size_type i, bool value)
    {
        block_type mask = block_type(1) << (i % bits_per_block);
        if (value)
            m_Bits[i / bits_per_block] |= mask;
        else
            m_Bits[i / bits_per_block] &= ~mask;
        return value;
    }
    void reset_(size_type i) { set_(i, false); }

    void set(size_type i, bool value = true) { set_(i, value); }
    void reset(size_type i) { set_(i, false); }
    // Clears every bit; the size stays.
    void reset()
    {
        if (m_NumBlocks != 0)
            std::memset(m_Bits, 0, m_NumBlocks * sizeof(block_type));
    }

    // Keeps the first min(n, size()) bits; new bits take value.
    void resize(size_type n, bool value = false)
    {
        if (n == m_NumBits)
            return;
        if (n == 0)
        {
            delete[] m_Bits;
            m_Bits = nullptr;
            m_NumBits = 0;
            m_NumBlocks = 0;
            return;
        }

        size_type blocks = calc_num_blocks(n);
        // Allocated before the old array is freed, so a throwing new leaves the set unchanged.
        block_type* bits = new block_type[blocks];
        // When shrinking, the new word count is at most the old one, so the copy stays inside the
        // old array; surplus bits in the last word are cleared at the end.
        if (n < m_NumBits)
            std::memcpy(bits, m_Bits, blocks * sizeof(block_type));
        else
        {
            if (m_NumBlocks != 0)
                std::memcpy(bits, m_Bits, m_NumBlocks * sizeof(block_type));
            std::fill(bits + m_NumBlocks, bits + blocks, value ? ~block_type(0) : block_type(0));
            // The fill above covers only whole new words, so the free part of the old last word is
            // set here. Growing 40 bits to 50 with true adds no word: used is 8, bits 8 to 31 of
            // word 1 are set, and the final clearing keeps bits 0 to 17.
            size_type used = m_NumBits % bits_per_block;
            if (used != 0)
            {
                block_type high = ~block_type(0) << used;
                if (value)
                    bits[m_NumBlocks - 1] |= high;
                else
                    bits[m_NumBlocks - 1] &= ~high;
            }
        }
        delete[] m_Bits;
        m_Bits = bits;
        m_NumBits = n;
        m_NumBlocks = blocks;
        clear_unused_bits();
    }

    size_type size() const { return m_NumBits; }
    bool empty() const { return m_NumBits == 0; }
    size_type num_blocks() const { return m_NumBlocks; }
    block_type const* blocks() const { return m_Bits; }

private:
    void clear_unused_bits()
    {
        // A remainder of 0 means the last word is full or there is no word, and then nothing may
        // be masked.
        size_type used = m_NumBits % bits_per_block;
        if (used != 0)
            m_Bits[m_NumBlocks - 1] &= ~(~block_type(0) << used);
    }
};
