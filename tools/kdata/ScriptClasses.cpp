// The script host's classes (MonoManager, MonoScript, MonoBehaviour) for the tool. Kept apart from
// EngineClasses.cpp so that only programs that call LinkScriptClasses link the script host in.

#include "tools/kdata/Kdata.h"

void ForceInclude_MonoManager();
void ForceInclude_MonoScript();
void ForceInclude_MonoBehaviour();

namespace kdata
{
void LinkScriptClasses()
{
    ForceInclude_MonoManager();
    ForceInclude_MonoScript();
    ForceInclude_MonoBehaviour();
}
} // namespace kdata
