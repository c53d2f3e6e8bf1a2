// Switches everything below its object on while the main camera is within a distance and off beyond it,
// checking every checkInterval seconds and switching only when the side changes; the animations of the
// objects switched follow them.
using System.Collections;
using KreloEngine;

public class ParentDistBase : MonoBehaviour
{
    public GameObject[] children;
    public bool watching = true;
    public float activeDistance = 100.0f;
    public float checkInterval = 1.0f;
    public float activeDistanceSq;
    public int state = -1;
    public Vector3 homePosition;
    public bool useHomePosition = true;

    void Start()
    {
        // 1. The squared limit.
        activeDistanceSq = activeDistance * activeDistance;
        // 2. The descendants.
        Component[] transforms = GetComponentsInChildren(typeof(Transform), true);
        children = new GameObject[transforms.Length - 1];
        int n = 0;
        foreach (Component t in transforms)
            if (t != transform)
                children[n++] = t.gameObject;
        // 3. The loop, from where the object is now.
        state = 0;
        homePosition = transform.position;
        StartCoroutine_Auto(DistanceLoop());
    }

    IEnumerator DistanceLoop()
    {
        // One wait serves every check while the interval stays (the engine reads its seconds at the yield).
        WaitForSeconds wait = null;
        float waitSeconds = 0.0f;
        while (watching)
        {
            // Without a main camera there is nothing to measure from.
            Camera view = Camera.main;
            Vector3 from = useHomePosition ? homePosition : transform.position;
            float d = view ? (view.transform.position - from).sqrMagnitude : 0.0f;
            if (view && !(d > activeDistanceSq))
            {
                if (!(state > 0))
                {
                    state = 1;
                    SetChildrenActive(true);
                }
            }
            else if (view && !(state < 0))
            {
                state = -1;
                SetChildrenActive(false);
            }
            if (wait == null || waitSeconds != checkInterval)
                wait = new WaitForSeconds(waitSeconds = checkInterval);
            yield return wait;
        }
    }

    // An animation is stopped before its object goes off and started after it comes on.
    public void SetChildrenActive(bool on)
    {
        foreach (GameObject child in children)
        {
            if (!child)
                continue;
            Animation animation = child.animation;
            if (!on && animation)
                animation.enabled = false;
            child.SetActiveRecursively(on);
            if (on && animation)
                animation.enabled = true;
        }
    }

    // Takes g and everything below it out of the switching.
    public void Release(GameObject g)
    {
        foreach (Component t in g.GetComponentsInChildren(typeof(Transform), true))
            Remove(t.gameObject);
    }

    public void Remove(GameObject g)
    {
        for (int i = 0; i < children.Length; i++)
            if (children[i] == g)
            {
                children[i] = null;
                return;
            }
    }
}
