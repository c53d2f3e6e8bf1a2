// The text mesh component: stored form, the mesh rebuild through the layout generator, the hand-over
// to the mesh renderer and the rebuild when a font loads.

#include "Runtime/Filters/Misc/TextMesh.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/TextMeshGenerator.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <vector>

namespace
{
// Called by Font::AwakeFromLoad for each object it finds; the cast skips anything that is not a
// text mesh.
void RebuildTextMesh(Object* object)
{
    if (TextMesh* text = dynamic_cast<TextMesh*>(object))
        text->ApplyToMesh();
}
} // namespace

TextMesh::TextMesh(ObjectCreationMode mode)
    : Component(mode), m_OffsetZ(0.0f), m_CharacterSize(1.0f), m_LineSpacing(1.0f), m_Alignment(0), m_Anchor(0),
      m_TabSize(4.0f), m_Mesh(nullptr), m_UpgradeLineSpacing(false)
{
}

TextMesh::~TextMesh()
{
    // This component owns the mesh it produced in GetMesh. The member is cleared first, so nothing
    // reached during the destruction can pick up the dying mesh.
    Mesh* mesh = m_Mesh;
    m_Mesh = nullptr;
    DestroyObject(mesh);
}

void TextMesh::InitializeClass()
{
    // Data that stored the font under the older name "m_Settings" still loads into m_Font.
    SafeBinaryRead::RegisterAllowNameConversion("TextMesh", "m_Settings", "m_Font");
    REGISTER_MESSAGE(TextMesh, Krelo::kDidAddComponent, DidAddComponent, Krelo::Component*);
    Font::SetTextMeshRebuildFunction(&RebuildTextMesh);
}

// Removes the hook, so a font loaded after this class is cleaned up no longer calls into it.
void TextMesh::CleanupClass() { Font::SetTextMeshRebuildFunction(nullptr); }

// Text and font are kept, and the mesh is not rebuilt here.
void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4.0f;
}

// Produces the mesh on first use and returns the same one from then on, so a renderer's reference
// stays valid across rebuilds.
Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_Mesh->SetHideFlags(13);
        m_Mesh->SetName("TextMesh");
    }
    return m_Mesh;
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    // With no font assigned, a fresh generator supplies the one it would lay text out with.
    return TextMeshGenerator().GetFont();
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Older data stored the spacing on top of the font's own (a font spacing of 0 keeps the value).
    if (m_UpgradeLineSpacing)
    {
        // The flag is cleared so the conversion runs once. Repeating it would change the value
        // again: with a font spacing of 1.5, 0.3 becomes 1.2, and a second pass would make it 1.8.
        m_UpgradeLineSpacing = false;
        m_LineSpacing = RelativeLineSpacing(GetFont(), m_LineSpacing);
    }
    SetupMeshRenderer();
    // Comes after the spacing upgrade, because the layout reads m_LineSpacing.
    ApplyToMesh();
}

void TextMesh::SetText(std::string const& text)
{
    // Unchanged text skips the whole rebuild.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::GiveMeshToRenderer()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // Without a renderer the mesh is not even created here.
    if (MeshRenderer* renderer = QueryComponent<MeshRenderer>())
        renderer->SetSharedMesh(GetMesh());
}

void TextMesh::SetupMeshRenderer()
{
    if (IsActive())
        GiveMeshToRenderer();
}

// Rebuilds the entire mesh from the current fields; loading, a text change and a font reload all
// end up here. Code that changes another field directly must call it for the change to show.
void TextMesh::ApplyToMesh()
{
    // Lay the text out: per-character fonts measure in pixels, a tenth of a unit each.
    TextMeshGenerator generator;
    generator.SetFont(m_Font);
    generator.SetText(m_Text);
    generator.m_OffsetZ = m_OffsetZ;
    generator.m_Alignment = m_Alignment;
    generator.m_Anchor = m_Anchor;
    generator.m_LineSpacing = m_LineSpacing;
    generator.m_CharacterSize = m_CharacterSize;
    generator.m_PixelCorrect = false;
    // The font is read back from the generator because m_Font may be unset; the tests below must
    // look at the font really used for the layout.
    Font* font = generator.GetFont();
    if (font != nullptr && !font->m_GridFont)
        generator.m_CharacterSize *= 0.1f;
    // Must follow the scaling above, since it uses the reduced character size. For a per-character
    // font with a tab width of 8, a tab size of 4 and a character size of 1, the result is 4 * 8 *
    // 0.1 = 3.2.
    generator.m_TabSize = font != nullptr ? m_TabSize * font->GetTabWidth() * generator.m_CharacterSize : 0.0f;

    // Hand the mesh over, then fill it: positions, uvs, bounds and one sub-mesh of triangles.
    GiveMeshToRenderer();
    Mesh& mesh = *GetMesh();
    mesh.Clear();
    // The buffers are sized for the worst case, one quad per character: 3 characters need 12
    // vertices and 18 indices. The cap limits them for long texts.
    size_t characters = std::min<size_t>(generator.GetText().size(), TextMeshGenerator::kMaxCharacters);
    std::vector<TextMeshGenerator::Vertex> vertices(characters * 4);
    std::vector<UInt16> indices(characters * 6);
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    generator.Generate(vertices.data(), indices.data(), vertexCount, indexCount, bounds);
    // Generate reports how much it really filled, so only that part is copied on.
    std::vector<Vector3f> positions(static_cast<size_t>(vertexCount));
    std::vector<Vector2f> uvs(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
    {
        positions[i] = vertices[i].position;
        uvs[i] = vertices[i].uv;
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetUV(uvs.data(), uvs.size());
    mesh.SetBounds(bounds);
    // Sub-mesh 0 has to exist before SetTriangles fills it.
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(indices.data(), static_cast<size_t>(indexCount), 0, false);
    mesh.SetChannelsDirty(true, true);
}

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    // Only marks the old spacing here; converting it needs the font, so that waits for
    // AwakeFromLoad.
    if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2))
        m_UpgradeLineSpacing = true;
}

IMPLEMENT_CLASS_HAS_INIT(TextMesh)
IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
