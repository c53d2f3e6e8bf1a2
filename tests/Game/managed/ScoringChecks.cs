// The run state's arithmetic: points and time credit, the shown score counting up, section tallies with
// clears and streak bonuses, the pin table, the held power-up's parameters.
using System.Collections;
using KreloEngine;

public class ScoringChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("scoring");
    PlayerData m_Run;
    int m_Frame;
    int m_CountUpFrames = -1;

    void Start()
    {
        PlayerPrefs.DeleteAll();
        PlayerData.strikeStreak = 2;
        m_Run = PlayFixture.RunState();
        check.Equal("the run state registers when it wakes", m_Run, PlayerData.instance);
        check.Equal("a run keeps the strike streak", 2, PlayerData.strikeStreak);
        check.Equal("pin table", 100, PlayerData.pinDown.Length);

        PlayerData.AddScore(120);
        check.Equal("points", 120, PlayerData.score);
        check.Near("time credit", 0.6f, PlayerData.timeCredit, 1e-6f);

        // Held power-ups: modes 2 and 3 copy their parameters, the others leave them.
        PlayerData.SetPickupMode(2, new float[] { 2.5f, 1.5f, 0 });
        PlayerData.SetPickupMode(1, new float[0]);
        check.Equal("mode replaced", 1, PlayerData.pickupMode);
        check.Equal("parameters kept 0", 2.5f, PlayerData.pickupParams[0]);
        check.Equal("parameters kept 1", 1.5f, PlayerData.pickupParams[1]);
        PlayerData.SetPickupMode(3, new float[] { 4, 0 });
        check.Equal("hover copies one", 4.0f, PlayerData.pickupParams[0]);
        check.Equal("hover leaves the second", 1.5f, PlayerData.pickupParams[1]);
        bool failed = false;
        try { PlayerData.SetPickupMode(2, new float[1]); }
        catch (System.IndexOutOfRangeException) { failed = true; }
        check.True("a short list fails", failed, "no index error");
        check.Equal("the mode is stored first", 2, PlayerData.pickupMode);

        // Every section needs a knocked pin.
        for (int s = 0; s < 10; s++)
            m_Run.MarkCollected(s, s == 9 ? 0 : 9);
        check.Equal("every section hit", true, PlayerData.EverySetHit());
        PlayerData.pinDown[90] = false;
        check.Equal("one section missed", false, PlayerData.EverySetHit());
        check.Equal("negative index counts from the end", true, PlayerData.IsCollected(0, -11));
        PlayerData.pinDown = new bool[100];
        StartCoroutine_Auto(Tallies());
    }

    // Sections 0, 1, 2 cleared, 3 missed, 4 cleared: 500, 500, 600, 0, 500, and the recorded streaks.
    IEnumerator Tallies()
    {
        int[] pinsDown = { 10, 10, 10, 9, 10 };
        int[] paid = { 500, 500, 600, 0, 500 };
        int[] recorded = { 3, 4, 5, 0, 1 };
        for (int s = 0; s < pinsDown.Length; s++)
        {
            for (int p = 0; p < pinsDown[s]; p++)
                m_Run.MarkCollected(s, p);
            int before = PlayerData.score;
            float started = Time.time;
            yield return StartCoroutine_Auto(m_Run.Coroutine2(s));
            check.Equal("section " + s + " pays", paid[s], PlayerData.score - before);
            check.Equal("section " + s + " records", recorded[s], PlayerData.sectionResults[s]);
            check.Equal("section " + s + " is passed", s + 1, PlayerData.currentSection);
            // A cleared section is seen at the first test; a missed one waits out the settle time.
            float took = Time.time - started;
            if (pinsDown[s] == 10)
                check.True("section " + s + " seen at once", took > 0.24f && took < 0.3f, "took " + took);
            else
                check.True("section " + s + " waits", took >= 3.5f && took < 3.8f, "took " + took);
        }
        check.Equal("the bonus streak restarted", 1, PlayerData.bonusStreak);

        // The shown score counts up at 200 a second: 3 a frame at 60 frames a second.
        PlayerData.score = 120;
        PlayerData.shownScore = 0;
        m_CountUpFrames = 0;
    }

    void LateUpdate()
    {
        m_Frame++;
        if (m_CountUpFrames < 0)
            return;
        m_CountUpFrames++;
        // The count starts with the next frame's update.
        if (m_CountUpFrames == 2)
            check.Equal("shown after one frame", 3, PlayerData.shownScore);
        if (m_CountUpFrames == 40)
            check.Equal("shown after 39 frames", 117, PlayerData.shownScore);
        if (m_CountUpFrames == 41)
            check.Equal("shown after 40 frames", 120, PlayerData.shownScore);
        if (m_CountUpFrames == 46)
        {
            check.Equal("shown stays at the score", 120, PlayerData.shownScore);
            check.Done();
            m_CountUpFrames = -1000000;
        }
    }
}
