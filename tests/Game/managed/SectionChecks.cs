// Added to a generated course under test: every frame of a play, at most one section object is on (the
// distance activator's), the first from the start; each section comes on once, in order; and once the
// next shot has waited five frames for its touch (time stands still; the activator chooses on every third
// frame), that shot's section is the one on.
using KreloEngine;

public class SectionChecks : MonoBehaviour
{
    public int frames = 1500;
    GameCheck check = new GameCheck("sections");
    DistanceActivator m_Sections;
    int m_Frame, m_Waiting, m_Crowded, m_WrongWhileWaiting, m_Last = -1, m_OutOfOrder, m_Switches, m_Waits;

    void Start()
    {
        m_Sections = (DistanceActivator)FindObjectOfType(typeof(DistanceActivator));
        check.True("a distance activator", m_Sections != null && m_Sections.targets.Length == 10, "over ten sections");
    }

    // After the frame's updates, the distance activator's among them.
    void LateUpdate()
    {
        m_Frame++;
        if (m_Sections == null)
            return;
        int on = 0, which = -1;
        for (int i = 0; i < m_Sections.targets.Length; i++)
            if (m_Sections.targets[i].active)
            {
                on++;
                which = i;
            }
        if (on > 1)
            m_Crowded++;
        if (on == 1 && which != m_Last)
        {
            Debug.Log("section " + which + " on at frame " + m_Frame);
            if (which != m_Last + 1)
                m_OutOfOrder++;
            m_Last = which;
            m_Switches++;
        }
        m_Waiting = PlayerData.ballWaiting ? m_Waiting + 1 : 0;
        if (m_Waiting == 5)
        {
            m_Waits++;
            if (which != PlayerData.shotNumber)
            {
                m_WrongWhileWaiting++;
                Debug.Log("shot " + (PlayerData.shotNumber + 1) + " waits with section " + which + " on at frame " + m_Frame);
            }
        }
        if (m_Frame == frames)
        {
            check.Equal("frames with more than one section on", 0, m_Crowded);
            check.Equal("sections out of order", 0, m_OutOfOrder);
            check.True("sections switched on", m_Switches >= 3, m_Switches + " sections");
            check.True("next shots waited", m_Waits >= 2, m_Waits + " waits");
            check.Equal("waits with another section on", 0, m_WrongWhileWaiting);
            check.Done();
        }
    }
}
