#pragma once

// The stored form of property values: texture references with their UV placement, floats and colours,
// keyed by property name. Materials keep their values in one, shaders their defaults and static values.
// At run time the values are checked against and written into a runtime property sheet, and completed
// from a shader's declared defaults.

#include <map>

#include "External/glazewerk/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class Texture;
namespace Glazewerk
{
class PropertySheet;
}

class KreloPropertySheet
{
public:
    struct KreloTexEnv
    {
        KreloTexEnv() : m_Scale(1.0f, 1.0f), m_Offset(0.0f, 0.0f) {}

        Vector2f m_Scale;
        Vector2f m_Offset;
        PPtr<Texture> m_Texture;

        static char const* GetTypeString() { return "KreloTexEnv"; }
        // Stored texture first, then scale and offset.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Texture, "m_Texture");
            transfer.Transfer(m_Scale, "m_Scale");
            transfer.Transfer(m_Offset, "m_Offset");
        }
    };

    typedef std::map<Glazewerk::FastPropertyName, KreloTexEnv> TexEnvMap;
    typedef std::map<Glazewerk::FastPropertyName, float> FloatMap;
    typedef std::map<Glazewerk::FastPropertyName, ColorRGBAf> ColorMap;

    // Clears saved textures whose dimension differs from the sheet's declared dimension; true when
    // one was cleared.
    bool Validate(const Glazewerk::PropertySheet& sheet);
    // Drops saved textures the sheet has no environment for; floats and colours stay.
    void CullUnusedProperties(const Glazewerk::PropertySheet& sheet);
    // Writes the saved values of the names the sheet declares into it.
    void AssignDefinedPropertiesTo(Glazewerk::PropertySheet& sheet) const;
    // Adds the entries this sheet lacks; existing entries keep their values.
    void AddProperties(const KreloPropertySheet& other);
    void AddProperties(const Glazewerk::PropertySheet& sheet);

    static char const* GetTypeString() { return "KreloPropertySheet"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
        transfer.Transfer(m_Colors, "m_Colors");
    }

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
