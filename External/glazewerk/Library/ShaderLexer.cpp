// Scanner of shader text, written by hand for speed: one pass over a zero-padded copy of the text,
// tokens pointing into it.
// Lexical modes decide which words are keywords: value words exist only in the mode the preceding
// keyword opens. Matching ignores letter case; the longest match wins and, at equal length, the
// rule listed first (so keywords beat identifiers of the same length, and a mode's own words beat
// the common ones).
//
// Sections (each marked "[SECTION] name" below):
//   Modes and keyword rules
//   The keyword table
//   Numbers, colour masks and line directives
//   Echoed text and scanning helpers
//   The scanner's life cycle
//   The scanner
//   Token names

#include "External/glazewerk/Library/ShaderLexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/glazewerk/Library/ShaderParseContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/glazewerk/Library/ShaderTokens.h"

namespace Glazewerk
{

namespace
{
// [SECTION] Modes and keyword rules

// The lexical modes; the depth-write and colour-material modes match their words as prefixes and
// echo anything else to the console. The modes scanned apart come last.
enum Mode
{
    kInitial, kAlphaTest, kZTest, kColorMask, kTexStage, kFog, kMatrixRef, kTexGen, kBindMode, kMatrixOps,
    kZWrite, kColorMaterial, kComment, kModeCount
};

constexpr unsigned Bit(int mode)
{
    return 1u << mode;
}
// The modes that know the common keywords.
const unsigned kCommonModes = Bit(kInitial) | Bit(kTexGen) | Bit(kBindMode) | Bit(kMatrixOps);

// Where a word sends the scanner: a mode, or one of these.
enum
{
    kStay = -1,
    kBackToLastState = -2,  // the mode before the matrix reference
    kMatrixReference = -3,  // to the matrix-reference mode, remembering the current one
    kPlain = -4             // (in the table) stays, and has no value: the word is its token alone
};

// One keyword rule: the word (lower case), the modes it is matched in, its token and value.
struct WordRule
{
    const char* word;
    unsigned modes;
    int token;
    int value; // -1: none
    int next;
};

const WordRule kWordRules[] = {
    // Alpha test comparisons ("allways" with two l's).
    {"never", Bit(kAlphaTest), TOK_CMPFUNC, 1, kInitial},
    {"less", Bit(kAlphaTest), TOK_CMPFUNC, 2, kInitial},
    {"equal", Bit(kAlphaTest), TOK_CMPFUNC, 3, kInitial},
    {"lequal", Bit(kAlphaTest), TOK_CMPFUNC, 4, kInitial},
    {"greater", Bit(kAlphaTest), TOK_CMPFUNC, 5, kInitial},
    {"notequal", Bit(kAlphaTest), TOK_CMPFUNC, 6, kInitial},
    {"gequal", Bit(kAlphaTest), TOK_CMPFUNC, 7, kInitial},
    {"allways", Bit(kAlphaTest), TOK_CMPFUNC, 8, kInitial},
    {"off", Bit(kAlphaTest), TOK_OFF_FALSE, -1, kInitial},
    // Depth test comparisons.
    {"never", Bit(kZTest), TOK_CMPFUNC, 1, kInitial},
    {"less", Bit(kZTest), TOK_CMPFUNC, 2, kInitial},
    {"equal", Bit(kZTest), TOK_CMPFUNC, 3, kInitial},
    {"lequal", Bit(kZTest), TOK_CMPFUNC, 4, kInitial},
    {"greater", Bit(kZTest), TOK_CMPFUNC, 5, kInitial},
    {"notequal", Bit(kZTest), TOK_CMPFUNC, 6, kInitial},
    {"gequal", Bit(kZTest), TOK_CMPFUNC, 7, kInitial},
    {"always", Bit(kZTest), TOK_CMPFUNC, 8, kInitial},
    {"false", Bit(kZTest), TOK_CMPFUNC, 0, kInitial},
    {"true", Bit(kZTest), TOK_CMPFUNC, 4, kInitial},
    // Colour mask (the letters are matched apart).
    {"off", Bit(kColorMask), TOK_OFF_FALSE, -1, kInitial},
    // Depth write and colour material.
    {"off", Bit(kZWrite), TOK_ZWRITEMODE, 0, kInitial},
    {"on", Bit(kZWrite), TOK_ZWRITEMODE, 1, kInitial},
    {"app", Bit(kZWrite), TOK_ZWRITEMODE, 2, kInitial},
    {"ambient", Bit(kColorMaterial), TOK_CMATMODE, 1, kInitial},
    {"diffuse", Bit(kColorMaterial), TOK_CMATMODE, 2, kInitial},
    {"specular", Bit(kColorMaterial), TOK_CMATMODE, 3, kInitial},
    {"emission", Bit(kColorMaterial), TOK_CMATMODE, 4, kInitial},
    {"ambientanddiffuse", Bit(kColorMaterial), TOK_CMATMODE, 5, kInitial},
    // Texture stages and texture property options.
    {"bind", Bit(kTexStage), TOK_BIND, -1, kStay},
    {"settexture", Bit(kTexStage), TOK_SETTEXTURE, -1, kStay},
    {"constantcolor", Bit(kTexStage), TOK_CONSTANTCOLOR, -1, kStay},
    {"combine", Bit(kTexStage), TOK_COMBINE, -1, kStay},
    {"previous", Bit(kTexStage), TOK_SRC, 0, kStay},
    {"texture", Bit(kTexStage), TOK_SRC, 1, kStay},
    {"constant", Bit(kTexStage), TOK_SRC, 2, kStay},
    {"primary", Bit(kTexStage), TOK_SRC, 3, kStay},
    {"one", Bit(kTexStage), TOK_ONE, -1, kStay},
    {"quad", Bit(kTexStage), TOK_SCALE, 4, kStay},
    {"double", Bit(kTexStage), TOK_SCALE, 2, kStay},
    {"lerp", Bit(kTexStage), TOK_LERP, -1, kStay},
    {"dot3", Bit(kTexStage), TOK_DOT3, -1, kStay},
    {"dot3rgba", Bit(kTexStage), TOK_DOT3RGBA, -1, kStay},
    {"lightmapmode", Bit(kTexStage), TOK_LIGHTMAPMODE, -1, kStay},
    {"texgen", Bit(kTexStage), TOK_TEXGENKW, -1, kTexGen},
    {"spheremap", Bit(kTexGen), TOK_TEXGENMODE, 1, kTexStage},
    {"objectlinear", Bit(kTexGen), TOK_TEXGENMODE, 2, kTexStage},
    {"eyelinear", Bit(kTexGen), TOK_TEXGENMODE, 3, kTexStage},
    {"cubereflect", Bit(kTexGen), TOK_TEXGENMODE, 4, kTexStage},
    {"cubenormal", Bit(kTexGen), TOK_TEXGENMODE, 5, kTexStage},
    // Fog blocks.
    {"color", Bit(kFog), TOK_COLOR, -1, kStay},
    {"mode", Bit(kFog), TOK_MODE, -1, kStay},
    {"density", Bit(kFog), TOK_DENSITY, -1, kStay},
    {"range", Bit(kFog), TOK_RANGE, -1, kStay},
    {"off", Bit(kFog), TOK_FOGMODE, 0, kStay},
    {"linear", Bit(kFog), TOK_FOGMODE, 1, kStay},
    {"exp", Bit(kFog), TOK_FOGMODE, 2, kStay},
    {"exp2", Bit(kFog), TOK_FOGMODE, 3, kStay},
    // Literal matrix operations.
    {"scale", Bit(kMatrixOps), TOK_SCALEOP, -1, kStay},
    {"translate", Bit(kMatrixOps), TOK_TRANSLATE, -1, kStay},
    // Channel targets after "bind".
    {"vertex", Bit(kBindMode), TOK_CHANNELTARGET, 1, kInitial},
    {"color", Bit(kBindMode), TOK_CHANNELTARGET, 2, kInitial},
    {"color0", Bit(kBindMode), TOK_CHANNELTARGET, 2, kInitial},
    {"normal", Bit(kBindMode), TOK_CHANNELTARGET, 3, kInitial},
    {"texcoord", Bit(kBindMode), TOK_CHANNELTARGET, 4, kInitial},
    // (texcoord0-7 and attr0-15 are added by the table.)
    // Texture dimension words: also in texture stages, where they stay.
    {"2d", Bit(kTexStage), TOK_TEXDIM, 2, kStay},
    {"3d", Bit(kTexStage), TOK_TEXDIM, 3, kStay},
    {"cube", Bit(kTexStage), TOK_TEXDIM, 4, kStay},
    {"rect", Bit(kTexStage), TOK_TEXDIM, 5, kStay},
    {"any", Bit(kTexStage), TOK_TEXDIM, 6, kStay},
    {"matrix", Bit(kTexStage), TOK_MATRIX, -1, kMatrixReference},
    // The common keywords.
    {"2d", kCommonModes, TOK_TEXDIM, 2, kTexStage},
    {"3d", kCommonModes, TOK_TEXDIM, 3, kTexStage},
    {"cube", kCommonModes, TOK_TEXDIM, 4, kTexStage},
    {"rect", kCommonModes, TOK_TEXDIM, 5, kTexStage},
    {"any", kCommonModes, TOK_TEXDIM, 6, kTexStage},
    {"properties", kCommonModes, TOK_PROPERTIES, -1, kStay},
    {"float", kCommonModes, TOK_FLOAT, -1, kStay},
    {"range", kCommonModes, TOK_RANGE, -1, kStay},
    {"vector", kCommonModes, TOK_VECTOR, -1, kStay},
    {"static", kCommonModes, TOK_STATIC, -1, kStay},
    {"color", kCommonModes, TOK_COLOR, -1, kStay},
    {"bindchannels", kCommonModes, TOK_BINDCHANNELS, -1, kStay},
    {"tags", kCommonModes, TOK_TAGS, -1, kStay},
    {"lod", kCommonModes, TOK_LOD, -1, kStay},
    {"shader", kCommonModes, TOK_SHADER, -1, kStay},
    {"subshader", kCommonModes, TOK_SUBSHADER, -1, kStay},
    {"category", kCommonModes, TOK_CATEGORY, -1, kStay},
    {"fallback", kCommonModes, TOK_FALLBACK, -1, kStay},
    {"on", kCommonModes, TOK_ON_TRUE, -1, kStay},
    {"true", kCommonModes, TOK_ON_TRUE, -1, kStay},
    {"off", kCommonModes, TOK_OFF_FALSE, -1, kStay},
    {"false", kCommonModes, TOK_OFF_FALSE, -1, kStay},
    {"shademodel", kCommonModes, TOK_SHADEMODEL, -1, kStay},
    {"flat", kCommonModes, TOK_FLAT, -1, kStay},
    {"smooth", kCommonModes, TOK_SMOOTH, -1, kStay},
    {"separatespecular", kCommonModes, TOK_SEPARATESPECULAR, -1, kStay},
    {"seperatespecular", kCommonModes, TOK_SEPARATESPECULAR, -1, kStay},
    {"offset", kCommonModes, TOK_OFFSET, -1, kStay},
    {"name", kCommonModes, TOK_NAME, -1, kStay},
    {"zwrite", kCommonModes, TOK_ZWRITE, -1, kZWrite},
    {"ztest", kCommonModes, TOK_ZTEST, -1, kZTest},
    {"fog", kCommonModes, TOK_FOG, -1, kFog},
    {"colormask", kCommonModes, TOK_COLORMASK, -1, kColorMask},
    {"alphatest", kCommonModes, TOK_ALPHATEST, -1, kAlphaTest},
    {"alphatomask", kCommonModes, TOK_ALPHATOMASK, -1, kStay},
    {"cull", kCommonModes, TOK_CULL, -1, kStay},
    {"front", kCommonModes, TOK_FRONT, -1, kStay},
    {"back", kCommonModes, TOK_BACK, -1, kStay},
    {"texcount", kCommonModes, TOK_TEXCOUNT, -1, kStay},
    {"material", kCommonModes, TOK_MATERIAL, -1, kStay},
    {"ambient", kCommonModes, TOK_AMBIENT, -1, kStay},
    {"diffuse", kCommonModes, TOK_DIFFUSE, -1, kStay},
    {"specular", kCommonModes, TOK_SPECULAR, -1, kStay},
    {"emission", kCommonModes, TOK_EMISSION, -1, kStay},
    {"shininess", kCommonModes, TOK_SHININESS, -1, kStay},
    {"blend", kCommonModes, TOK_BLEND, -1, kStay},
    {"zero", kCommonModes, TOK_BLENDFACTOR, 0, kStay},
    {"one", kCommonModes, TOK_BLENDFACTOR, 1, kStay},
    {"dstcolor", kCommonModes, TOK_BLENDFACTOR, 2, kStay},
    {"srccolor", kCommonModes, TOK_BLENDFACTOR, 3, kStay},
    {"oneminusdstcolor", kCommonModes, TOK_BLENDFACTOR, 4, kStay},
    {"srcalpha", kCommonModes, TOK_BLENDFACTOR, 5, kStay},
    {"oneminussrccolor", kCommonModes, TOK_BLENDFACTOR, 6, kStay},
    {"dstalpha", kCommonModes, TOK_BLENDFACTOR, 7, kStay},
    {"oneminusdstalpha", kCommonModes, TOK_BLENDFACTOR, 8, kStay},
    {"srcalphasaturate", kCommonModes, TOK_BLENDFACTOR, 9, kStay},
    {"oneminussrcalpha", kCommonModes, TOK_BLENDFACTOR, 10, kStay},
    {"constantcolor", kCommonModes, TOK_BLENDFACTOR, 11, kStay},
    {"oneminusconstantcolor", kCommonModes, TOK_BLENDFACTOR, 12, kStay},
    {"constantalpha", kCommonModes, TOK_BLENDFACTOR, 13, kStay},
    {"oneminusconstantalpha", kCommonModes, TOK_BLENDFACTOR, 14, kStay},
    {"appsrcadd", kCommonModes, TOK_BLENDFACTOR, 15, kStay},
    {"appdstadd", kCommonModes, TOK_BLENDFACTOR, 16, kStay},
    {"colormaterial", kCommonModes, TOK_COLORMATERIAL, -1, kColorMaterial},
    {"blendcolor", kCommonModes, TOK_BLENDCOLOR, -1, kStay},
    {"lighting", kCommonModes, TOK_LIGHTING, -1, kStay},
    {"pass", kCommonModes, TOK_PASS, -1, kStay},
    {"grabpass", kCommonModes, TOK_GRABPASS, -1, kStay},
    {"offscreenpass", kCommonModes, TOK_OFFSCREENPASS, -1, kStay},
    {"scriptpass", kCommonModes, TOK_SCRIPTPASS, -1, kStay},
    {"scriptname", kCommonModes, TOK_SCRIPTNAME, -1, kStay},
    {"usepass", kCommonModes, TOK_USEPASS, -1, kStay},
    {"texturesize", kCommonModes, TOK_TEXTURESIZE, -1, kStay},
    {"texturescale", kCommonModes, TOK_TEXTURESCALE, -1, kStay},
    {"borderscale", kCommonModes, TOK_BORDERSCALE, -1, kStay},
    {"texturename", kCommonModes, TOK_TEXTURENAME, -1, kStay},
    {"clearcolor", kCommonModes, TOK_CLEARCOLOR, -1, kStay},
    {"cleardepth", kCommonModes, TOK_CLEARDEPTH, -1, kStay},
    {"settexture", kCommonModes, TOK_SETTEXTURE, -1, kTexStage},
    {"program", kCommonModes, TOK_PROGRAM, -1, kStay},
    {"subprogram", kCommonModes, TOK_SUBPROGRAM, -1, kStay},
    {"local", kCommonModes, TOK_LOCAL, -1, kStay},
    {"keywords", kCommonModes, TOK_KEYWORDS, -1, kStay},
    {"bind", Bit(kInitial), TOK_BIND, -1, kBindMode},
    {"bind", Bit(kTexGen) | Bit(kBindMode) | Bit(kMatrixOps), TOK_BIND, -1, kStay},
    {"matrix", Bit(kInitial), TOK_MATRIX, -1, kMatrixReference},
    {"matrix", Bit(kTexGen) | Bit(kBindMode) | Bit(kMatrixOps), TOK_MATRIX, -1, kStay},
};

// [SECTION] The keyword table

// A word of an echoing mode, matched as a prefix, and its length.
struct PrefixRule
{
    const WordRule* rule;
    size_t length;
};

// A word's rule in one mode.
struct WordAction
{
    int16_t token; // 0: not a keyword in this mode
    int8_t value;
    int8_t next;
};

// Keywords are at most this long; a word is compared as three 8-byte blocks.
const size_t kMaxWordLength = 24;
// Zero bytes after a scanned text: the end marker, and room for reading a word's blocks.
const size_t kTextPadding = 32;

// Character classes.
enum : uint8_t
{
    kIdChar = 1,     // [a-zA-Z0-9_#]
    kMaskLetter = 2  // [rgba0], either case
};
// What a character starts.
enum : uint8_t
{
    kStartOther, kStartBlank, kStartBreak, kStartWord, kStartDigit, kStartNul,
    kStartSingle, // a token of its own character in every mode scanned in the common way
    kStartBrace   // "{" or "}": a token of its own that may change the mode
};

// A word's blocks: lower case (ID characters or'ed with 0x20, so '_' can match no keyword), the
// bytes past the word's end zero.
struct WordBlocks
{
    uint64_t w[3];
    bool operator==(const WordBlocks& o) const { return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2]; }
};

// Byte masks of the three blocks, by word length.
struct BlockMasks
{
    BlockMasks()
    {
        for (size_t length = 0; length <= kMaxWordLength; ++length)
            for (size_t i = 0; i < 3; ++i)
            {
                size_t from = i * 8;
                m[length][i] = length >= from + 8 ? ~uint64_t(0)
                               : length <= from   ? 0
                                                  : (uint64_t(1) << ((length - from) * 8)) - 1;
            }
    }
    uint64_t m[kMaxWordLength + 1][3];
};

inline WordBlocks LoadWord(const char* p, size_t length, const BlockMasks& masks)
{
    WordBlocks b;
    std::memcpy(b.w, p, sizeof(b.w));
    for (int i = 0; i < 3; ++i)
        b.w[i] = (b.w[i] | 0x2020202020202020ull) & masks.m[length][i];
    return b;
}

inline uint32_t HashWord(const WordBlocks& b, size_t length)
{
    uint64_t h = (b.w[0] ^ (b.w[1] * 0xff51afd7ed558ccdull) ^ (b.w[2] * 0xc4ceb9fe1a85ec53ull) ^ length) *
                 0x9e3779b97f4a7c15ull;
    return uint32_t(h >> 40);
}

// The keyword words in an open-addressed hash table, with every mode's rule for each word.
class KeywordTable
{
public:
    KeywordTable()
    {
        for (int c = 0; c < 256; ++c)
        {
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool digit = c >= '0' && c <= '9';
            m_Class[c] = uint8_t(letter || digit || c == '_' || c == '#' ? kIdChar : 0);
            m_Start[c] = letter || c == '_' || c == '#' ? kStartWord
                         : digit                        ? kStartDigit
                         : c == ' ' || c == '\t'        ? kStartBlank
                         : c == '\n' || c == '\r'       ? kStartBreak
                         : c == 0                       ? kStartNul
                         : c == '{' || c == '}'         ? kStartBrace
                         : std::strchr("-./\"[", c) == nullptr ? kStartSingle
                                                        : kStartOther;
            m_Lower[c] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        for (const char* c = "rgbaRGBA0"; *c; ++c)
            m_Class[uint8_t(*c)] |= kMaskLetter;
        // Earlier rules win: a mode's slot is filled once.
        for (const WordRule& rule : kWordRules)
            Add(rule.word, rule);
        char word[16];
        for (int i = 0; i < 8; ++i)
        {
            std::snprintf(word, sizeof(word), "texcoord%d", i);
            Add(word, WordRule{nullptr, Bit(kBindMode), TOK_CHANNELTARGET, 5 + i, kInitial});
        }
        for (int i = 0; i < 16; ++i)
        {
            std::snprintf(word, sizeof(word), "attr%d", i);
            Add(word, WordRule{nullptr, Bit(kBindMode), TOK_CHANNELTARGET, 13 + i, kInitial});
        }
        BuildShortSlots();
        // The echoing modes' words, for prefix matching.
        for (const WordRule& rule : kWordRules)
            for (int mode : {int(kZWrite), int(kColorMaterial)})
                if (rule.modes & Bit(mode))
                    m_PrefixWords[mode == kZWrite ? 0 : 1].push_back(PrefixRule{&rule, std::strlen(rule.word)});
    }

    uint8_t Class(char c) const { return m_Class[uint8_t(c)]; }
    uint8_t Start(char c) const { return m_Start[uint8_t(c)]; }
    char Lower(char c) const { return m_Lower[uint8_t(c)]; }
    const std::vector<PrefixRule>& PrefixWords(int mode) const { return m_PrefixWords[mode == kZWrite ? 0 : 1]; }

    // The rule of the word at p (ID characters, read with the padding after the text) in the
    // mode, or null: for words of one block (up to eight letters, most words), which have a slot
    // each in a table of their own, and for longer ones.
    const WordAction* FindShort(const char* p, size_t length, int mode) const
    {
        uint64_t w;
        std::memcpy(&w, p, sizeof(w));
        w = (w | 0x2020202020202020ull) & m_Masks.m[length][0];
        // Word 0, in the empty slots, has length 0 and matches nothing.
        int word = m_ShortSlots[ShortSlot(w, length, m_ShortMultiplier)];
        if (m_Lengths[word] == length && m_Words[word].w[0] == w)
            return Action(word, mode);
        return nullptr;
    }

    const WordAction* FindLong(const char* p, size_t length, int mode) const
    {
        if (length > kMaxWordLength)
            return nullptr;
        WordBlocks b = LoadWord(p, length, m_Masks);
        for (uint32_t slot = HashWord(b, length) & kMask;; slot = (slot + 1) & kMask)
        {
            int word = m_Slots[slot];
            if (word == 0)
                return nullptr;
            if (m_Lengths[word] == length && m_Words[word] == b)
                return Action(word, mode);
        }
    }

private:
    static const uint32_t kSize = 1024, kMask = kSize - 1;
    static const int kMaxWords = 256;
    // The table of the words of one block: the multiplier of its hash is chosen, when the table
    // is built, so that no two of them share a slot.
    static const int kShortSlotBits = 12;

    static uint32_t ShortSlot(uint64_t block, size_t length, uint64_t multiplier)
    {
        return uint32_t(((block ^ length) * multiplier) >> (64 - kShortSlotBits));
    }

    void BuildShortSlots()
    {
        for (uint64_t seed = 1;; ++seed)
        {
            // The next odd multiplier of a fixed sequence (splitmix64's mixer).
            uint64_t m = seed * 0x9e3779b97f4a7c15ull;
            m = (m ^ (m >> 30)) * 0xbf58476d1ce4e5b9ull;
            m = (m ^ (m >> 27)) * 0x94d049bb133111ebull;
            m = (m ^ (m >> 31)) | 1;
            std::fill(std::begin(m_ShortSlots), std::end(m_ShortSlots), uint16_t(0));
            bool clash = false;
            for (int word = 1; word <= m_WordCount && !clash; ++word)
            {
                if (m_Lengths[word] > 8)
                    continue;
                uint16_t& slot = m_ShortSlots[ShortSlot(m_Words[word].w[0], m_Lengths[word], m)];
                clash = slot != 0;
                slot = uint16_t(word);
            }
            if (!clash)
            {
                m_ShortMultiplier = m;
                return;
            }
        }
    }

    const WordAction* Action(int word, int mode) const
    {
        return m_Actions[word][mode].token != 0 ? &m_Actions[word][mode] : nullptr;
    }

    void Add(const char* word, const WordRule& rule)
    {
        char padded[kMaxWordLength] = {};
        size_t length = std::strlen(word);
        std::memcpy(padded, word, length);
        WordBlocks b = LoadWord(padded, length, m_Masks);
        uint32_t slot = HashWord(b, length) & kMask;
        while (m_Slots[slot] != 0 && !(m_Lengths[m_Slots[slot]] == length && m_Words[m_Slots[slot]] == b))
            slot = (slot + 1) & kMask;
        if (m_Slots[slot] == 0)
        {
            // Word 0 marks an empty slot.
            m_Slots[slot] = uint16_t(++m_WordCount);
            m_Words[m_WordCount] = b;
            m_Lengths[m_WordCount] = uint8_t(length);
        }
        WordAction* actions = m_Actions[m_Slots[slot]];
        for (int mode = 0; mode < kModeCount; ++mode)
            if ((rule.modes & Bit(mode)) != 0 && actions[mode].token == 0)
                actions[mode] = WordAction{int16_t(rule.token), int8_t(rule.value),
                                           int8_t(rule.value < 0 && rule.next == kStay && rule.token != TOK_SRC
                                                      ? kPlain
                                                      : rule.next)};
    }

    uint8_t m_Class[256];
    uint8_t m_Start[256];
    char m_Lower[256];
    BlockMasks m_Masks;
    std::vector<PrefixRule> m_PrefixWords[2];
    uint16_t m_Slots[kSize] = {};
    uint16_t m_ShortSlots[1 << kShortSlotBits] = {};
    uint64_t m_ShortMultiplier = 0;
    int m_WordCount = 0;
    WordBlocks m_Words[kMaxWords] = {};
    uint8_t m_Lengths[kMaxWords] = {};
    WordAction m_Actions[kMaxWords][kModeCount] = {};
};

// Built at start-up (no parse runs before main), so the scanner reads it without a guard.
const KeywordTable s_KeywordTable;

const KeywordTable& Keywords()
{
    return s_KeywordTable;
}

// [SECTION] Numbers, colour masks and line directives

float ParseNumber(const char* text, size_t length)
{
    float value = 0.0f;
    std::from_chars_result r = std::from_chars(text, text + length, value);
    if (r.ec == std::errc::result_out_of_range)
        value = text[0] == '-' ? -HUGE_VALF : HUGE_VALF;
    return value;
}

// The number at p, -?([0-9]+"."?[0-9]*|"."[0-9]+), into *value; its length, 0 when there is none.
// Short numbers are converted directly: an integer below 2^24 over a power of ten up to 10^10 is
// one correctly rounded division of two exact floats, the same value the full conversion gives.
inline size_t ScanNumber(const char* p, float* value)
{
    static const float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const bool negative = *p == '-';
    const char* const digits = p + (negative ? 1 : 0);
    const char* q = digits;
    uint64_t mantissa = 0;
    for (unsigned d; (d = unsigned(uint8_t(*q)) - '0') < 10; ++q)
        mantissa = mantissa * 10 + d;
    const char* const point = q;
    size_t fraction = 0;
    if (*q == '.')
    {
        for (unsigned d; (d = unsigned(uint8_t(*++q)) - '0') < 10;)
            mantissa = mantissa * 10 + d;
        fraction = size_t(q - point) - 1;
    }
    // Digits before the point, or after it.
    if (point == digits && fraction == 0)
        return 0;
    size_t length = size_t(q - p);
    if (size_t(point - digits) + fraction <= 18 && mantissa < (uint64_t(1) << 24) && fraction <= 10)
    {
        float f = float(mantissa) / kPowers[fraction];
        *value = negative ? -f : f;
    }
    else
        *value = ParseNumber(p, length);
    return length;
}

int ColorMask(const char* text, size_t length)
{
    int mask = 0;
    for (size_t i = 0; i < length; ++i)
        switch (text[i] | 0x20)
        {
        case 'r': mask |= 8; break;
        case 'g': mask |= 4; break;
        case 'b': mask |= 2; break;
        case 'a': mask |= 1; break;
        default: break;
        }
    return mask;
}

// Length of "#line"[ \t]+[0-9]{1,255}(.|\n)? at p (p at '#'), 0 when it does not match; the number
// is stored (growing no further past 100000000).
size_t LineDirectiveLength(const char* p, const char* end, int* line)
{
    const KeywordTable& k = Keywords();
    if (end - p < 7 || k.Lower(p[1]) != 'l' || k.Lower(p[2]) != 'i' || k.Lower(p[3]) != 'n' || k.Lower(p[4]) != 'e')
        return 0;
    const char* q = p + 5;
    if (*q != ' ' && *q != '\t')
        return 0;
    while (q < end && (*q == ' ' || *q == '\t'))
        ++q;
    const char* digits = q;
    long n = 0;
    while (q < end && q - digits < 255 && *q >= '0' && *q <= '9')
    {
        n = n < 100000000 ? n * 10 + (*q - '0') : n;
        ++q;
    }
    if (q == digits)
        return 0;
    // The one character after the digits is part of the match (and a digit there counts).
    if (q < end)
    {
        if (*q >= '0' && *q <= '9')
            n = n < 100000000 ? n * 10 + (*q - '0') : n;
        ++q;
    }
    *line = int(n);
    return size_t(q - p);
}

// Echoing modes: the longest of the mode's words that the text starts with (letter case ignored).
const WordRule* PrefixWord(int mode, const char* p, const char* end, size_t* length)
{
    const KeywordTable& k = Keywords();
    const WordRule* best = nullptr;
    size_t bestLength = 0;
    const char first = k.Lower(*p);
    for (const PrefixRule& prefix : k.PrefixWords(mode))
    {
        const WordRule* rule = prefix.rule;
        size_t n = prefix.length;
        if (n <= bestLength || size_t(end - p) < n || rule->word[0] != first)
            continue;
        size_t i = 1;
        while (i < n && k.Lower(p[i]) == rule->word[i])
            ++i;
        if (i == n)
        {
            best = rule;
            bestLength = n;
        }
    }
    *length = bestLength;
    return best;
}

// [SECTION] Echoed text and scanning helpers

// Skipped text of the echoing modes goes to the standard output, the stream the console writes to
// and flushes with every message, so it keeps its place among console messages; the stream's own
// buffering sends it on (a later console message, a full buffer or the exit), so a parse makes no
// write of its own: a write per parse was a large part of its time.
// A zero byte ends what is echoed of its character (as printing it as a string would), so it
// is left out.
void Echo(const char* text, size_t length)
{
    for (const char* const end = text + length; text < end;)
    {
        const char* zero = static_cast<const char*>(std::memchr(text, 0, size_t(end - text)));
        const char* stop = zero != nullptr ? zero : end;
        std::fwrite(text, 1, size_t(stop - text), stdout);
        text = stop + (zero != nullptr ? 1 : 0);
    }
}

bool IsMaskRun(const char* p, const char* end)
{
    const KeywordTable& k = Keywords();
    for (; p < end; ++p)
        if ((k.Class(*p) & kMaskLetter) == 0)
            return false;
    return true;
}

// Past the line break c at p: \r\n and \n\r are one break (the padding makes the read safe).
inline const char* SkipBreak(const char* p, char c)
{
    return p + ((p[1] == '\r' || p[1] == '\n') && p[1] != c ? 2 : 1);
}

// Past the ID characters [a-zA-Z0-9_#] from p on, sixteen bytes at a time where the processor has
// SSE2 (the padding makes the reads safe): a word then ends with no mispredicted loop exit.
inline const char* SkipIdChars(const char* p)
{
#if defined(__SSE2__)
    for (;; p += 16)
    {
        // Range tests by signed compares: x in [lo, lo + n) when x + (128 - lo) < n - 128.
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
        __m128i letter =
            _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(char(128 - 'a'))), _mm_set1_epi8(char(26 - 128)));
        __m128i digit =
            _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(char(128 - '0'))), _mm_set1_epi8(char(10 - 128)));
        __m128i mark = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('#')));
        __m128i id = _mm_or_si128(_mm_or_si128(letter, digit), mark);
        if (unsigned other = ~unsigned(_mm_movemask_epi8(id)) & 0xFFFFu)
            return p + __builtin_ctz(other);
    }
