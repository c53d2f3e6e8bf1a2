// The state of one run through a course: score and shown score, time credit, the current section, the
// knocked pins, the strike streaks, the held power-up and the course objects' counters, in statics that
// the ball, the gates, the pickups and the menu read and write. The behaviour sets the run up, counts
// the shown score up, prepares each next shot and tallies each section the ball has passed.
using System.Collections;
using KreloEngine;

public class PlayerData : MonoBehaviour
{
    public GameObject launcherPrefab;
    public GameObject[] launchers;
    public SavedTransform[] savedLaunchers;
    public GameObject strikePicturePrefab;
    public GameObject strikePicture;
    public GameObject streakPicturePrefab;
    public GameObject streakPicture;
    public float settleTime = 3.5f;

    public static PlayerData instance;
    public static int score;
    public static int shownScore;
    public static float timeCredit;
    public static float creditPerPoint = 0.005f;
    public static int countUpRate = 200;
    public static int currentSection;
    public static int sectionCount = 10;
    public static int pinsPerSection = 10;
    public static bool[] pinDown;
    public static int[] sectionResults;
    public static int strikeStreak;
    public static int bonusStreak;
    public static int setClearBonus = 500;
    public static int streakBonus = 100;
    public static int pickupMode;
    public static float[] pickupParams;
    public static MonoBehaviour pickupImage;
    public static LevelResults results;
    public static bool shotOver;
    public static Component nextBallPoint;
    public static Component nextCameraPoint;
    public static int shotNumber;
    public static bool ballWaiting;
    // A launcher has fired the ball in this shot; no launcher catches it again until the next shot.
    public static bool shotFired;
    public static int collectablesPlaced;
    public static int collectablesTaken;
    public static int groupsCompleted;
    public static int raccoonHits;
    public static int explosionsUsed;
    public static bool[] eventFlags = new bool[10];
    public static int pictureDepth;
    // The section last recorded, for the score display.
    public static int lastRecordedSection = -1;

    const float kTallyStep = 0.25f;

    void Awake()
    {
        // The run state of this course, before any gate or pin looks for it.
        instance = this;
        // 1. The course's result table.
        results = (LevelResults)gameObject.GetComponent(typeof(LevelResults).Name);
        // 2. Its score or time table.
        GameManager settings = GameManager.GetInstance();
        int n = settings.PlayedCourse();
        results.Init(settings.playMode == 1 ? n + 100 : n);
        // 3. The counters, and what the previous scene left in the statics.
        ResetRun();
        ForgetPreviousScene();
        // 4. The tables.
        pinDown = new bool[sectionCount * pinsPerSection];
        sectionResults = new int[sectionCount];
        pickupParams = new float[5];
        // 5. The strike and streak pictures, when the course has them (copies of inactive templates).
        strikePicture = ActiveCopy(strikePicturePrefab);
        streakPicture = ActiveCopy(streakPicturePrefab);
    }

    void Start()
    {
        if (!instance)
            instance = this;
        savedLaunchers = new SavedTransform[launchers.Length];
        for (int i = 0; i < launchers.Length; i++)
        {
            savedLaunchers[i] = new SavedTransform();
            savedLaunchers[i].Save(launchers[i], LauncherOf(launchers[i]));
        }
    }

    static GameObject ActiveCopy(GameObject template)
    {
        if (!template)
            return null;
        GameObject copy = (GameObject)Instantiate(template);
        copy.SetActiveRecursively(true);
        return copy;
    }

    static Cannon LauncherOf(GameObject set) { return (Cannon)set.GetComponentInChildren(typeof(Cannon)); }

    // ------------------------------------------------------------------------------------------- statics

    public static void AddScore(int points)
    {
        score += points;
        timeCredit += points * creditPerPoint;
    }

    public static int GetScore() { return score; }
    public static void SetScore(int value) { score = value; }
    public static float GetTimeCredit() { return timeCredit; }
    public static void SetTimeCredit(float value) { timeCredit = value; }

    public static void ResetRun()
    {
        pictureDepth = shownScore = score = currentSection = 0;
        timeCredit = 0.0f;
        pickupMode = shotNumber = collectablesTaken = collectablesPlaced = raccoonHits = groupsCompleted = explosionsUsed = bonusStreak = 0;
        for (int i = 0; i < eventFlags.Length; i++)
            eventFlags[i] = false;
    }

    // Statics that outlive a level load and would reach into the previous scene or carry its state into
    // this run: its next-shot points and waiting ball (a pause before the next shot, then a load), a
    // shot-over it raised, a shot it fired, its pickup picture, the reversals whose end the load cut short, and the slot
    // cycle of the distance checks (a restart plays as the first run). The strike streak carries over.
    public static void ForgetPreviousScene()
    {
        shotOver = ballWaiting = shotFired = false;
        nextBallPoint = nextCameraPoint = null;
        pickupImage = null;
        lastRecordedSection = -1;
        PickupBadInvertControls.activeCount = 0;
        ObjectBase.staggerCounter = 0;
    }

    public static void SetPickupMode(int mode, float[] parameters)
    {
        pickupMode = mode;
        if (mode == 2)
        {
            pickupParams[0] = parameters[0];
            pickupParams[1] = parameters[1];
        }
        else if (mode == 3)
            pickupParams[0] = parameters[0];
    }

    static void HidePicture(MonoBehaviour picture)
    {
        if (picture)
            picture.SendMessage(GameTexts.MessageHidePicture, null, SendMessageOptions.DontRequireReceiver);
    }

    public static void ShowPickupImage()
    {
        pickupMode = 0;
        HidePicture(pickupImage);
    }

    public static void SetPickupImage(MonoBehaviour picture)
    {
        HidePicture(pickupImage);
        pickupImage = picture;
    }

