// The ground query and its followers over a test course built here: a flat slab with its top at y = 2,
// a slope at 30 degrees, and a block off the ground layer that rays pass through.
using KreloEngine;

public class GroundChecks : MonoBehaviour
{
    const int kCube = 3;
    const int kGroundLayer = 10;
    GameCheck check = new GameCheck("ground");
    GroundMover m_Snapped, m_Capped, m_Raised;
    HoverPlane m_Hover;
    Transform m_Low, m_High;
    MeshFilter m_Draped;
    int m_Frame;

    static GameObject Block(Vector3 position, Vector3 scale, Quaternion rotation, int layer)
    {
        GameObject block = GameObject.CreatePrimitive(kCube);
        block.transform.position = position;
        block.transform.localScale = scale;
        block.transform.rotation = rotation;
        block.layer = layer;
        return block;
    }

    static T Follower<T>() where T : Component { return (T)new GameObject(typeof(T).Name).AddComponent(typeof(T)); }

    void Start()
    {
        Block(new Vector3(0, 1.5f, 0), new Vector3(20, 1, 20), Quaternion.identity, kGroundLayer);
        // The slope's top face rises by tan 30 per unit of x and passes y = 0 at x = 40.
        Block(new Vector3(40, -0.5f / (float)System.Math.Cos(System.Math.PI / 6), 0), new Vector3(20, 1, 20), Quaternion.Euler(0, 0, 30), kGroundLayer);
        Block(new Vector3(0, 4, 0), new Vector3(1, 1, 1), Quaternion.identity, 0);

        m_Low = new GameObject("low target").transform;
        m_Low.position = new Vector3(1, 12, 1);
        m_High = new GameObject("high target").transform;
        m_High.position = new Vector3(1, 32, 1);
        m_Snapped = Follower<GroundMover>();
        m_Snapped.target = m_Low;
        m_Snapped.offset = new Vector3(0, 1.5f, 0);
        m_Capped = Follower<GroundMover>();
        m_Capped.target = m_High;
        m_Capped.offset = new Vector3(0, 1.5f, 0);
        m_Capped.snapToGround = false;
        m_Capped.limitHeight = true;
        m_Raised = Follower<GroundMover>();
        m_Raised.target = m_Low;
        m_Raised.offset = new Vector3(0, 1.5f, 0);
        m_Raised.snapToGround = false;
        m_Raised.limitHeight = true;
        m_Hover = Follower<HoverPlane>();
        m_Hover.target = m_Low;
        m_Hover.offset = new Vector3(0, 2, 0);
        m_Hover.riseIn = true;

        // A quad at height 5 over the slab (top 2), draped 0.1 above it: every local y is 2.1 - 5.
        GameObject quad = new GameObject("draped quad");
        quad.transform.position = new Vector3(2, 5, 2);
        m_Draped = (MeshFilter)quad.AddComponent(typeof(MeshFilter));
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(-1, 0, -1), new Vector3(1, 0, -1), new Vector3(1, 0, 1), new Vector3(-1, 0, 1) };
        mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
        m_Draped.sharedMesh = mesh;
        ((MeshDeformer2)quad.AddComponent(typeof(MeshDeformer2))).offset = new Vector3(0, 0.1f, 0);
    }

    void Heights()
    {
        float tan30 = (float)System.Math.Tan(System.Math.PI / 6);
        // Point, ground height under it.
        Vector3[] points = { new Vector3(0, 2, 0), new Vector3(3, 1.95f, -2), new Vector3(0, 50, 0), new Vector3(0, 1.85f, 0),
                             new Vector3(100, 5, 0), new Vector3(40, 20, 0), new Vector3(44, 20, 3), new Vector3(36, 20, 0) };
        float[] heights = { 2, 2, 2, 0, 0, 0, 4 * tan30, -4 * tan30 };
        // Rays against boxes are exact to about 0.2 mm in single precision.
        for (int i = 0; i < points.Length; i++)
            check.Near("ground under " + points[i], heights[i], RaycastUtil.CastDown(points[i]), 1e-3f);
    }

    void Update()
    {
        m_Frame++;
        if (m_Frame == 2)
        {
            Heights();
            check.Equal("hover starts at the ground", 0.0f, m_Hover.height);
        }
        if (m_Frame == 31)
            check.Near("hover half way", 1.0f, m_Hover.height, 0.05f);
        if (m_Frame == 3)
        {
            check.Near("snapped mover", new Vector3(1, 3.5f, 1), m_Snapped.transform.position, 1e-4f);
            check.Near("capped mover under the cap", new Vector3(1, 13.5f, 1), m_Raised.transform.position, 1e-4f);
            check.Near("capped mover pulled down", new Vector3(1, 23.5f, 1), m_Capped.transform.position, 1e-4f);
            foreach (Vector3 v in m_Draped.mesh.vertices)
                check.Near("draped vertex " + v, -2.9f, v.y, 1e-4f);
        }
        if (m_Frame == 70)
        {
            check.Equal("hover at its height", 2.0f, m_Hover.height);
            check.Near("hover plane rides at its height", 4.0f, m_Hover.transform.position.y, 1e-4f);
            check.Done();
        }
    }
}
