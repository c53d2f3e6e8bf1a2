// Places its object at a target plus an offset, on the ground, and drapes its own mesh instance onto the
// ground once when it starts.
using KreloEngine;

public class MeshDeformer : MonoBehaviour
{
    public Transform target;
    public Vector3 offset;

    void Start()
    {
        transform.position = target.position + offset;
        GroundFollow.SetHeight(transform, RaycastUtil.CastDown(target.position) + offset.y);
        Drape(transform, 0.0f);
    }

    // Moves every vertex of the object's mesh to the ground height under it (taken at local height 0) plus
    // a height, in the object's space; x and z stay.
    public static void Drape(Transform self, float height)
    {
        MeshFilter filter = (MeshFilter)self.GetComponent(typeof(MeshFilter));
        Mesh mesh = filter.mesh;
        Vector3[] v = mesh.vertices;
        for (int i = 0; i < v.Length; i++)
        {
            v[i].y = 0.0f;
            Vector3 w = self.TransformPoint(v[i]);
            float h = RaycastUtil.CastDown(w) + height;
            v[i].y = 0.0f + (h - self.position.y);
        }
        mesh.vertices = v;
    }
}