#else
    const KeywordTable& k = Keywords();
    while (k.Class(*p) & kIdChar)
        ++p;
    return p;
#endif
}

// Past the blanks at p, sixteen bytes at a time where the processor has SSE2 (the padding makes the
// reads safe): the indentation after a line break is most of a text's blanks. Vector registers
// also leave the scanner's general ones free, so its usual path saves none.
inline const char* SkipBlanks(const char* p)
{
#if defined(__SSE2__)
    for (;; p += 16)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        if (unsigned other = ~unsigned(_mm_movemask_epi8(blank)) & 0xFFFFu)
            return p + __builtin_ctz(other);
    }
#else
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
#endif
}

// " alpha" after a texture-stage source word (the padding makes the reads safe).
bool FollowedByAlpha(const char* p)
{
    const KeywordTable& k = Keywords();
    return p[0] == ' ' && k.Lower(p[1]) == 'a' && k.Lower(p[2]) == 'l' && k.Lower(p[3]) == 'p' &&
           k.Lower(p[4]) == 'h' && k.Lower(p[5]) == 'a';
}

// A text buffer kept from the last scan on this thread, so that a parse allocates no copy of a text
// that fits; buffers larger than kMaxSpareBuffer are freed when their scan ends.
const size_t kMaxSpareBuffer = 64 * 1024;
thread_local std::unique_ptr<char[]> t_SpareBuffer;
thread_local size_t t_SpareCapacity = 0;

