// A river: a kill zone whose water texture scrolls. The texture offset stays within one texture width, so
// the coordinates never grow without bound.
using KreloEngine;

public class River : MonoBehaviour
{
    public GameObject splashPrefab;
    public Mesh mesh;
    public Vector2[] baseUV;
    public float scrollU = 0.0f;
    public float scrollV = 0.5f;
    public float rearmDelay = 3.0f;
    public bool armed = true;
    // The scrolled coordinates, filled anew every frame (the mesh copies them in).
    Vector2[] scrolledUV;

    void Start()
    {
        // The object's own copy of its mesh; a river without one still kills, its water stands still.
        MeshFilter filter = (MeshFilter)GetComponent(typeof(MeshFilter));
        if (!filter)
            return;
        mesh = filter.mesh;
        if (mesh)
            baseUV = mesh.uv;
    }

    void Update()
    {
        if (!mesh || baseUV == null)
            return;
        float t = Time.time;
        float du = Mathf.Repeat(t * scrollU, 1.0f);
        float dv = Mathf.Repeat(t * scrollV, 1.0f);
        if (scrolledUV == null || scrolledUV.Length != baseUV.Length)
            scrolledUV = new Vector2[baseUV.Length];
        Vector2[] uv = scrolledUV;
        for (int i = 0; i < uv.Length; i++)
            uv[i] = new Vector2(baseUV[i].x - du, baseUV[i].y - dv);
        mesh.uv = uv;
    }

    void OnTriggerEnter(Collider other)
    {
        if (armed && GameObjects.IsBall(other))
            KillZone.Kill(this, splashPrefab, other, rearmDelay, delegate(bool on) { armed = on; });
    }
}
