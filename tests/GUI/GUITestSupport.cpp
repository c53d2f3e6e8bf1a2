// The GUI tests' fixture.

#include "tests/GUI/GUITestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"

#include <list>

// Sets up and takes down a time manager around the camera fixture's own steps, and builds the font
// and strings whose storage the fixture keeps for the test.
void GUITest::SetUp()
{
    CameraTest::SetUp();
    m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = m_Time;
}

void GUITest::TearDown()
{
    // The cache is static, so its entries would otherwise carry over into the next test.
    TextMeshGenerator2::Flush();
    // Cleared first so the context never points at a destroyed manager.
    GetManagerContext().m_Managers[ManagerContext::kTimeManager] = nullptr;
    DestroyObject(m_Time);
    CameraTest::TearDown();
}

Font* GUITest::MakeFont()
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    m_Objects.push_back(font);
    font->m_GridFont = false;
    font->m_LineSpacing = 12;
    Font::CharacterInfo a;
    a.index = 'a';
    a.uv = Rectf(0.25f, 0.5f, 0.25f, 0.5f);
    // The negative height makes the quad hang below the pen: x 1 to 9, y 0 to 10 with y down.
    a.vert = Rectf(1, 0, 8, -10);
    a.width = 10;
    Font::CharacterInfo b = a;
    b.index = 'b';
    b.width = 6;
    Font::CharacterInfo space;
    space.index = ' ';
    space.width = 4;
    font->m_CharacterRects = {a, b, space};
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    m_Objects.push_back(texture);
    texture->InitTexture(8, 8, kTexFormatARGB32, 0, 1);
    std::fill(texture->GetRawImageData(), texture->GetRawImageData() + 8 * 8 * 4, UInt8(255));
    texture->UpdateImageDataDontTouchMipmap();
    font->m_Texture = texture;
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

UTF16String GUITest::Text(std::string const& text)
{
    std::vector<UInt16> units;
    ConvertUTF8toUTF16(text, units);
    // Growing a deque at its end leaves earlier elements in place, so pointers taken from previous
    // texts stay valid.
    m_Texts.push_back(units);
    return UTF16String(m_Texts.back().data(), int(m_Texts.back().size()));
}
