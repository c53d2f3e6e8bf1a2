#pragma once

// Shared by the shader and material tests: the object model's start-up once per binary, objects made
// through the registry and destroyed with their holder, and a device fixture that draws screen-space
// quads after a material made its pass current.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GfxTestSupport.h"

// A run-time object of class T owned by the registry; destroyed with the holder.
template<class T>
class Held
{
public:
    explicit Held(T* object = nullptr) : m_Object(object != nullptr ? object : Make()) {}
    ~Held()
    {
        if (m_Object != nullptr)
            DestroyObject(m_Object);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return m_Object; }
    T* get() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    static T* Make() { return static_cast<T*>(Object::Produce(T::GetClassIDStatic())); }
    T* m_Object;
};

// A fresh script mapper in its manager slot for one test.
class MapperSlot
{
public:
    MapperSlot() : m_Mapper(static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper))))
    {
        GetManagerContext().m_Managers[ManagerContext::kScriptMapper] = m_Mapper;
    }
    ~MapperSlot()
    {
        GetManagerContext().m_Managers[ManagerContext::kScriptMapper] = nullptr;
        DestroyObject(m_Mapper);
    }
    ScriptMapper* operator->() const { return m_Mapper; }

private:
    ScriptMapper* m_Mapper;
};

// Streamed bytes of a value (an engine object through its own transfer redirect).
template<class T>
std::vector<UInt8> WriteStreamed(T& value)
{
    std::vector<UInt8> bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0);
    writer.GetCachedWriter().InitWrite(cache, 0);
    if constexpr (std::is_base_of<Object, T>::value)
        value.VirtualRedirectTransfer(writer);
    else
        writer.Transfer(value, "Base");
    writer.GetCachedWriter().End();
    return bytes;
}

template<class T>
void ReadStreamed(std::vector<UInt8>& bytes, T& value)
{
    MemoryCacherRead cache(bytes.data(), int(bytes.size()));
    StreamedBinaryRead<false> reader;
    reader.Init(0);
    reader.GetCachedReader().InitRead(cache, 0, int(bytes.size()));
    if constexpr (std::is_base_of<Object, T>::value)
        value.VirtualRedirectTransfer(reader);
    else
        reader.Transfer(value, "Base");
    reader.GetCachedReader().End();
}

// A shader asset made from text.
Shader* MakeShader(const std::string& source);

class ShaderDeviceTest : public GfxDeviceTest
{
protected:
    void SetUp() override;

    // A screen-space quad (clip coordinates) at depth z, texture coordinates 0..1; front-facing
    // (clockwise, the device's front faces) unless backFacing is set.
    void DrawQuad(float x0, float y0, float x1, float y1, float z = 0.0f, bool backFacing = false);
    // A 2 × 2 point-filtered texture, texels bottom row first.
    void FillTexture(Texture2D& texture, const ColorRGBAf texels[4]);
};

