#pragma once

// The tokens of shader text, as the scanner returns them to the parser: single characters stand
// for themselves, words and literals have the kinds below (0 is the end of the text).

#include <cstddef>

namespace Glazewerk
{

enum ShaderToken
{
    TOK_IDENTIFIER = 258,
    TOK_STRING,
    TOK_PROPREF,
    TOK_NUMBER,
    TOK_CMPFUNC,
    TOK_CMASKVAL,
    TOK_ZWRITEMODE,
    TOK_CMATMODE,
    TOK_SRC,
    TOK_SCALE,
    TOK_TEXGENMODE,
    TOK_FOGMODE,
    TOK_CHANNELTARGET,
    TOK_TEXDIM,
    TOK_BLENDFACTOR,
    TOK_BIND,
    TOK_SETTEXTURE,
    TOK_CONSTANTCOLOR,
    TOK_COMBINE,
    TOK_ONE,
    TOK_LERP,
    TOK_DOT3,
    TOK_DOT3RGBA,
    TOK_LIGHTMAPMODE,
    TOK_TEXGENKW,
    TOK_COLOR,
    TOK_MODE,
    TOK_DENSITY,
    TOK_RANGE,
    TOK_SCALEOP,
    TOK_TRANSLATE,
    TOK_MATRIX,
    TOK_PROPERTIES,
    TOK_FLOAT,
    TOK_VECTOR,
    TOK_STATIC,
    TOK_BINDCHANNELS,
    TOK_TAGS,
    TOK_LOD,
    TOK_SHADER,
    TOK_SUBSHADER,
    TOK_CATEGORY,
    TOK_FALLBACK,
    TOK_ON_TRUE,
    TOK_OFF_FALSE,
    TOK_SHADEMODEL,
    TOK_FLAT,
    TOK_SMOOTH,
    TOK_SEPARATESPECULAR,
    TOK_OFFSET,
    TOK_NAME,
    TOK_ZWRITE,
    TOK_ZTEST,
    TOK_FOG,
    TOK_COLORMASK,
    TOK_ALPHATEST,
    TOK_ALPHATOMASK,
    TOK_CULL,
    TOK_FRONT,
    TOK_BACK,
    TOK_TEXCOUNT,
    TOK_MATERIAL,
    TOK_AMBIENT,
    TOK_DIFFUSE,
    TOK_SPECULAR,
    TOK_EMISSION,
    TOK_SHININESS,
    TOK_BLEND,
    TOK_COLORMATERIAL,
    TOK_BLENDCOLOR,
    TOK_LIGHTING,
    TOK_PASS,
    TOK_GRABPASS,
    TOK_OFFSCREENPASS,
    TOK_SCRIPTPASS,
    TOK_SCRIPTNAME,
    TOK_USEPASS,
    TOK_TEXTURESIZE,
    TOK_TEXTURESCALE,
    TOK_BORDERSCALE,
    TOK_TEXTURENAME,
    TOK_CLEARCOLOR,
    TOK_CLEARDEPTH,
    TOK_PROGRAM,
    TOK_SUBPROGRAM,
    TOK_LOCAL,
    TOK_KEYWORDS,
    TOK_BADCHAR,
    kShaderTokenEnd
};

// The text of an identifier, string or property reference, in the text being scanned.
struct ShaderTextView
{
    const char* data;
    size_t size;
};

// A token's value: text, number, or the number a value word stands for.
union ShaderTokenValue
{
    int integer;
    float number;
    ShaderTextView text;
};

inline bool ShaderTokenHasText(int token)
{
    return token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_PROPREF;
}

inline bool ShaderTokenHasNumber(int token)
{
    return token == TOK_NUMBER;
}

} // namespace Glazewerk
