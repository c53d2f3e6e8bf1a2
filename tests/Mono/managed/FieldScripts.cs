// Scripts whose fields the script-field tests store and read back.
using System;
using KreloEngine;

[Serializable]
public class InnerData
{
    public int x = 5;
    public string y = "inner";
    public InnerData() { }
}

// Not marked serializable: never stored.
public class PlainData
{
    public int z;
}

public enum Mode { A, B, C }
public enum SmallMode : byte { X, Y }

public class FieldProbe : MonoBehaviour
{
    public bool flag;
    public int count = 7;
    public float speed = 1.5f;
    public double precise = 0.25;
    public string label = "start";
    public Vector3 offset;
    public Vector4 v4;
    public Color tint;
    public LayerMask mask;
    public Mode mode;
    public SmallMode small;
    public Transform target;
    public FieldProbe other;
    public int[] numbers;
    public string[] words;
    public Transform[] targets;
    public InnerData inner;
    public PlainData plain;
    public long big;
    private int hidden = 3;
    protected int family = 4;
    public static int shared = 9;
    public readonly int fixedValue = 2;
    [NonSerialized] public int notStored = 1;

    public void SetValues(Transform t, FieldProbe o)
    {
        flag = true; count = -42; speed = 3.25f; precise = 1.0 / 3.0; label = "héllo";
        offset = new Vector3(1, 2, 3); v4.x = 4; v4.y = 5; v4.z = 6; v4.w = 7; tint = new Color(); tint.r = 0.5f; tint.a = 1;
        mask.m_Mask = 0x81; mode = Mode.C; small = SmallMode.Y; target = t; other = o;
        numbers = new int[] { 1, 2, 3 }; words = new string[] { "a", null, "ccc" }; targets = new Transform[] { t, null };
        inner = new InnerData(); inner.x = 11; inner.y = "deep"; big = 99; hidden = 30;
    }

    static string Join(Array values)
    {
        if (values == null) return "null";
        string[] parts = new string[values.Length];
        for (int i = 0; i < values.Length; ++i)
        {
            object v = values.GetValue(i);
            parts[i] = v == null ? "null" : v is KreloEngine.Object ? ((KreloEngine.Object)v).name : v.ToString();
        }
        return "[" + string.Join(",", parts) + "]";
    }

    public string Describe()
    {
        return flag + " " + count + " " + speed + " " + precise.ToString("R") + " " + label + " " +
               offset.x + "," + offset.y + "," + offset.z + " " + v4.x + "," + v4.y + "," + v4.z + "," + v4.w + " " +
               tint.r + "," + tint.a + " " + mask.m_Mask + " " + mode + " " + small + " " +
               (target == null ? "null" : target.name) + " " + (other == null ? "null" : other.name) + " " +
               Join(numbers) + " " + Join(words) + " " + Join(targets) + " " +
               (inner == null ? "null" : inner.x + ":" + inner.y) + " " + (plain == null ? "null" : "plain") + " " + big + " " + hidden;
    }
}

[SerializePrivateVariables]
public class PrivateProbe : MonoBehaviour
{
    private int secret = 1;
    public void SetSecret(int value) { secret = value; }
    public string Describe() { return secret.ToString(); }
}

// An older shape of FieldProbe's data: fewer fields, v4 with three components, speed as a double.
public class OlderFieldShape : MonoBehaviour
{
    public double speed = 6.5;
    public Vector3 v4 = new Vector3(8, 9, 10);
    public string label = "old";
    public int removed = 5;
}

// Plain numbers for the byte-swapped reader.
public class SwapProbe : MonoBehaviour
{
    public int a = 0x01020304;
    public float b = 2.5f;
    public double c = -0.125;
    public bool d = true;
    public byte e = 0xAB;
    public void Clear() { a = 0; b = 0; c = 0; d = false; e = 0; }
    public string Describe() { return a + " " + b + " " + c + " " + d + " " + e; }
}

// Logs its stored fields when it starts (the player's process tests read them from its output).
public class FieldReporter : FieldProbe
{
    void Start() { Debug.Log("fields: " + Describe()); }
}

// An embedded class holding a reference and an array of embedded classes of its own.
[Serializable]
public class Slot
{
    public int x = 1;
    public Transform target;
    public InnerData[] inner;
}

// Arrays of embedded classes.
public class SlotsProbe : MonoBehaviour
{
    public InnerData[] items;
    public Slot[] slots;

    public void Fill(Transform t)
    {
        items = new InnerData[] { new InnerData(), null, new InnerData() };
        items[0].x = 10; items[0].y = "ten"; items[2].x = 30;
        slots = new Slot[] { new Slot() };
        slots[0].x = 2; slots[0].target = t; slots[0].inner = new InnerData[] { new InnerData() };
        slots[0].inner[0].y = "nested";
    }

    public string Describe()
    {
        string text = items == null ? "null" : "";
        if (items != null)
            foreach (InnerData item in items)
                text += item == null ? "null;" : item.x + ":" + item.y + ";";
        text += " ";
        if (slots == null)
            return text + "null";
        foreach (Slot slot in slots)
        {
            text += slot == null ? "null;" : slot.x + "/" + (slot.target == null ? "null" : slot.target.name) + "/";
            if (slot != null && slot.inner != null)
                foreach (InnerData item in slot.inner)
                    text += item.x + ":" + item.y + ",";
            text += ";";
        }
        return text;
    }
}

// Two arrays of its own class: the stored description doubles at every level of nesting.
[Serializable]
public class Twig
{
    public int leaf = 1;
    public Twig[] left;
    public Twig[] right;
}

// Two classes that each hold two of the other: every level doubles the objects a transfer makes.
[Serializable]
public class Tick
{
    public Tock first;
    public Tock second;
}

[Serializable]
public class Tock
{
    public Tick first;
    public Tick second;
}

public class TwigProbe : MonoBehaviour
{
    public int kept = 5;
    public Twig twig;
    public void Change() { kept = 6; }
    public string Describe() { return kept + " " + (twig == null ? "null" : "twig"); }
}

public class TickProbe : MonoBehaviour
{
    public int kept = 5;
    public Tick tick;
    public void Change() { kept = 6; }
    public string Describe() { return kept + " " + (tick == null ? "null" : "tick"); }
}