// Keeps a finished text's buffer as the spare when it fits and is larger than the spare.
void RecycleBuffer(ShaderParseContext::ScanText& text)
{
    if (text.buffer && text.capacity <= kMaxSpareBuffer && text.capacity > t_SpareCapacity)
    {
        t_SpareBuffer = std::move(text.buffer);
        t_SpareCapacity = text.capacity;
    }
    text.buffer.reset();
    text.capacity = 0;
}

// A buffer of at least `size` bytes for the text: the spare when it is large enough.
void TakeBuffer(ShaderParseContext::ScanText& text, size_t size)
{
    if (t_SpareBuffer && t_SpareCapacity >= size)
    {
        text.buffer = std::move(t_SpareBuffer);
        text.capacity = t_SpareCapacity;
        t_SpareCapacity = 0;
        return;
    }
    text.buffer.reset(new char[size]);
    text.capacity = size;
}
} // namespace

// [SECTION] The scanner's life cycle

const char kNoShaderText[kTextPadding] = {};

bool CreateShaderScanner(ShaderParseContext& context)
{
    RecycleBuffer(context.scanText);
    context.scanText = ShaderParseContext::ScanText();
    context.hasScanText = false;
    context.suspendedTexts.clear();
    return true;
}

void DestroyShaderScanner(ShaderParseContext& context)
{
    context.suspendedTexts.clear();
    RecycleBuffer(context.scanText);
    context.scanText = ShaderParseContext::ScanText();
    context.hasScanText = false;
}

