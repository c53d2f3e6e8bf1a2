#pragma once

// The text mesh component: lays its text out with its font into a private mesh and hands that mesh to
// the game object's mesh renderer, which draws it with the renderer's materials. It draws nothing
// itself and has no colour of its own.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/Font.h"

#include <string>

class Mesh;

class TextMesh : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(TextMesh, Krelo::Component)
    DECLARE_OBJECT_SERIALIZE()

    explicit TextMesh(ObjectCreationMode mode);
    ~TextMesh() override;

    // Makes text meshes rebuild when a font loads.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    std::string const& GetText() const { return m_Text; }
    // A different text rebuilds the mesh; the same text does nothing.
    void SetText(std::string const& text);
    // m_Font, else the built-in default font (null when there is none).
    Font* GetFont() const;
    PPtr<Font> GetFontReference() const { return m_Font; }
    // Does not rebuild the mesh.
    void SetFont(PPtr<Font> font) { m_Font = font; }

    // Rebuilds the mesh from the text and font and gives it to the mesh renderer.
    void ApplyToMesh();
    // Gives the mesh to the mesh renderer when the component is active.
    void SetupMeshRenderer();
    void DidAddComponent(Krelo::Component*) { SetupMeshRenderer(); }
    Mesh* GetMesh();

    float m_OffsetZ;
    float m_CharacterSize;
    float m_LineSpacing;
    SInt16 m_Alignment;
    SInt16 m_Anchor;
    float m_TabSize;

private:
    void GiveMeshToRenderer();

    std::string m_Text;
    PPtr<Font> m_Font;
    Mesh* m_Mesh;
    // Stored before version 3: the line spacing is made relative to the font's once the font is there.
    bool m_UpgradeLineSpacing;
};
