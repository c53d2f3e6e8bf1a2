// The references kdata generates for docs/: the messages the engine sends to behaviours (from the
// script host's method slots and the engine's message table) and every class kdata writes, each
// stored field with its type, its new object's value and, for enumerated fields, its names.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoScript.h"
#include "tools/kdata/EntryChecks.h"
#include "tools/kdata/Kdata.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kdata
{
namespace
{
// Vectors, quaternions, rectangles and colours: a description gives them whole.
bool IsWholeType(TypeTree const& node)
{
    static char const* const kTypes[] = {"Vector2f", "Vector3f", "Vector4f", "Quaternionf", "ColorRGBA", "Rectf"};
    for (char const* type : kTypes)
        if (node.m_TypeName == type)
            return true;
    return false;
}

TypeTree const* ArrayOf(TypeTree const& node)
{
    if (node.m_IsArray)
        return &node;
    if (node.m_Children.size() == 1 && node.m_Children.front().m_IsArray && node.m_Children.front().m_Name == "Array")
        return &node.m_Children.front();
    return nullptr;
}

bool IsReferenceNode(TypeTree const& node)
{
    return node.m_TypeName.compare(0, 5, "PPtr<") == 0;
}

// Compact JSON with floats to six digits; a vector, quaternion, rectangle or colour as the array of
// its components, as descriptions may give it.
std::string ValueText(Json const& value, bool whole)
{
    if (value.is_number_float())
    {
        std::ostringstream out;
        out << value.get<double>();
        return out.str();
    }
    if (value.is_object() || value.is_array())
    {
        bool const asArray = value.is_array() || whole;
        std::string text;
        for (auto const& item : value.items())
            text += (text.empty() ? "" : ", ") + (asArray ? std::string() : Json(item.key()).dump() + ": ") +
                    ValueText(item.value(), false);
        return asArray ? "[" + text + "]" : "{" + text + "}";
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A value as a table cell, long ones cut.
std::string Cell(Json const& value, bool whole)
{
    std::string text;
    if (value.is_object() && value.contains("file") && value.contains("id") && value.size() == 2)
        text = value["id"] == 0 ? "none" : value.dump();
    else if (value.is_array() && value.empty())
        text = "[]";
    else if (value.is_string() && value.get<std::string>().empty())
        text = "\"\"";
    else
        text = ValueText(value, whole);
    if (text.size() > 48)
        text = text.substr(0, 45) + "…";
    std::string escaped;
    for (char c : text)
        escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return "`" + escaped + "`";
}

std::string TypeText(TypeTree const& node)
{
    if (node.m_TypeName == "string")
        return "string";
    if (TypeTree const* array = ArrayOf(node))
    {
        if (array->m_Children.size() == 2)
            return TypeText(array->m_Children.back()) + "[]";
    }
    return node.m_TypeName;
}

// One row per field a description sets: compounds are walked into (path.field), whole values, references
// and arrays are rows of their own.
void FieldRows(std::string const& className, TypeTree const& node, Json const& value, std::string const& path,
               std::ostream& out)
{
    for (TypeTree const& child : node.m_Children)
    {
        std::string const name = path.empty() ? child.m_Name : path + "." + child.m_Name;
        Json const fieldValue = value.is_object() && value.contains(child.m_Name) ? value[child.m_Name] : Json();
        bool const compound = !child.m_Children.empty() && ArrayOf(child) == nullptr && !IsWholeType(child) &&
                              !IsReferenceNode(child) && child.m_TypeName != "string";
        if (compound)
        {
            FieldRows(className, child, fieldValue, name, out);
            continue;
        }
        std::string const names = EnumeratedValuesText(className, name);
        out << "| `" << name << "` | " << TypeText(child) << " | " << Cell(fieldValue, IsWholeType(child))
            << (names.empty() ? "" : " (" + names + ")") << " |\n";
        // An array of compounds: its element's fields, each with a new element's value
        TypeTree const* array = ArrayOf(child);
        if (array != nullptr && array->m_Children.size() == 2)
        {
            TypeTree const& element = array->m_Children.back();
            if (!element.m_Children.empty() && ArrayOf(element) == nullptr && !IsWholeType(element) &&
                !IsReferenceNode(element) && element.m_TypeName != "string")
                FieldRows(className, element, DefaultValue(element), name + "[]", out);
        }
    }
}

std::string ClassHeading(int classID)
{
    std::string text = Object::ClassIDToString(classID) + " (" + std::to_string(classID) + ")";
    int const base = Object::GetSuperCassID(classID);
    if (base >= 0 && base != ClassID(Object))
        text += ", a " + Object::ClassIDToString(base);
    return text;
}
} // namespace

void WriteScriptMessages(std::ostream& out)
{
    // Parameter classes are named through the class registry
    EnsureEngineClasses();
    // The script host's fixed slots, then the engine's messages that reach scripts
    for (int slot = 0; slot < MonoScript::kMessageSlotBase; slot++)
    {
        MonoScript::SlotSignature const& signature = MonoScript::kMethodSignatures[slot];
        out << MonoScript::kMethodNames[slot] << '\t' << signature.returns << '\t' << signature.parameters << '\t'
            << (signature.notCalled != nullptr ? signature.notCalled : "") << '\n';
    }
    for (auto const& entry : MessageIdentifier::GetSortedMessages(false))
    {
        MessageIdentifier const& message = entry.second;
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        std::string const type = MonoScript::MessageParameterTypeName(message);
        // A method may leave the parameter out; a class's parameter is named after it
        std::string parameter;
        if (!type.empty())
        {
            bool const keyword = type == "bool" || type == "int" || type == "float" || type == "object";
            std::string const name = keyword ? "value" : std::string(1, char(std::tolower(type[0]))) + type.substr(1);
            parameter = " | " + type + " " + name;
        }
        out << entry.first << "\tvoid\t" << parameter << "\t\n";
    }
}

std::string ClassesReference()
{
    EnsureEngineClasses();
    std::vector<int> classes;
    Object::FindAllDerivedClasses(ClassID(Object), &classes, true);
    std::sort(classes.begin(), classes.end(),
              [](int a, int b) { return Object::ClassIDToString(a) < Object::ClassIDToString(b); });
    ManagerContext const& context = GetManagerContext();

    std::ostringstream out;
    out << "# Stored classes\n\n"
           "Generated by `kdata classes` from the engine's type trees (`make docs` writes it; a test checks it is\n"
           "current). Every class a description may name, with its class ID and base class, and each field an\n"
           "entry's `fields` may set: its path (a nested setting as `outer.inner`, an array's element as\n"
           "`array[]`), its stored type and the value of a new object (of a new element in an array), which a\n"
           "field left out keeps. A path is how this page names a field; `fields` gives a nested setting\n"
           "nested, as the path reads: `m_Limits.min` is `\"m_Limits\": {\"min\": -70}` (the other members of\n"
           "`m_Limits` keep their values). Enumerated fields list the names `kdata` takes. A behaviour\n"
           "(`MonoBehaviour`) adds its script's stored fields to those listed here.\n\n"
           "Global managers (the bundle's `\"globals\"`):";
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
        if (context.m_ManagerClassIDs[slot] >= 0)
            out << (slot == 0 ? " " : ", ") << "`" << Object::ClassIDToString(context.m_ManagerClassIDs[slot]) << "`";
    out << ".\n";
    std::vector<std::string> skipped;
    for (int classID : classes)
    {
        std::string const name = Object::ClassIDToString(classID);
        TypeTree tree;
        Json defaults;
        try
        {
            ClassTreeAndDefaults(classID, tree, defaults);
        }
        catch (Error const&)
        {
            // A class the tool can't produce has no stored form a description could give
            skipped.push_back(name);
            continue;
        }
        out << "\n## " << ClassHeading(classID) << "\n\n";
        if (tree.m_Children.empty())
        {
            out << "No stored fields.\n";
            continue;
        }
        out << "| Field | Type | New object's value |\n|---|---|---|\n";
        FieldRows(name, tree, defaults, std::string(), out);
    }
    if (!skipped.empty())
    {
        out << "\nRegistered but not produced here, so not written by `kdata`:";
        for (size_t i = 0; i < skipped.size(); i++)
            out << (i == 0 ? " " : ", ") << "`" << skipped[i] << "`";
        out << ".\n";
    }
    return out.str();
}
} // namespace kdata