bool SetupLexer(ShaderParseContext& context, const char* text, size_t length, bool keepMode)
{
    if (context.suspendedTexts.size() >= size_t(kMaxIncludeDepth))
    {
        printf_console("Unable to open new include file... Maximum include depth level is %d\n", kMaxIncludeDepth);
        return false;
    }
    int mode = context.scanText.mode;
    if (context.hasScanText)
    {
        context.scanText.line = context.line;
        context.suspendedTexts.push_back(std::move(context.scanText));
    }
    else
        RecycleBuffer(context.scanText);
    // A copy of the text with zero padding: the scanner stops at a zero byte and then checks
    // for the end.
    ShaderParseContext::ScanText& s = context.scanText;
    TakeBuffer(s, length + kTextPadding);
    if (length > 0)
        std::memcpy(s.buffer.get(), text, length);
    std::memset(s.buffer.get() + length, 0, kTextPadding);
    s.cursor = s.buffer.get();
    s.end = s.cursor + length;
    s.mode = keepMode ? mode : kInitial;
    context.hasScanText = true;
    context.line = 1;
    return true;
}

void TearDownLexer(ShaderParseContext& context)
{
    if (context.suspendedTexts.empty())
        return;
    RecycleBuffer(context.scanText);
    context.scanText = std::move(context.suspendedTexts.back());
    context.suspendedTexts.pop_back();
    context.line = context.scanText.line;
}

