// Loads the bundle's further levels in turn, again and again: kept across loads, it waits
// framesPerLevel frames in each level and then asks for the next one (levels 1 to levelCount - 1).
// After each load it logs "cycler loaded N: level L native B managed M objects O gui G": the bytes the
// native heap holds (-1 where the allocator can't tell), the managed heap's bytes after a full
// collection, the live engine objects and the managed GUI's per-script tables; after the last of
// loads, "cycler done N".
using System;
using System.Collections;
using System.Reflection;
using System.Runtime.InteropServices;
using KreloEngine;

public class LevelCycler : MonoBehaviour
{
    public int framesPerLevel = 3;
    public int loads = 10;

    int m_Loaded, m_Frames;

    // The sanitizers' allocator counts its live bytes; glibc's answers through mallinfo2.
    [DllImport("__Internal")] static extern UIntPtr __sanitizer_get_current_allocated_bytes();
    [StructLayout(LayoutKind.Sequential)]
    struct MallInfo2
    {
        public UIntPtr arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
    }
    [DllImport("libc.so.6")] static extern MallInfo2 mallinfo2();

    static long NativeBytes()
    {
        try
        {
            return (long)__sanitizer_get_current_allocated_bytes();
        }
        catch (Exception)
        {
        }
        try
        {
            MallInfo2 info = mallinfo2();
            return (long)info.uordblks + (long)info.hblkhd;
        }
        catch (Exception)
        {
            return -1;
        }
    }

    // The entries of the managed GUI's per-script tables (control lists and layouts).
    static int GuiTableEntries()
    {
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Static;
        int count = 0;
        foreach (Type type in new Type[] { typeof(GUIUtility), typeof(GUILayoutUtility) })
            foreach (string name in new string[] { "s_IDLists", "s_StoredLayouts" })
            {
                FieldInfo field = type.GetField(name, flags);
                if (field != null)
                    count += ((ICollection)field.GetValue(null)).Count;
            }
        return count;
    }

    void Start()
    {
        DontDestroyOnLoad(gameObject);
    }

    void OnLevelWasLoaded(int level)
    {
        m_Loaded++;
        m_Frames = 0;
        long managed = GC.GetTotalMemory(true);
        Debug.Log("cycler loaded " + m_Loaded + ": level " + level + " native " + NativeBytes() + " managed " + managed + " objects " +
                  FindObjectsOfType(typeof(KreloEngine.Object)).Length + " gui " + GuiTableEntries());
        if (m_Loaded == loads)
            Debug.Log("cycler done " + m_Loaded);
    }

    void Update()
    {
        if (m_Loaded >= loads || ++m_Frames < framesPerLevel)
            return;
        int further = Application.levelCount - 1;
        Application.LoadLevel(1 + m_Loaded % further);
    }
}
