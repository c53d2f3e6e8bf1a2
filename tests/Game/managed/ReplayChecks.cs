// A course played as a player plays it again and again, driven from inside its scene: every gate passed
// in turn (the ball leaving each), then, by scenario,
//   0: the next-shot wait started so that it runs out in the frame of the end delay: the results stay;
//   1: a shot that ends after the last section: no next shot is prepared and the results come;
//   2: a reversal handicap taken, a shot ended, the menu button pressed in the half second before the
//      next shot and the course restarted from the pause menu: the new run starts clean (no waiting ball
//      reaching into the old scene, steering back to normal after a new reversal runs out);
//   3: nothing more: the results come after the end delay;
//   4: no gates: play starts and the ball rolls into the first launcher, which aims (its frames are read);
//   5: a reversal handicap taken, its pickup switched off (as its section is) while it runs: steering
//      still comes back to normal when it runs out.
// The behaviour survives the restart; the copy the reloaded scene brings removes itself. KRELO_REPLAY_SCENARIO,
// when set, chooses the scenario in place of the field.
using KreloEngine;

public class ReplayChecks : MonoBehaviour
{
    public int scenario;
    // Points added before the gates, as knocked pins would (a score of 0 is never stored as a best).
    public int points = 1234;

    static ReplayChecks s_Running;
    GameCheck m_Check;
    int m_Step, m_Frame, m_StepFrame, m_Gate, m_Loads, m_ShotsBefore, m_ReversalFrames;
    bool m_Done;

    void Awake()
    {
        if (s_Running)
        {
            Destroy(gameObject);
            return;
        }
        s_Running = this;
        DontDestroyOnLoad(gameObject);
        // A bundle shared by several runs: each run's scenario from its environment.
        string chosen = System.Environment.GetEnvironmentVariable("KRELO_REPLAY_SCENARIO");
        if (!string.IsNullOrEmpty(chosen))
            scenario = int.Parse(chosen);
        m_Check = new GameCheck("replay");
    }

    void OnLevelWasLoaded(int level)
    {
        m_Loads++;
        Debug.Log("replay level loaded at frame " + Time.frameCount);
    }

    static Collider BallCollider() { return PlimboBall.instance.collider; }

    // The gate of a section: the relay whose object has the trigger.
    static TriggerRelay Gate(int section)
    {
        foreach (Object o in FindObjectsOfType(typeof(TriggerRelay)))
        {
            TriggerRelay relay = (TriggerRelay)o;
            if (relay.section == section && relay.collider)
                return relay;
        }
        return null;
    }

    // The ball stays where it is while its gates are passed: the sections the distance activator would
    // switch on as the camera came near are all switched on, and it is stopped.
    static void SwitchEverySectionOn()
    {
        DistanceActivator sections = (DistanceActivator)FindObjectOfType(typeof(DistanceActivator));
        if (sections == null)
            return;
        sections.enabled = false;
        foreach (GameObject section in sections.targets)
            section.SetActiveRecursively(true);
    }

    static void StartPlay() { GameMenu.instance.StartCoroutine_Auto(GameMenu.instance.Coroutine1()); }

    // A reversal handicap of its own, taken by the ball at once; the frames it reverses for.
    static int TakeReversal() { return TakeReversal(new GameObject("Replay Reversal")); }

    static int TakeReversal(GameObject holder)
    {
        PickupBadInvertControls pickup = (PickupBadInvertControls)holder.AddComponent(typeof(PickupBadInvertControls));
        holder.SendMessage("OnTriggerEnter", BallCollider());
        return (int)Mathf.Round(pickup.duration * 60.0f);
    }

    static void EndShot()
    {
        foreach (Object o in FindObjectsOfType(typeof(MessageTrigger)))
        {
            ((Component)o).SendMessage("OnTriggerEnter", BallCollider());
            return;
        }
    }

    // Frames since the current step began.
    int InStep() { return m_Frame - m_StepFrame; }

    void Next()
    {
        m_Step++;
        m_StepFrame = m_Frame;
    }

    void Finish()
    {
        if (m_Done)
            return;
        m_Done = true;
        m_Check.Done();
    }

    int EndDelayFrames() { return GameMenu.instance.endDelay * 60; }

    void Update()
    {
        if (s_Running != this || m_Done)
            return;
        m_Frame++;
        switch (scenario)
        {
        case 0: WaitRunsOutWithTheResults(); break;
        case 1: ShotOverAfterTheLastSection(); break;
        case 2: RestartDuringTheNextShotWait(); break;
        case 4: Aiming(); break;
        case 5: ReversalSwitchedOffWhileItRuns(); break;
        case 3:
            if (m_Step < 2)
                PassTheGates();
            else if (InStep() == EndDelayFrames() + 30)
            {
                ExpectResultsStay();
                Finish();
            }
            break;
        }
    }

    // Start play, then pass one gate a frame; true once the last gate is behind the ball.
    bool PassTheGates()
    {
        if (m_Step == 0)
        {
            if (m_Frame < 3)
                return false;
            SwitchEverySectionOn();
            StartPlay();
            PlayerData.AddScore(points);
            m_Gate = 0;
            Next();
            return false;
        }
        if (GameMenu.instance.state != GameMenu.kPlaying)
            return false;
        TriggerRelay gate = Gate(m_Gate);
        m_Check.True("gate " + m_Gate, gate != null, "no gate of that section");
        if (gate)
            gate.SendMessage("OnTriggerExit", BallCollider());
        if (++m_Gate < PlayerData.sectionCount)
            return false;
        Debug.Log("replay last gate passed at frame " + Time.frameCount);
        m_ShotsBefore = PlayerData.shotNumber;
        Next();
        return true;
    }

