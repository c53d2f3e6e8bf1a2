// The gate of one course section: the ball entering it makes the section current; leaving it starts the
// section's tally (and after the last section the end of the course) and hands the run state the next
// shot's points. Knocked pins of the section report here and score.
using KreloEngine;

public class TriggerRelay : MonoBehaviour
{
    public Transform nextBallPoint;
    public Transform nextCameraPoint;
    public PlayerData playerData;
    public int section;
    public bool entered;
    public bool left;
    public bool pinScoring = true;

    public static int pinPoints = 10;

    // The run state registers itself in its Awake; a gate that woke first finds it when it needs it.
    void Awake() { playerData = PlayerData.instance; }

    PlayerData RunState()
    {
        if (!playerData)
            playerData = PlayerData.instance;
        return playerData;
    }

    void OnTriggerEnter(Collider other)
    {
        if (entered || !GameObjects.IsBall(other))
            return;
        PlayerData.currentSection = section;
        entered = true;
        pinScoring = true;
    }

    // The ball leaving the gate's volume.
    void OnTriggerExit(Collider other)
    {
        if (left || !GameObjects.IsBall(other))
            return;
        // 1. The section's tally.
        PlayerData run = RunState();
        run.StartCoroutine_Auto(run.Coroutine2(section));
        // 2. After the last section, the end of the course, and no next shot: a shot that ends later
        //    prepares none.
        bool last = section == PlayerData.sectionCount - 1;
        if (last && GameMenu.instance)
            GameMenu.instance.StartCoroutine_Auto(GameMenu.instance.Coroutine3());
        // 3. Where the next shot starts.
        if (last)
        {
            PlayerData.nextBallPoint = null;
            PlayerData.nextCameraPoint = null;
        }
        else if (nextBallPoint)
        {
            PlayerData.nextBallPoint = nextBallPoint;
            PlayerData.nextCameraPoint = nextCameraPoint;
        }
        left = true;
    }

    public void PinKnocked(int pin)
    {
        if (!pinScoring)
            return;
        RunState().MarkCollected(section, pin);
        PlayerData.AddScore(pinPoints);
    }
}
