// Pins, gates and the section switch: angle folding and the fall test, a pin counted once for its gate,
// a gate that woke before the course's run state, and the choice of the active section.
using System.Collections;
using KreloEngine;

public class GateChecks : MonoBehaviour
{
    const int kGroundLayer = 10;
    GameCheck check = new GameCheck("gates");

    void Start()
    {
        PlayerPrefs.DeleteAll();
        // Folding: local Euler angles lie in [0, 360).
        float[] angles = { 350, 10, 180, 190, 540, -370, -200, 0 };
        float[] folded = { -10, 10, 180, -170, 180, -10, 160, 0 };
        for (int i = 0; i < angles.Length; i++)
            check.Equal("fold " + angles[i], folded[i], PlimboPin.Wrap180(angles[i]));
        // Leaning past 45 degrees about x or z; the upright axis does not count.
        Vector3[] poses = { new Vector3(45, 0, 0), new Vector3(45.01f, 0, 0), new Vector3(0, 0, 314.99f), new Vector3(0, 0, 315),
                            new Vector3(0, 170, 0), new Vector3(350, 0, 0), new Vector3(0, 90, 46) };
        bool[] fallen = { false, true, true, false, false, false, true };
        for (int i = 0; i < poses.Length; i++)
            check.Equal("fallen at " + poses[i], fallen[i], PlimboPin.IsFallen(poses[i]));

        Choices();
        StartCoroutine_Auto(Run());
    }

    // Two targets at squared camera distances d0 and d1 with sections s0 and s1.
    void Choices()
    {
        float[,] cases = { { 100, 150, 0, 1, 1 }, { 100, 250, 0, 1, 0 }, { 100, 100, 2, 2, 0 }, { 150, 100, 1, 0, 0 }, { 150, 100, 0, 1, 1 } };
        DistanceActivator activator = (DistanceActivator)new GameObject("Sections").AddComponent(typeof(DistanceActivator).Name);
        activator.targets = new GameObject[2];
        activator.relays = new TriggerRelay[2];
        activator.targetPositions = new Vector3[2];
        for (int i = 0; i < 2; i++)
        {
            activator.targets[i] = new GameObject("Target " + i);
            activator.relays[i] = (TriggerRelay)activator.targets[i].AddComponent(typeof(TriggerRelay).Name);
        }
        for (int c = 0; c < cases.GetLength(0); c++)
        {
            for (int i = 0; i < 2; i++)
            {
                activator.targetPositions[i] = new Vector3(Mathf.Sqrt(cases[c, i]), 0, 0);
                activator.relays[i].section = (int)cases[c, 2 + i];
            }
            check.Equal("choice " + c, (int)cases[c, 4], activator.Choose(Vector3.zero));
        }
        Destroy(activator.gameObject);
    }

    IEnumerator Run()
    {
        // The run state of a course left behind, gone at the next frame.
        PlayerData old = PlayFixture.RunState();
        Destroy(old.gameObject);
        yield return null;

        // This course: its gate starts before its run state.
        PlayFixture.Block(new Vector3(0, -0.5f, 0), new Vector3(30, 1, 30), kGroundLayer);
        TriggerRelay gate = PlayFixture.Gate(4, 10, new Vector3(0, 3, 5));
        PlimboPin loose = PlayFixture.Pin(0, new Vector3(-5, 3, 5));
        yield return null;
        PlayerData run = PlayFixture.RunState();
        PlayFixture.MainCamera(new Vector3(0, 3, -10), Quaternion.identity);
        PlimboBall ball = PlayFixture.Ball(new Vector3(0, 0.5f, -5));
        yield return null;
        yield return null;

        PlimboPin[] pins = new PlimboPin[10];
        for (int i = 0; i < 10; i++)
            pins[i] = (PlimboPin)gate.transform.GetChild(i).GetComponent(typeof(PlimboPin));
        check.Equal("a pin knows its gate", gate, pins[3].gate);
        check.Equal("a pin copies its section", 4, pins[3].section);
        check.Near("a pin stands on the ground", 0.0f, pins[3].transform.position.y, 1e-3f);
        check.Equal("a pin without a gate stays unregistered", false, loose.registered);

        // A pin leaning over after a hit counts once for its gate, however many watches run.
        int before = PlayerData.score;
        pins[3].transform.rotation = Quaternion.Euler(60, 0, 0);
        pins[3].StartCoroutine_Auto(pins[3].Coroutine1());
        pins[3].StartCoroutine_Auto(pins[3].Coroutine1());
        // A leaning pin that was not hit is never tested.
        pins[5].transform.rotation = Quaternion.Euler(0, 0, 80);
        yield return null;
        yield return null;
        check.Equal("one pin pays once", TriggerRelay.pinPoints, PlayerData.score - before);
        check.Equal("the pin is in the table", true, PlayerData.IsCollected(4, 3));
        check.Equal("an unhit pin is not counted", false, PlayerData.IsCollected(4, 5));

        // The ball through the gate: the section becomes current, and its tally runs on this course's
        // run state once the ball has left.
        gate.SendMessage("OnTriggerEnter", ball.collider);
        check.Equal("the section is current", 4, PlayerData.currentSection);
        for (int p = 0; p < 10; p++)
            run.MarkCollected(4, p);
        gate.SendMessage("OnTriggerExit", ball.collider);
        before = PlayerData.score;
        yield return new WaitForSeconds(0.5f);
        check.Equal("the tally ran", 5, PlayerData.currentSection);
        check.Equal("the clear paid", PlayerData.setClearBonus, PlayerData.score - before);
        check.Done();
    }
}
