#pragma once

// State values that are either literals or references to a property of the current shader: a
// float (FloatVal) and four floats or a named vector (vec4).

#include "External/glazewerk/Library/FastPropertyName.h"

namespace Glazewerk
{

class FloatVal
{
public:
    FloatVal() : m_IsVar(false) { m_Val = 0.0f; }
    explicit FloatVal(float v) : m_IsVar(false) { m_Val = v; }

    void SetVal(float v) { m_Val = v; m_IsVar = false; }
    void SetVar(const char* name) { FastPropertyName n(name); m_Name = n.index; m_IsVar = true; }
    void SetVar(FastPropertyName name) { m_Name = name.index; m_IsVar = true; }
    bool IsVar() const { return m_IsVar; }
    FastPropertyName GetVar() const { FastPropertyName n; n.index = m_IsVar ? m_Name : -1; return n; }
    float GetLiteral() const { return m_IsVar ? 0.0f : m_Val; }
    // The literal, or the named float of the current shader (0 without one).
    float ToFloat() const { return m_IsVar ? NamedFloat() : m_Val; }

private:
    float NamedFloat() const;

    union
    {
        float m_Val;
        SInt32 m_Name;
    };
    bool m_IsVar;
};

class vec4
{
public:
    vec4() { m_Name = -1; }
    vec4(float x, float y, float z, float w) { set(x, y, z, w); }

    void set(float x, float y, float z, float w) { v[0].SetVal(x); v[1].SetVal(y); v[2].SetVal(z); v[3].SetVal(w); m_Name = -1; }
    void set(float x, float y, float z) { set(x, y, z, 1.0f); }
    void set(const FloatVal& x, const FloatVal& y, const FloatVal& z, const FloatVal& w)
    {
        v[0] = x; v[1] = y; v[2] = z; v[3] = w;
        m_Name = -1;
    }
    void SetVar(FastPropertyName name) { m_Name = name.index; }
    FastPropertyName GetVar() const { FastPropertyName n; n.index = m_Name; return n; }
    const FloatVal& operator[](int i) const { return v[i]; }
    // The four components, or the named vector of the current shader (zeros without one).
    void get(float out[4]) const
    {
        if (m_Name != -1)
        {
            GetNamed(out);
            return;
        }
        for (int i = 0; i < 4; ++i)
            out[i] = v[i].ToFloat();
    }
    // Reads into a shared buffer, valid until the next conversion.
    operator const float*() const;

private:
    void GetNamed(float out[4]) const;

    FloatVal v[4];
    SInt32 m_Name;
};

} // namespace Glazewerk