    void ExpectResultsStay()
    {
        m_Check.Equal("screen state", GameMenu.kResults, GameMenu.instance.state);
        m_Check.Equal("time scale", 0.0f, Time.timeScale);
        m_Check.Equal("shots prepared after the last section", m_ShotsBefore, PlayerData.shotNumber);
    }

    void WaitRunsOutWithTheResults()
    {
        if (m_Step < 2)
        {
            PassTheGates();
            return;
        }
        // The half-second wait before a next shot, ending in the frame the end delay ends.
        if (m_Step == 2 && InStep() == EndDelayFrames() - 30)
        {
            GameMenu.instance.StartCoroutine_Auto(GameMenu.instance.Coroutine4());
            Next();
        }
        else if (m_Step == 3 && InStep() == 120)
        {
            ExpectResultsStay();
            Finish();
        }
    }

    void ShotOverAfterTheLastSection()
    {
        if (m_Step < 2)
        {
            PassTheGates();
            return;
        }
        if (m_Step == 2 && InStep() == 30)
        {
            EndShot();
            Next();
        }
        else if (m_Step == 3 && InStep() == EndDelayFrames() + 30)
        {
            ExpectResultsStay();
            Finish();
        }
    }

    void Aiming()
    {
        if (m_Step == 0 && m_Frame >= 3)
        {
            StartPlay();
            Next();
        }
        else if (m_Step == 1)
        {
            foreach (Object o in FindObjectsOfType(typeof(Cannon)))
                if (((Cannon)o).aiming)
                {
                    Debug.Log("replay aiming at frame " + Time.frameCount);
                    Next();
                    return;
                }
            m_Check.True("aiming within 10 s", InStep() < 600, "no launcher aims");
            if (InStep() >= 600)
                Finish();
        }
        else if (m_Step == 2 && InStep() == 150)
        {
            m_Check.Equal("still aiming", GameMenu.kPlaying, GameMenu.instance.state);
            Finish();
        }
    }

    GameObject m_Handicap;

    // Steps 0 and 1: play starts, and once it plays a reversal is taken on a holder of its own.
    void StartThenTakeReversal()
    {
        if (m_Step == 0)
        {
            if (m_Frame < 3)
                return;
            StartPlay();
            Next();
        }
        else if (GameMenu.instance.state == GameMenu.kPlaying)
        {
            m_Handicap = new GameObject("Replay Reversal");
            m_ReversalFrames = TakeReversal(m_Handicap);
            Next();
        }
    }

    void ReversalSwitchedOffWhileItRuns()
    {
        switch (m_Step)
        {
        case 0:
        case 1: StartThenTakeReversal(); break;
        case 2:
            // A second in, the pickup's object is switched off
            if (InStep() < 60)
                return;
            m_Check.Equal("reversed", -1, PlimboBall.instance.steerSign);
            m_Handicap.SetActiveRecursively(false);
            Next();
            break;
        case 3:
            if (InStep() < m_ReversalFrames)
                return;
            m_Check.Equal("steering once the reversal has run out", 1, PlimboBall.instance.steerSign);
            Finish();
            break;
        }
    }

    void RestartDuringTheNextShotWait()
    {
        GameMenu menu = GameMenu.instance;
        switch (m_Step)
        {
        case 0:
        case 1:
            // 1. Play, a reversal taken.
            StartThenTakeReversal();
            break;
        case 2:
            // 2. The first section passed and its shot ended.
            m_Check.Equal("reversed", -1, PlimboBall.instance.steerSign);
            Gate(0).SendMessage("OnTriggerExit", BallCollider());
            EndShot();
            Next();
            break;
        case 3:
            // 3. The next shot prepared, its half-second wait running: the menu button, then restart.
            if (!PlayerData.ballWaiting || menu.state != GameMenu.kPlaying)
                return;
            menu.Pause();
            Next();
            break;
        case 4:
            Debug.Log("replay restart at frame " + Time.frameCount);
            menu.SendMessage("Restart");
            Next();
            break;
        case 5:
            // 4. The new run, untouched for a while: nothing of the old scene is reached.
            if (m_Loads == 0 || InStep() < 5)
                return;
            m_Check.Equal("ball waiting in the new run", false, PlayerData.ballWaiting);
            m_Check.Equal("screen of the new run", GameMenu.kWaitingForStart, menu.state);
            Next();
            break;
        case 6:
            if (InStep() < 60)
                return;
            StartPlay();
            Next();
            break;
        case 7:
            // 5. A reversal in the new run ends with steering back to normal.
            if (menu.state != GameMenu.kPlaying)
                return;
            m_ReversalFrames = TakeReversal();
            Next();
            break;
        case 8:
            if (InStep() < m_ReversalFrames + 30)
                return;
            m_Check.Equal("steering after the reversal", 1, PlimboBall.instance.steerSign);
            Finish();
            break;
        }
    }
}
