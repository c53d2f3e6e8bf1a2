// The main menu's 3D course selector: one item per course on an object that turns about its y axis, 36
// degrees a course; the items move only up and down between their scene height (home), a ring height
// and a raised height, alone or in waves from item to item. The menu reads ready to ignore buttons
// while a wave runs.
using System.Collections;
using KreloEngine;

public class Carousel : MonoBehaviour
{
    public GameObject[] items;
    public Vector3[] homePositions;
    public Transform ringLevel;
    public Transform raisedLevel;
    public bool turning;
    public Quaternion targetRotation;
    public Quaternion fromRotation;
    public Quaternion baseRotation;
    public float turnSpeed = 2.0f;
    public bool ready;
    public Vector3 startPosition;

    public static int angleStep;

    static Carousel() { angleStep = 36; }

    void Start()
    {
        // 1. Where the carousel stands, at rest; 2. its rotation, which shows course 1; 3. every item
        // lowered to the ring, its scene position kept as home.
        startPosition = transform.position;
        ready = true;
        turning = false;
        targetRotation = fromRotation = baseRotation = transform.rotation;
        homePositions = new Vector3[items.Length];
        for (int i = 0; i < items.Length; i++)
        {
            homePositions[i] = items[i].transform.position;
            SetItemHeight(i, ringLevel.position.y);
        }
    }

    public static float WrapAngle(float angle)
    {
        if (angle < -360.0f)
            angle += 360.0f;
        if (angle > 360.0f)
            angle -= 360.0f;
        return angle;
    }

    static Quaternion WithYAngle(Quaternion rotation, float angle)
    {
        Vector3 euler = rotation.eulerAngles;
        euler.y = angle;
        rotation.eulerAngles = euler;
        return rotation;
    }

    public void SnapTo(int course)
    {
        float a = WrapAngle(fromRotation.eulerAngles.y + course * angleStep);
        transform.rotation = WithYAngle(transform.rotation, a);
        targetRotation = WithYAngle(targetRotation, a);
        fromRotation = WithYAngle(fromRotation, a);
    }

    public bool TurnTo(int course)
    {
        if (turning)
            return false;
        turning = true;
        targetRotation = WithYAngle(targetRotation, WrapAngle(baseRotation.eulerAngles.y + course * angleStep));
        StartCoroutine_Auto(Turn());
        return true;
    }

    public IEnumerator Turn()
    {
        float t = 0.0f;
        while (t < 1.0f)
        {
            transform.rotation = Quaternion.Slerp(fromRotation, targetRotation, t);
            t += Time.deltaTime * turnSpeed;
            yield return null;
        }
        fromRotation = targetRotation;
        transform.rotation = fromRotation;
        turning = false;
    }

    void SetItemHeight(int i, float height)
    {
        Transform item = items[i].transform;
        Vector3 p = item.position;
        p.y = height;
        item.position = p;
    }

    float ItemHeight(int i) { return items[i].transform.position.y; }

    // Moves item i from one height to another; the heights are read at every step, so a moving
    // reference is followed. growth multiplies the speed every frame.
    IEnumerator MoveItem(int i, int from, int to, float speed, float growth)
    {
        float t = 0.0f;
        while (t <= 1.0f)
        {
            SetItemHeight(i, Mathf.Lerp(Height(i, from), Height(i, to), t));
            speed *= growth;
            yield return null;
            t += Time.deltaTime * speed;
        }
        SetItemHeight(i, Height(i, to));
    }

    const int kHome = 0, kRing = 1, kRaised = 2;

    float Height(int i, int level)
    {
        if (level == kHome)
            return homePositions[i].y;
        return level == kRing ? ringLevel.position.y : raisedLevel.position.y;
    }

    public IEnumerator MoveItemToRing(int i) { return MoveItem(i, kHome, kRing, 0.6f, 1.02f); }
    public IEnumerator MoveItemHome(int i) { return MoveItem(i, kRing, kHome, 0.9f, 1.0f); }
    public IEnumerator MoveItemToRaised(int i) { return MoveItem(i, kHome, kRaised, 2.0f, 1.0f); }

    public IEnumerator BringAllHome(int first)
    {
        // 1. Not ready; the carousel back at its set-up rotation.
        ready = false;
        transform.rotation = baseRotation;
        targetRotation = fromRotation = baseRotation;
        // 2. One item after the other, from the first index on.
        int n = items.Length;
        int k = first;
        for (int m = 0; m < n; m++)
        {
            StartCoroutine_Auto(MoveItemHome(k));
            k = k + 1 == n ? 0 : k + 1;
            yield return new WaitForSeconds(0.06f);
        }
        // 3. Ready once the last item started is home.
        int last = k == 0 ? n - 1 : k - 1;
        while (ItemHeight(last) != homePositions[last].y)
            yield return null;
        ready = true;
    }

    public IEnumerator SendOthersToRing(int keep)
    {
        // 1. Not ready.
        ready = false;
        // 2. Every other item, downwards from keep - 1, each after a wait (keep takes its wait too).
        int n = items.Length;
        int k = keep;
        for (int m = 0; m < n; m++)
        {
            if (k != keep)
                StartCoroutine_Auto(MoveItemToRing(k));
            k = k - 1 < 0 ? n - 1 : k - 1;
            yield return new WaitForSeconds(0.06f);
        }
        // 3. Ready once the first item started is at the ring. With no other item nothing moves, and
        // waiting for the kept one (which stays home) would never end.
        int watched = k == 0 ? n - 1 : k - 1;
        if (n > 1)
            while (ItemHeight(watched) != ringLevel.position.y)
                yield return null;
        ready = true;
    }

    public IEnumerator MoveToRaised()
    {
        float t = 0.0f;
        while (t <= 1.0f)
        {
            SetOwnHeight(Mathf.Lerp(startPosition.y, raisedLevel.position.y, t));
            yield return null;
            t += Time.deltaTime * 2.0f;
        }
    }

    public IEnumerator MoveToStart()
    {
        float t = 0.0f;
        while (t <= 1.0f)
        {
            SetOwnHeight(Mathf.Lerp(raisedLevel.position.y, startPosition.y, t));
            yield return null;
            t += Time.deltaTime * 2.0f;
        }
        transform.position = startPosition;
    }

    void SetOwnHeight(float height)
    {
        Vector3 p = transform.position;
        p.y = height;
        transform.position = p;
    }
}
