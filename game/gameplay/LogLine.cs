// A log line put together in a buffer kept for it: its pieces and numbers are appended in place, so the
// line costs the one string it ends as, not one for each number and each joining.
public sealed class LogLine
{
    char[] m_Chars = new char[128];
    int m_Length;

    public LogLine Start()
    {
        m_Length = 0;
        return this;
    }

    public LogLine Add(string text)
    {
        Reserve(text.Length);
        text.CopyTo(0, m_Chars, m_Length, text.Length);
        m_Length += text.Length;
        return this;
    }

    // In decimal as int.ToString writes it; a negative one through it (its sign is the culture's).
    public LogLine Add(int value)
    {
        if (value < 0)
            return Add(value.ToString());
        int digits = 1;
        for (int rest = value / 10; rest != 0; rest /= 10)
            digits++;
        Reserve(digits);
        for (int i = m_Length + digits - 1; i >= m_Length; i--, value /= 10)
            m_Chars[i] = (char)('0' + value % 10);
        m_Length += digits;
        return this;
    }

    public override string ToString() { return new string(m_Chars, 0, m_Length); }

    void Reserve(int more)
    {
        if (m_Length + more <= m_Chars.Length)
            return;
        char[] larger = new char[System.Math.Max(m_Chars.Length * 2, m_Length + more)];
        System.Array.Copy(m_Chars, larger, m_Length);
        m_Chars = larger;
    }
}
