// Makes its game object follow a path laid out as the nodes below a root object, ordered by name: it
// turns the nodes into the timed keys of a SplineInterpolator on the same object and begins it. The
// spline placer samples the same path.
using System.Collections;
using System.Collections.Generic;
using KreloEngine;

public class SplineController : MonoBehaviour
{
    public GameObject nodeRoot;
    public SplineInterpolator interpolator;
    [System.NonSerialized] public List<Transform> nodeTransforms;
    public float travelTime = 10.0f;
    public eNodeRotation orientation = eNodeRotation.FROM_NODE;
    public eWrapMode endBehaviour = eWrapMode.ONCE;
    public bool startOnSetUp = true;
    public bool closedPath = true;
    public bool hideNodes = true;
    public bool previewPath;
    public bool following;

    static SplineController() { GameCulture.Use(); }

    // Set up in Awake, so that a placer on the same object finds the path prepared in its Start.
    void Awake()
    {
        interpolator = (SplineInterpolator)gameObject.AddComponent(typeof(SplineInterpolator));
        nodeTransforms = CollectNodes();
        if (hideNodes)
            HideNodes();
        if (startOnSetUp)
            Follow();
    }

    public List<Transform> CollectNodes()
    {
        List<Transform> result = new List<Transform>();
        if (nodeRoot == null)
            return result;
        ArrayList nodes = new ArrayList();
        Transform root = nodeRoot.transform;
        foreach (Component node in nodeRoot.GetComponentsInChildren(typeof(Transform)))
            if (node != root)
                nodes.Add(node);
        nodes.Sort(new NameComparer());
        foreach (object node in nodes)
            result.Add((Transform)node);
        return result;
    }

    public void FillInterpolator(SplineInterpolator interp, List<Transform> nodes)
    {
        interp.Clear();
        int n = nodes.Count;
        float step = closedPath ? travelTime / n : travelTime / (n - 1);
        Vector2 even = new Vector2(0.0f, 1.0f);
        for (int c = 0; c < n; c++)
        {
            Transform node = nodes[c];
            Vector3 p = node.position;
            Quaternion rotation;
            if (orientation == eNodeRotation.FROM_NODE)
                rotation = node.rotation;
            else if (orientation == eNodeRotation.ALONG_PATH)
            {
                if (c < n - 1)
                    rotation = Quaternion.LookRotation(nodes[c + 1].position - p, node.up);
                else if (closedPath)
                    rotation = Quaternion.LookRotation(nodes[0].position - p, node.up);
                else
                    rotation = node.rotation;
            }
            else
                continue;
            interp.AddKey(p, rotation, step * c, even);
        }
        if (closedPath)
            interp.CloseLoop(step * n);
    }

    public void HideNodes()
    {
        if (nodeRoot != null)
            nodeRoot.SetActiveRecursively(false);
    }

    public void Follow()
    {
        if (nodeTransforms == null || nodeTransforms.Count == 0)
            return;
        FillInterpolator(interpolator, nodeTransforms);
        interpolator.Begin(this, true, endBehaviour);
        following = true;
    }

    // The path's preview: 100 pieces of equal time from a throw-away interpolator, each the redder the
    // faster the object moves there.
    void OnDrawGizmos()
    {
        if (!previewPath)
            return;
        List<Transform> nodes = CollectNodes();
        if (nodes.Count < 2)
            return;
        SplineInterpolator temp = (SplineInterpolator)gameObject.AddComponent(typeof(SplineInterpolator));
        FillInterpolator(temp, nodes);
        temp.Begin(null, false, endBehaviour);
        Vector3 prev = nodes[0].position;
        for (int k = 1; k <= kPreviewPieces; k++)
        {
            Vector3 p = temp.PositionAtTime(k * travelTime / kPreviewPieces);
            Gizmos.color = new Color((p - prev).magnitude * 2.0f, 0.0f, 0.0f, 1.0f);
            Gizmos.DrawLine(prev, p);
            prev = p;
        }
        DestroyImmediate(temp);
    }

    const int kPreviewPieces = 100;

    public void ClearFollowing() { following = false; }

    public Vector3 PositionAt(float time) { return interpolator.PositionAtTime(time); }

    public void DestroyPath()
    {
        if (interpolator != null)
            Destroy(interpolator);
        if (gameObject != null)
            Destroy(gameObject);
    }

    void Main() { }
}
