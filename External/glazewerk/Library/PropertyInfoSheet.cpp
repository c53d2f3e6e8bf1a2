// Declared shader properties: appending, merging declarations of several sheets and making the
// default-value sheet.

#include "External/glazewerk/Library/PropertyInfoSheet.h"

#include <utility>

#include "Runtime/Utilities/LogAssert.h"

namespace Glazewerk
{

// Keeps declarations as separately allocated records in arrival order and turns them into a sheet
// of defaults. The Add methods go through Append, which makes the record, and then fill in its
// value or texture. Both public merges run through Merge, which copies or moves the records whose
// names are new here. Names are searched linearly and the first match counts, so order decides
// which declaration is found.
PropertyInfo::PropertyInfo(const PropertyInfo& other)
    : name(other.name), description(other.description), type(other.type), texture(nullptr)
{
    for (int i = 0; i < 4; ++i)
        value[i] = other.value[i];
    // Each record deletes its texture description in the destructor, so the copy needs one of its
    // own; sharing the pointer would delete it twice.
    if (other.texture != nullptr)
        texture = new TexEnvProperty(*other.texture);
}

// The returned reference survives later growth of the vector, because the vector holds pointers
// and the records themselves do not move. Names are not checked here: a repeated name gives two
// records, and Find returns the earlier one.
PropertyInfo& PropertyInfoSheet::Append(FastPropertyName name, const std::string& description, int type)
{
    // Room for a usual Properties block's declarations, in one allocation.
    if (m_Properties.empty())
        m_Properties.reserve(16);
    m_Properties.emplace_back(new PropertyInfo());
    PropertyInfo& info = *m_Properties.back();
    info.name = name;
    info.description = description;
    info.type = type;
    return info;
}

void PropertyInfoSheet::AddColorProperty(FastPropertyName name, const std::string& description, const Vector4f& v)
{
    PropertyInfo& info = Append(name, description, kPropColor);
    for (int i = 0; i < 4; ++i)
        info.value[i] = v[i];
}

void PropertyInfoSheet::AddVectorProperty(FastPropertyName name, const std::string& description, const Vector4f& v)
{
    PropertyInfo& info = Append(name, description, kPropVector);
    for (int i = 0; i < 4; ++i)
        info.value[i] = v[i];
}

void PropertyInfoSheet::AddFloatProperty(FastPropertyName name, const std::string& description, float value)
{
    Append(name, description, kPropFloat).value[0] = value;
}

void PropertyInfoSheet::AddRangeProperty(FastPropertyName name, const std::string& description, float value,
                                         float min, float max)
{
    PropertyInfo& info = Append(name, description, kPropRange);
    info.value[0] = value;
    info.value[1] = min;
    info.value[2] = max;
}

void PropertyInfoSheet::AddTexEnvProperty(FastPropertyName name, const std::string& description,
                                          TexEnvProperty* texture)
{
    Append(name, description, kPropTexture).texture = texture;
}

const PropertyInfo* PropertyInfoSheet::Find(FastPropertyName name) const
{
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (m_Properties[i]->name == name)
            return m_Properties[i].get();
    return nullptr;
}

void PropertyInfoSheet::MergeProperties(const PropertyInfoSheet* other)
{
    if (other == nullptr || other == this)
        return;
    Merge(*other, nullptr);
}

void PropertyInfoSheet::TakeProperties(PropertyInfoSheet& other)
{
    // Merging a sheet into itself would find every name present, and the clear below would then
    // empty it.
    if (&other == this)
        return;
    Merge(other, &other);
    // Moved records have left null pointers behind, which operator[] and Find would dereference.
    // Clearing removes these and destroys the records that were not taken.
    other.m_Properties.clear();
}

void PropertyInfoSheet::Merge(const PropertyInfoSheet& other, PropertyInfoSheet* owner)
{
    m_Properties.reserve(m_Properties.size() + other.m_Properties.size());
    for (size_t i = 0; i < other.m_Properties.size(); ++i)
    {
        const PropertyInfo& theirs = *other.m_Properties[i];
        // The search also covers records appended earlier in this loop, so a name repeated inside
        // other is added once.
        const PropertyInfo* mine = Find(theirs.name);
        if (mine == nullptr)
        {
            if (owner != nullptr)
                m_Properties.push_back(std::move(owner->m_Properties[i]));
            else
                m_Properties.emplace_back(new PropertyInfo(theirs));
            continue;
        }
        // A vector on either side is accepted silently: colour against vector passes, while float
        // against range is reported. In both cases the record already here stays unchanged.
        if (mine->type != theirs.type && mine->type != kPropVector && theirs.type != kPropVector)
            printf_console("Global type mismatch on %s\n", theirs.name.GetName());
    }
}

// The caller owns the returned sheet. For a range only the default in value[0] is carried over;
// its limits stay in the record.
PropertySheet* PropertyInfoSheet::MakeSheet() const
{
    PropertySheet* sheet = new PropertySheet();
    for (size_t i = 0; i < m_Properties.size(); ++i)
    {
        const PropertyInfo& info = *m_Properties[i];
        switch (info.type)
        {
        case kPropFloat:
        case kPropRange:
            sheet->SetFloat(info.name, info.value[0]);
            break;
        case kPropTexture:
            // A texture record without a description leaves no entry in the sheet.
            if (info.texture != nullptr)
                sheet->SetTexEnv(info.name, new TexEnv(*info.texture));
            break;
        case kPropColor:
        case kPropVector:
            sheet->SetVector(info.name, info.value);
            break;
        default:
            break;
        }
    }
    return sheet;
}

} // namespace Glazewerk
