/*
 * Declares a base that gives an object a stored name and a class that adds a text and a path to
 * it. The Transfer templates chain upwards through Super, so base fields are handed over before
 * the name, and the name before the text and path.
 */
#pragma once

// Assets with a name of their own, and the text asset (scripts, shaders, text files in the data).

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"

#include <string>

class NamedObject : public EditorExtension
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()

    explicit NamedObject(ObjectCreationMode mode);

    std::string const& GetName() const override { return m_Name; }
    void SetName(std::string const& name) override;

protected:
    std::string m_Name;
};

class TextAsset : public NamedObject
{
public:
    REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    explicit TextAsset(ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    // Virtual, so a derived class can react to new text and return false; this version accepts any
    // text.
    virtual bool SetScript(std::string const& text);
    virtual std::string GetScriptClassName() const { return std::string(); }
    // Assigns the text directly, so an override of SetScript does not run.
    void SetScriptDontDirty(std::string const& text) { m_Script = text; }

    std::string const& GetScript() const { return m_Script; }
    std::string const& GetPathName() const { return m_PathName; }
    void SetPathName(std::string const& path) { m_PathName = path; }

protected:
    std::string m_PathName;
    std::string m_Script;
};

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    // Must stay first: the call order is the field order a sequential stream sees.
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
}

// The script text is stored before the path, unlike their order in memory.
template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}
