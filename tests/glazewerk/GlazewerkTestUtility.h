/*
 * Lets shader tests bind textures by instance ID and count log lines without a graphics device. A
 * live FakeTextures puts itself in a static pointer and installs a plain function as the describe
 * hook, which reaches the object's map through that pointer. One such object may live at a time.
 * Tests declare it before the sheets that bind its textures, so the lists outlive those sheets.
 */
#pragma once

// Shared helpers of the shader-language tests: fake textures behind the texture hooks and a log
// recorder that counts messages.

#include <map>
#include <string>

#include "External/glazewerk/Library/TextureHooks.h"
#include "Runtime/Utilities/LinkedList.h"
#include "tests/Utilities/LogCapture.h"

// Textures by instance ID, installed as the texture hooks while the object lives.
class FakeTextures
{
public:
    FakeTextures()
    {
        Instance() = this;
        static const Glazewerk::TextureHooks hooks = {&Describe};
        Glazewerk::SetTextureHooks(&hooks);
    }
    ~FakeTextures()
    {
        Glazewerk::SetTextureHooks(nullptr);
        Instance() = nullptr;
        for (auto& t : m_Textures)
            delete t.second.list;
    }

    void Add(SInt32 id, int dimension, int width, int height)
    {
        Entry& f = m_Textures[id];
        f.instanceID = id;
        f.dimension = dimension;
        f.texelSizeX = 1.0f / width;
        f.texelSizeY = 1.0f / height;
        f.glWidth = width;
        f.glHeight = height;
        f.uvScaleX = f.uvScaleY = 1.0f;
        f.mipBias = 0.0f;
        f.list = new List();
    }
    size_t ListSize(SInt32 id) { return m_Textures[id].list->size(); }

private:
    struct Entry : Glazewerk::TextureFacts
    {
        List* list = nullptr;
    };
    static FakeTextures*& Instance()
    {
        static FakeTextures* instance = nullptr;
        return instance;
    }
    static bool Describe(SInt32 id, Glazewerk::TextureFacts& facts)
    {
        FakeTextures* self = Instance();
        auto found = self->m_Textures.find(id);
        if (found == self->m_Textures.end())
            return false;
        // Copies just the base part of the entry; the list is a field of its own and has to be
        // handed over separately.
        facts = found->second;
        facts.texEnvs = found->second.list;
        return true;
    }
    std::map<SInt32, Entry> m_Textures;
};

class LogCapture : public LogRecorder
{
public:
    int Count(const std::string& text)
    {
        // Counts messages, not occurrences: a message holding the text twice adds one.
        int n = 0;
        for (const LoggedMessage& m : Messages())
            if (m.message.find(text) != std::string::npos)
                ++n;
        return n;
    }
    bool Contains(const std::string& text) { return Count(text) > 0; }
};