    public static bool IsCollected(int section, int pin)
    {
        int i = section * sectionCount + pin;
        return pinDown[i < 0 ? pinDown.Length + i : i];
    }

    public static bool EverySetHit()
    {
        for (int s = 0; s < sectionCount; s++)
        {
            bool hit = false;
            for (int p = 0; p < pinsPerSection && !hit; p++)
                hit = IsCollected(s, p);
            if (!hit)
                return false;
        }
        return true;
    }

    public static void SubmitResult(string player, int value, int table) { results.Insert(value); }
    public static void MarkEvent(int n) { eventFlags[n] = true; }
    public static void RequestShotOver() { shotOver = true; }
    public static bool IsPaused() { return Time.timeScale == 0.0f; }

    // ------------------------------------------------------------------------------------------ instance

    public void MarkCollected(int section, int pin)
    {
        pinDown[section * sectionCount + pin] = true;
        Debug.Log(pinLine.Start().Add("pin down: section ").Add(section).Add(" pin ").Add(pin).Add(", score ").Add(score + TriggerRelay.pinPoints).ToString());
    }

    public bool IsSectionCleared(int section)
    {
        for (int p = 0; p < pinsPerSection; p++)
            if (!pinDown[section * sectionCount + p])
                return false;
        return true;
    }

    public void RecordSection(int section)
    {
        sectionResults[section] = strikeStreak;
        lastRecordedSection = section;
        if (ScreenTextureEffect.instance)
            ScreenTextureEffect.instance.pendingSection = section;
        bonusStreak = strikeStreak > 0 ? bonusStreak + 1 : 0;
        if (IsStreakBonus())
            AddScore(streakBonus);
    }

    public bool IsStreakBonus() { return bonusStreak > 0 && bonusStreak % 3 == 0; }
    public void AddStrike() { strikeStreak++; }
    public void ClearStreak() { strikeStreak = 0; }
    public void AddCollectableTaken() { collectablesTaken++; }

    // The shown score counts up towards the score.
    void Update()
    {
        if (shownScore < score)
        {
            shownScore = (int)(shownScore + countUpRate * Time.deltaTime);
            if (shownScore > score)
                shownScore = score;
        }
    }

    void LateUpdate()
    {
        if (shotOver)
        {
            // 1. The next shot, 2. the raccoon on the ball lets go, 3. fresh launcher sets, 4. done.
            if (nextBallPoint)
                StartCoroutine_Auto(Coroutine1());
            RaccoonFly carrier = PlimboBall.instance ? PlimboBall.instance.carrier : null;
            if (carrier)
                carrier.StartCoroutine_Auto(carrier.Coroutine1());
            for (int i = 0; i < launchers.Length; i++)
            {
                GameObject fresh = (GameObject)Instantiate(launcherPrefab);
                // The template is kept inactive in the scene: its copy plays.
                fresh.SetActiveRecursively(true);
                savedLaunchers[i].Restore(fresh, LauncherOf(fresh));
                GameObject old = launchers[i];
                launchers[i] = fresh;
                Destroy(old);
            }
            shotOver = false;
        }
        else if (ballWaiting && nextBallPoint)
        {
            // The waiting ball rests on the ground at the next shot's point.
            Transform ball = PlimboBall.instance.transform;
            Vector3 p = nextBallPoint.transform.position;
            ball.position = p;
            float radius = ((SphereCollider)PlimboBall.instance.rigidbody.collider).radius;
            ball.position = new Vector3(p.x, RaycastUtil.CastDown(p) + radius, p.z);
        }
    }

    // The next-shot preparation.
    public IEnumerator Coroutine1()
    {
        // 1. The ball still at the next point, the camera at its point, the ball shown without controls.
        ballWaiting = true;
        PlimboBall ball = PlimboBall.instance;
        Rigidbody body = ball.rigidbody;
        body.isKinematic = false;
        body.velocity = Vector3.zero;
        body.angularVelocity = Vector3.zero;
        body.transform.position = nextBallPoint.transform.position;
        SmoothFollow.instance.transform.position = nextCameraPoint.transform.position;
        shotNumber++;
        shotFired = false;
        ball.SetHidden(false, Vector3.zero);
        ball.controlsOn = false;
        Debug.Log("shot " + (shotNumber + 1) + " prepared, score " + score);
        yield return null;
        // 2. The camera holds and the menu waits for a touch.
        SmoothFollow.instance.hold = true;
        ball.StopAllSounds();
        Camera.main.SendMessage(GameTexts.MessageNextShot, null, SendMessageOptions.DontRequireReceiver);
        if (GameMenu.instance)
            GameMenu.instance.StartCoroutine_Auto(GameMenu.instance.Coroutine4());
        yield return null;
    }

    // The tally of section s: cleared when all its pins are down within the settle time.
    public IEnumerator Coroutine2(int s)
    {
        bool cleared = false;
        float deadline = Time.time + settleTime;
        while (Time.time < deadline && !cleared)
        {
            yield return new WaitForSeconds(kTallyStep);
            cleared = instance.IsSectionCleared(s);
        }
        currentSection = s + 1;
        if (cleared)
        {
            strikeStreak++;
            AddScore(setClearBonus);
        }
        else
            strikeStreak = 0;
        RecordSection(s);
        Debug.Log("section " + s + (cleared ? " cleared" : " not cleared") + ", streak " + strikeStreak + ", score " + score);
        if (cleared)
        {
            GameObject picture = IsStreakBonus() ? streakPicture : strikePicture;
            if (picture)
                picture.SendMessage(GameTexts.MessageShowPicture, null, SendMessageOptions.DontRequireReceiver);
        }
    }

    // The pin-down line's buffer.
    static readonly LogLine pinLine = new LogLine();
}
