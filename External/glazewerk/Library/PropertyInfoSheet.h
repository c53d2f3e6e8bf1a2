#pragma once

// The properties a shader declares (its Properties block), in declaration order, and the sheet of
// default values made from them.

#include <memory>
#include <string>
#include <vector>

#include "External/glazewerk/Library/PropertySheet.h"

namespace Glazewerk
{

enum PropertyType
{
    kPropColor = 0,
    kPropVector = 1,
    kPropFloat = 2,
    kPropRange = 3,
    kPropTexture = 4
};

struct PropertyInfo
{
    PropertyInfo() : type(kPropColor), texture(nullptr) { value[0] = value[1] = value[2] = value[3] = 0.0f; }
    PropertyInfo(const PropertyInfo& other);
    PropertyInfo& operator=(const PropertyInfo&) = delete;
    ~PropertyInfo() { delete texture; }

    FastPropertyName name;
    std::string description;
    int type;
    float value[4];          // colour/vector: four; float: one; range: default, min, max
    TexEnvProperty* texture; // texture records only, owned
};

class PropertyInfoSheet
{
public:
    PropertyInfoSheet() {}
    PropertyInfoSheet(const PropertyInfoSheet&) = delete;
    PropertyInfoSheet& operator=(const PropertyInfoSheet&) = delete;

    void AddColorProperty(FastPropertyName name, const std::string& description, const Vector4f& value);
    void AddVectorProperty(FastPropertyName name, const std::string& description, const Vector4f& value);
    void AddFloatProperty(FastPropertyName name, const std::string& description, float value);
    void AddRangeProperty(FastPropertyName name, const std::string& description, float value, float min, float max);
    // Takes ownership of the texture description.
    void AddTexEnvProperty(FastPropertyName name, const std::string& description, TexEnvProperty* texture);

    // Appends copies of other's records whose names are not declared here; a differing type
    // (neither a vector) is reported on the console and the first declaration wins.
    void MergeProperties(const PropertyInfoSheet* other);
    // The same merge, moving other's records instead of copying them; other is left empty.
    void TakeProperties(PropertyInfoSheet& other);
    PropertySheet* MakeSheet() const;

    size_t size() const { return m_Properties.size(); }
    const PropertyInfo& operator[](size_t i) const { return *m_Properties[i]; }
    const PropertyInfo* Find(FastPropertyName name) const;

private:
    PropertyInfo& Append(FastPropertyName name, const std::string& description, int type);
    // Appends other's new records: moved out of owner (other itself) when given, else copies.
    void Merge(const PropertyInfoSheet& other, PropertyInfoSheet* owner);

    std::vector<std::unique_ptr<PropertyInfo>> m_Properties;
};

} // namespace Glazewerk
