// The player's text inputs read from fuzz input: preferences files and input scripts.

#include "tests/Shell/TextInputFuzzEntry.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefsStore.h"
#include "app-shell/InputScript.h"

#include <map>
#include <vector>
#include <string>

void FuzzTextInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return;
    std::string text(reinterpret_cast<char const*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0)
    {
        std::map<std::string, PlayerPrefsStore::Value> values;
        bool valid = PlayerPrefsStore::Parse(text, &values);
        // What was read writes back and reads again the same.
        std::map<std::string, PlayerPrefsStore::Value> again;
        if (!PlayerPrefsStore::Parse(PlayerPrefsStore::Serialize(values), &again) || again.size() != values.size())
            __builtin_trap();
        (void)valid;
    }
    else
    {
        InputScript script;
        std::string error;
        if (script.Parse(text, "fuzz", &error))
        {
            // Read frame by frame as a run does, the script gives its events as read whole.
            std::vector<ScriptedEvent> const all = script.GetEvents();
            std::vector<ScriptedEvent> delivered;
            for (size_t i = 0; i < all.size(); i++)
                if (i == 0 || all[i].frame != all[i - 1].frame)
                    for (ScriptedEvent const& event : script.EventsOfFrame(all[i].frame))
                        delivered.push_back(event);
            if (delivered.size() != all.size())
                __builtin_trap();
            for (size_t i = 0; i < all.size(); i++)
                if (delivered[i].frame != all[i].frame || delivered[i].kind != all[i].kind || delivered[i].x != all[i].x)
                    __builtin_trap();
        }
    }
}
