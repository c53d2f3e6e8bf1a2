// Program blocks: adding subprograms, choosing one by keywords, shadows and channels.

#include "External/glazewerk/Library/Program.h"

namespace Glazewerk
{

// Keeps the subprograms of one program block sorted into vertex, fragment and combined lists, and
// picks the one that best fits the enabled keywords. AddSubProgram fills the lists, GetSubProgram
// chooses through ChooseBest and remembers the result for the keyword set it was chosen under, and
// the collecting methods report vertex channels and shadow support. The cache starts out empty, so
// the first request always searches.
Program::Program() : m_CachedKeywords(0), m_SupportedTypes(0), m_AllTypes(0), m_ShadowFlags(0)
{
    m_Cached[0] = m_Cached[1] = m_Cached[2] = nullptr;
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    GpuProgram* gpu = subProgram->GetGpuProgram();
    int mask = gpu ? gpu->GetShaderTypesMask() : 0;
    if (gpu != nullptr && gpu->IsSupported() && mask >= 1 && mask <= 3)
    {
        SubPrograms& list = mask == kShaderVertex ? m_Vertex : mask == kShaderFragment ? m_Fragment : m_Combined;
        list.emplace_back(subProgram);
        m_SupportedTypes |= mask;
        m_AllTypes |= mask;
        return;
    }
    // The program takes ownership in either case. A rejected subprogram still leaves its type in
    // m_AllTypes, so that mask can hold bits m_SupportedTypes lacks.
    m_AllTypes |= mask;
    delete subProgram; // releases its GPU program
}

SubProgram* Program::ChooseBest(const SubPrograms& first, const SubPrograms& second) const
{
    SubProgram* best = nullptr;
    // Starting at -1 lets a subprogram with no enabled keyword win, so null comes back only when
    // both lists are empty.
    int bestScore = -1;
    const SubPrograms* lists[2] = {&first, &second};
    for (const SubPrograms* list : lists)
        for (const std::unique_ptr<SubProgram>& sub : *list)
        {
            int score = 0;
            for (int k : sub->GetKeywords())
                if (keywords::IsEnabled(k))
                    ++score;
            // The strict comparison leaves ties to the earlier entry, and the first list goes
            // before the second. With only A enabled, {A} and {A, B} both score 1.
            if (score > bestScore)
            {
                best = sub.get();
                bestScore = score;
            }
        }
    return best;
}

SubProgram* Program::GetSubProgram(int type)
{
    if (type != kShaderVertex && type != kShaderFragment)
        return nullptr;
    keywords::KeywordSet current = keywords::GetCurrentKeywords();
    if (m_Cached[type] != nullptr && current == m_CachedKeywords)
        return m_Cached[type];
    SubProgram* best = ChooseBest(m_Combined, type == kShaderVertex ? m_Vertex : m_Fragment);
    m_CachedKeywords = current;
    // The entries share one stored keyword set, so an entry left from another type could be taken
    // for a choice made under the new set.
    m_Cached[0] = m_Cached[1] = m_Cached[2] = nullptr;
    m_Cached[type] = best;
    return best;
}

void Program::ComputeSupportsShadows()
{
    m_ShadowFlags = 0;
    int native = keywords::Create("SHADOWS_NATIVE");
    int screen = keywords::Create("SHADOWS_SCREEN");
    int cube = keywords::Create("SHADOWS_CUBE");
    const SubPrograms* lists[2] = {&m_Combined, &m_Fragment};
    for (const SubPrograms* list : lists)
        for (const std::unique_ptr<SubProgram>& sub : *list)
        {
            if (sub->HasKeyword(native))
                m_ShadowFlags |= kShadowNative;
            if (sub->HasKeyword(screen))
                m_ShadowFlags |= kShadowScreen;
            if (sub->HasKeyword(cube))
                m_ShadowFlags |= kShadowCube;
        }
    // Screen shadows count only together with native ones: screen and cube without native leave
    // just cube.
    if (!(m_ShadowFlags & kShadowNative))
        m_ShadowFlags &= ~kShadowScreen;
}

void Program::CollectChannelsAndShadows(ChannelAssigns& assigns)
{
    ComputeSupportsShadows();
    const SubPrograms* lists[2] = {&m_Combined, &m_Vertex};
    for (const SubPrograms* list : lists)
        for (const std::unique_ptr<SubProgram>& sub : *list)
            assigns.MergeWith(sub->GetBindings());
}

void Program::CollectFragmentChannels(ChannelAssigns& assigns) const
{
    // Vertex or combined subprograms bring bindings of their own, so the fragment ones are asked
    // only when neither exists.
    if (!m_Combined.empty() || !m_Vertex.empty())
        return;
    for (const std::unique_ptr<SubProgram>& sub : m_Fragment)
        sub->CollectFragmentChannels(assigns);
}

} // namespace Glazewerk