// [SECTION] The scanner

namespace
{
// Returned by the scanner's parts that skipped text without finding a token, when they run inside
// ScanOn's loop: scan on from the cursor.
const int kScanAgain = -1;

int ScanOn(ShaderParseContext& context, ShaderTokenValue* value);

// What a part that skipped text returns: kScanAgain inside ScanOn's loop, else the token after it.
inline int Skipped(ShaderParseContext& context, ShaderTokenValue* value, bool inLoop)
{
    return inLoop ? kScanAgain : ScanOn(context, value);
}

// The token of `length` characters at p.
inline int Take(ShaderParseContext& context, const char* p, size_t length, int token)
{
    context.tokenText = std::string_view(p, length);
    context.scanText.cursor = p + length;
    return token;
}

int EndOfText(ShaderParseContext& context, const char* p)
{
    context.scanText.cursor = p;
    context.tokenText = std::string_view();
    return 0;
}

// The common scanning is kept apart from its rare and longer cases, each a function of its own,
// so that a token's usual path saves no registers and calls nothing.

// The token of the word of `length` characters at p, whose rule in the current mode is `action`
// (null: an identifier).
inline int TakeWord(ShaderParseContext& context, ShaderTokenValue* value, const char* p, size_t length,
                    const WordAction* action)
{
    ShaderParseContext::ScanText& s = context.scanText;
    if (action == nullptr)
    {
        value->text = ShaderTextView{p, length};
        return Take(context, p, length, TOK_IDENTIFIER);
    }
    int token = action->token;
    if (action->next == kPlain)
        return Take(context, p, length, token);
    if (action->value >= 0)
        value->integer = action->value;
    // Texture-stage sources followed by " alpha" are their alpha forms.
    if (token == TOK_SRC && FollowedByAlpha(p + length))
    {
        value->integer = action->value + 4;
        length += 6;
    }
    if (action->next == kMatrixReference)
    {
        context.lastState = s.mode;
        s.mode = kMatrixRef;
    }
    else if (action->next >= 0)
        s.mode = action->next;
    return Take(context, p, length, token);
}

// A word of more than eight characters (apart: its look-up needs registers that the short words'
// path then does not save).
__attribute__((noinline)) int ScanLongWord(ShaderParseContext& context, ShaderTokenValue* value, const char* p,
                                           size_t length)
{
    return TakeWord(context, value, p, length, Keywords().FindLong(p, length, context.scanText.mode));
}

// A word at p: a keyword of the mode, colour-mask letters, or an identifier.
__attribute__((noinline)) int ScanWord(ShaderParseContext& context, ShaderTokenValue* value, const char* p)
{
    ShaderParseContext::ScanText& s = context.scanText;
    const char* q = SkipIdChars(p + 1);
    size_t length = size_t(q - p);
    // Colour mask letters, when they are the whole run.
    if (s.mode == kColorMask && IsMaskRun(p, q))
    {
        value->integer = ColorMask(p, length);
        s.mode = kInitial;
        return Take(context, p, length, TOK_CMASKVAL);
    }
    if (length > 8)
        return ScanLongWord(context, value, p, length);
    return TakeWord(context, value, p, length, Keywords().FindShort(p, length, s.mode));
}

// A word starting with '#': a "#line N" directive (skipped, setting the line counter) or a word.
__attribute__((noinline)) int ScanHashWord(ShaderParseContext& context, ShaderTokenValue* value, const char* p,
                                           bool inLoop)
{
    int line = 0;
    if (size_t n = LineDirectiveLength(p, context.scanText.end, &line))
    {
        context.line = line;
        context.scanText.cursor = p + n;
        return Skipped(context, value, inLoop);
    }
    return ScanWord(context, value, p);
}

// A digit at p: "2d" or "3d" where they are words, colour-mask letters from a '0' on, or a number.
__attribute__((noinline)) int ScanDigit(ShaderParseContext& context, ShaderTokenValue* value, const char* p)
{
    const KeywordTable& k = Keywords();
    ShaderParseContext::ScanText& s = context.scanText;
    const char c = *p;
    if ((c == '2' || c == '3') && (p[1] | 0x20) == 'd')
    {
        if (const WordAction* action = k.FindShort(p, 2, s.mode))
        {
            value->integer = action->value;
            if (action->next >= 0)
                s.mode = action->next;
            return Take(context, p, 2, action->token);
        }
    }
    size_t length = ScanNumber(p, &value->number);
    // Colour mask letters from a '0' on, when they run at least as far as the number.
    if (s.mode == kColorMask && c == '0')
    {
        const char* q = p;
        while (k.Class(*q) & kMaskLetter)
            ++q;
        if (size_t(q - p) >= length)
        {
            length = size_t(q - p);
            value->integer = ColorMask(p, length);
            s.mode = kInitial;
            return Take(context, p, length, TOK_CMASKVAL);
        }
    }
    return Take(context, p, length, TOK_NUMBER);
}

// The characters whose token depends on what follows or on the mode: numbers from '-' or '.',
// comments, strings, property references.
__attribute__((noinline)) int ScanOther(ShaderParseContext& context, ShaderTokenValue* value, const char* p,
                                        bool inLoop)
{
    const KeywordTable& k = Keywords();
    ShaderParseContext::ScanText& s = context.scanText;
    const char c = *p;
    switch (c)
    {
    case '-':
    case '.':
        if (size_t length = ScanNumber(p, &value->number))
            return Take(context, p, length, TOK_NUMBER);
        return Take(context, p, 1, c);
    case '/':
        if (p[1] == '/')
        {
            // Line comment (a zero byte inside it is part of it).
            const char* const end = s.end;
            p += 2;
            while ((*p != '\n' && *p != '\r' && *p != 0) || (*p == 0 && p < end))
                ++p;
            s.cursor = p;
            return Skipped(context, value, inLoop);
        }
        if (p[1] == '*')
        {
            context.commentReturn = s.mode;
            s.mode = kComment;
            s.cursor = p + 2;
            return Skipped(context, value, inLoop);
        }
        return Take(context, p, 1, '/');
    case '"':
    {
        const char* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(s.end - p - 1)));
        if (close == nullptr)
            return Take(context, p, 1, '"');
        size_t length = size_t(close - p) + 1;
        value->text = ShaderTextView{p + 1, length - 2};
        return Take(context, p, length, TOK_STRING);
    }
    case '[':
    {
        // A property reference: "[" identifier "]".
        const char* q = p + 1;
        if (k.Start(*q) == kStartWord)
        {
            ++q;
            while (k.Class(*q) & kIdChar)
                ++q;
            if (*q == ']')
            {
                size_t length = size_t(q - p) + 1;
                value->text = ShaderTextView{p + 1, length - 2};
                if (s.mode == kMatrixRef)
                    s.mode = context.lastState;
                return Take(context, p, length, TOK_PROPREF);
            }
        }
        return Take(context, p, 1, '[');
    }
    default:
        return Take(context, p, 1, (unsigned char)c);
    }
}

