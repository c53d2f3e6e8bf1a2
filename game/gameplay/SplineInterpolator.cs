// Moves its game object along a path of timed keys: Catmull-Rom positions, squad rotations and an eased
// parameter inside each segment, once or repeating. Keys 0 and count - 1 are outer control keys that
// shape the first and last segments; PrepareKeys makes them when the path begins.
using System;
using System.Collections.Generic;
using KreloEngine;

public class SplineInterpolator : MonoBehaviour
{
    public const int DUPLICATE_ENDS = 0;
    public const int CLOSED_LOOP = 1;
    public const int CALLER_KEYS = 2;

    public enum State { Unset, Collecting, SinglePass, Repeating, Finished }

    [System.NonSerialized] public List<SplineNode> keys;
    public State state = State.Unset;
    public SplineController owner;
    public int endKeys;
    public bool rotate;
    public float elapsed;
    public int segment = 1;

    void Awake() { Clear(); }

    public void Clear()
    {
        keys = new List<SplineNode>();
        state = State.Collecting;
        segment = 1;
        elapsed = 0.0f;
        rotate = false;
        endKeys = DUPLICATE_ENDS;
    }

    public void AddKey(Vector3 position, Quaternion rotation, float time, Vector2 easeInOut)
    {
        if (state != State.Collecting)
            throw new InvalidOperationException(GameTexts.SplineAddNotCollecting);
        keys.Add(new SplineNode(position, rotation, time, easeInOut));
    }

    public void UseExplicitEnds()
    {
        if (state != State.Collecting)
            throw new InvalidOperationException(GameTexts.SplineEndsNotCollecting);
        endKeys = CALLER_KEYS;
    }

    // Closes the path back to its first key, reached at joinTime, with outer control keys that give the
    // joint one tangent on both sides.
    public void CloseLoop(float joinTime)
    {
        if (state != State.Collecting)
            throw new InvalidOperationException(GameTexts.SplineEndsNotCollecting);
        endKeys = CLOSED_LOOP;
        SplineNode closing = new SplineNode(keys[0]);
        closing.time = joinTime;
        keys.Add(closing);
        int n = keys.Count;
        Vector3 a = keys[1].position - keys[0].position;
        Vector3 b = keys[n - 2].position - keys[n - 1].position;
        SplineNode front = new SplineNode(keys[0]);
        front.position = keys[0].position + b.normalized * a.magnitude;
        SplineNode back = new SplineNode(keys[n - 1]);
        back.position = keys[0].position + a.normalized * b.magnitude;
        keys.Insert(0, front);
        keys.Add(back);
    }

    public void Begin(SplineController controller, bool rotation, eWrapMode mode)
    {
        if (state != State.Collecting)
            throw new InvalidOperationException(GameTexts.SplineBeginNotCollecting);
        state = mode == eWrapMode.ONCE ? State.SinglePass : State.Repeating;
        rotate = rotation;
        owner = controller;
        PrepareKeys();
    }

    void PrepareKeys()
    {
        if (keys.Count < 2)
            throw new InvalidOperationException(GameTexts.SplineTooFewKeys);
        // Consecutive rotations in one hemisphere, so that squad takes the short way.
        if (rotate)
            for (int c = 1; c < keys.Count; c++)
            {
                Quaternion q = keys[c].rotation;
                if (Quaternion.Dot(q, keys[c - 1].rotation) < 0.0f)
                    keys[c].rotation = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            }
        if (endKeys == DUPLICATE_ENDS)
        {
            keys.Insert(0, keys[0]);
            keys.Add(keys[keys.Count - 1]);
        }
        else if (endKeys == CALLER_KEYS && keys.Count < 4)
            throw new InvalidOperationException(GameTexts.SplineTooFewKeys);
    }

    // The parameter of a segment at a time: its share of the segment's span, eased. A span of no length
    // counts as passed.
    float SegmentParameter(int i, float time)
    {
        SplineNode a = keys[i], b = keys[i + 1];
        float span = b.time - a.time;
        float t = span > 0.0f ? (time - a.time) / span : 1.0f;
        return SplineMath.SineEase(t, a.easeInOut.x, a.easeInOut.y);
    }

    void Update()
    {
        if (state == State.Collecting || state == State.Finished || state == State.Unset || keys.Count < 4)
            return;
        elapsed += Time.deltaTime;
        if (elapsed >= keys[segment + 1].time)
        {
            if (segment < keys.Count - 3)
                segment++;
            else if (state != State.Repeating)
            {
                state = State.Finished;
                SplineNode last = keys[keys.Count - 2];
                transform.position = last.position;
                if (rotate)
                    transform.rotation = last.rotation;
                if (owner != null)
                    owner.following = false;
            }
            else
            {
                segment = 1;
                elapsed = 0.0f;
            }
        }
        if (state == State.Finished)
            return;
        // A frame that carries elapsed past the next segment's end stops at that end.
        float t = Mathf.Clamp01(SegmentParameter(segment, elapsed));
        transform.position = PositionAt(segment, t);
        if (rotate)
            transform.rotation = RotationAt(segment, t);
    }

    public Vector3 PositionAt(int i, float t)
    {
        Vector3 p0 = keys[i - 1].position, p1 = keys[i].position, p2 = keys[i + 1].position, p3 = keys[i + 2].position;
        Vector3 m1 = 0.5f * (p2 - p0), m2 = 0.5f * (p3 - p1);
        float t2 = t * t, t3 = t2 * t;
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * p1 + (-2.0f * t3 + 3.0f * t2) * p2 + (t3 - 2.0f * t2 + t) * m1 + (t3 - t2) * m2;
    }

    public Quaternion RotationAt(int i, float t)
    {
        Quaternion q0 = keys[i - 1].rotation, q1 = keys[i].rotation, q2 = keys[i + 1].rotation, q3 = keys[i + 2].rotation;
        Quaternion a = SplineMath.SquadControl(q0, q1, q2), b = SplineMath.SquadControl(q1, q2, q3);
        return SplineMath.Squad(t, q1, q2, a, b);
    }

    public Vector3 PositionAtTime(float time)
    {
        int count = keys.Count;
        if (count < 4)
            throw new InvalidOperationException(GameTexts.SplineTooFewKeys);
        if (time >= keys[count - 2].time)
            return keys[count - 2].position;
        int c = 1;
        while (c < count - 2 && keys[c].time <= time)
            c++;
        int i = c - 1;
        // Before the first key's time the first segment starts.
        if (i < 1)
            i = 1;
        return PositionAt(i, SegmentParameter(i, time));
    }

    void Main() { }
}
