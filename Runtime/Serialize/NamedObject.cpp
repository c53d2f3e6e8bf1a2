/*
 * Implements naming and text assignment for these assets and registers both classes; SetName
 * leaves an equal name untouched, while SetScript replaces the text each time and returns true.
 */
#include "Runtime/Serialize/NamedObject.h"

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NamedObject::NamedObject(ObjectCreationMode mode) : EditorExtension(mode) {}

void NamedObject::SetName(std::string const& name)
{
    if (name != m_Name)
        m_Name = name;
}

TextAsset::TextAsset(ObjectCreationMode mode) : NamedObject(mode) {}

bool TextAsset::SetScript(std::string const& text)
{
    m_Script = text;
    return true;
}

IMPLEMENT_CLASS(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
IMPLEMENT_CLASS(TextAsset)
IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