// The modes scanned apart: block comments, depth write and colour material.
__attribute__((noinline)) int ScanModeApart(ShaderParseContext& context, ShaderTokenValue* value, bool inLoop)
{
    ShaderParseContext::ScanText& s = context.scanText;
    const char* p = s.cursor;
    const char* const end = s.end;
    // Block comments: up to "*/", counting line breaks.
    if (s.mode == kComment)
    {
        for (;;)
        {
            char c = *p;
            if (c == '*' && p[1] == '/')
            {
                s.mode = context.commentReturn;
                s.cursor = p + 2;
                return Skipped(context, value, inLoop);
            }
            if (c == '\r' || c == '\n')
            {
                p = SkipBreak(p, c);
                ++context.line;
            }
            else if (p >= end)
            {
                context.SyntaxError("Block comment not closed (EOF in comment)");
                s.mode = kInitial;
                return EndOfText(context, p);
            }
            else
                ++p;
        }
    }
    // Depth write and colour material: the mode's words, anything else echoed.
    for (;;)
    {
        if (p >= end)
            return EndOfText(context, p);
        size_t length = 1;
        const WordRule* rule = PrefixWord(s.mode, p, end, &length);
        if (rule != nullptr)
        {
            s.mode = rule->next;
            value->integer = rule->value;
            return Take(context, p, length, rule->token);
        }
        // The run of characters up to the next word (or the end) is echoed at once.
        const char* run = p;
        do
            ++p;
        while (p < end && PrefixWord(s.mode, p, end, &length) == nullptr);
        Echo(run, size_t(p - run));
    }
}

// One scan from the cursor: a token, the end (0), or (inside ScanOn's loop) kScanAgain. Its usual
// paths call nothing, and its rare parts are called last, so a token costs no saved registers.
inline int ScanToken(ShaderParseContext& context, ShaderTokenValue* value, bool inLoop)
{
    const KeywordTable& k = Keywords();
    ShaderParseContext::ScanText& s = context.scanText;
    if (s.mode >= kZWrite)
        return ScanModeApart(context, value, inLoop);
    // Blanks and line breaks keep the mode (none of those scanned apart above).
    const char* p = s.cursor;
    char c = *p;
    uint8_t start = k.Start(c);
    for (;;)
    {
        while (start == kStartBlank)
            start = k.Start(c = *++p);
        if (start != kStartBreak)
            break;
        p = SkipBlanks(SkipBreak(p, c));
        ++context.line;
        start = k.Start(c = *p);
    }
    // The token's first character, by tests in the order of their frequency (conditional branches
    // are better predicted than one jump through a table).
    if (start == kStartWord)
    {
        if (c == '#')
            return ScanHashWord(context, value, p, inLoop);
        return ScanWord(context, value, p);
    }
    if (start == kStartSingle)
        return Take(context, p, 1, (unsigned char)c);
    if (start == kStartBrace)
    {
        if (c == '{')
        {
            if (s.mode == kMatrixRef)
                s.mode = kMatrixOps;
        }
        else if (s.mode == kTexStage || s.mode == kFog)
            s.mode = kInitial;
        else if (s.mode == kMatrixOps)
            s.mode = context.lastState;
        return Take(context, p, 1, (unsigned char)c);
    }
    if (start == kStartDigit)
        return ScanDigit(context, value, p);
    if (start == kStartOther)
        return ScanOther(context, value, p, inLoop);
    // A zero byte: the end of the text, or a character of its own.
    if (p >= s.end)
        return EndOfText(context, p);
    return Take(context, p, 1, TOK_BADCHAR);
}

// Scans on after skipped text until a token or the end, in a loop (so that a run of comments
// nests no calls).
__attribute__((noinline)) int ScanOn(ShaderParseContext& context, ShaderTokenValue* value)
{
    for (;;)
    {
        int token = ScanToken(context, value, true);
        if (token != kScanAgain)
            return token;
    }
}
} // namespace

int NextShaderToken(ShaderParseContext& context, ShaderTokenValue* value)
{
    return ScanToken(context, value, false);
}

// [SECTION] Token names

namespace
{
const char* const kTokenNames[] = {
    "IDENTIFIER", "STRING", "PROPREF", "NUMBER", "CMPFUNC", "CMASKVAL", "ZWRITEMODE", "CMATMODE",
    "SRC", "SCALE", "TEXGENMODE", "FOGMODE", "CHANNELTARGET", "TEXDIM", "BLENDFACTOR", "BIND",
    "SETTEXTURE", "CONSTANTCOLOR", "COMBINE", "ONE", "LERP", "DOT3", "DOT3RGBA", "LIGHTMAPMODE",
    "TEXGENKW", "COLOR", "MODE", "DENSITY", "RANGE", "SCALEOP", "TRANSLATE", "MATRIX", "PROPERTIES",
    "FLOAT", "VECTOR", "STATIC", "BINDCHANNELS", "TAGS", "LOD", "SHADER", "SUBSHADER", "CATEGORY",
    "FALLBACK", "ON_TRUE", "OFF_FALSE", "SHADEMODEL", "FLAT", "SMOOTH", "SEPARATESPECULAR", "OFFSET",
    "NAME", "ZWRITE", "ZTEST", "FOG", "COLORMASK", "ALPHATEST", "ALPHATOMASK", "CULL", "FRONT", "BACK",
    "TEXCOUNT", "MATERIAL", "AMBIENT", "DIFFUSE", "SPECULAR", "EMISSION", "SHININESS", "BLEND",
    "COLORMATERIAL", "BLENDCOLOR", "LIGHTING", "PASS", "GRABPASS", "OFFSCREENPASS", "SCRIPTPASS",
    "SCRIPTNAME", "USEPASS", "TEXTURESIZE", "TEXTURESCALE", "BORDERSCALE", "TEXTURENAME", "CLEARCOLOR",
    "CLEARDEPTH", "PROGRAM", "SUBPROGRAM", "LOCAL", "KEYWORDS", "BADCHAR",
};
static_assert(sizeof(kTokenNames) / sizeof(kTokenNames[0]) == kShaderTokenEnd - TOK_IDENTIFIER, "a name per token");
} // namespace

const char* GetShaderTokenName(int token)
{
    static char s_Single[4] = {'\'', 0, '\'', 0};
    if (token == 0)
        return "end of text";
    if (token > 0 && token < 256)
    {
        s_Single[1] = char(token);
        return s_Single;
    }
    if (token >= TOK_IDENTIFIER && token < kShaderTokenEnd)
        return kTokenNames[token - TOK_IDENTIFIER];
    return "\"invalid token\"";
}

} // namespace Glazewerk
