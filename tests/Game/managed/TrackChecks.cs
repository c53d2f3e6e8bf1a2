// Added to a generated course under test: once the course has started with every section switched on
// (the distance activator stopped), every pin stands upright on the ground where the scene put it, every
// snapped marking stands on the ground and every draped spot lies on it, every collectable rests at its height above the ground, and a ray
// dropped over any triangle of any lane finds the ground layer: a ball falling there lands on it, within
// the course's bounds; the hover power-up's pad can carry the ball.
using System.Collections.Generic;
using KreloEngine;

public class TrackChecks : MonoBehaviour
{
    public Vector3[] pinPlaces;
    public int collectables;
    GameCheck check = new GameCheck("track");
    int m_Frame;

    const int kGroundMask = 1 << 10;
    const float kCollectableHeight = 0.5f;
    // The cosine of one degree.
    const float kUpright = 0.99985f;

    void Update()
    {
        m_Frame++;
        // Every section on: each starts, its pins stand themselves on the ground and its placers place; a
        // group's members switch on a frame later.
        if (m_Frame == 1)
        {
            DistanceActivator sections = (DistanceActivator)FindObjectOfType(typeof(DistanceActivator));
            check.True("sections", sections != null && sections.targets.Length == 10, "a distance activator over ten sections");
            if (sections != null)
            {
                sections.enabled = false;
                foreach (GameObject section in sections.targets)
                    section.SetActiveRecursively(true);
            }
        }
        if (m_Frame == 6)
        {
            Pins();
            Collectables();
            Markings();
            Lanes();
            HoverPad();
            check.Done();
        }
    }

    void Pins()
    {
        Object[] pins = FindObjectsOfType(typeof(PlimboPin));
        check.Equal("pins", pinPlaces.Length, pins.Length);
        foreach (Object o in pins)
        {
            PlimboPin pin = (PlimboPin)o;
            Transform t = pin.transform;
            int index = pin.section * 10 + pin.number;
            Vector3 place = pinPlaces[index];
            string name = "pin " + pin.section + "." + pin.number;
            check.Near(name + " on the ground", RaycastUtil.CastDown(t.position), t.position.y, 0.01f);
            check.Near(name + " in its place", new Vector3(place.x, 0, place.z), new Vector3(t.localPosition.x, 0, t.localPosition.z), 0.01f);
            check.True(name + " upright", t.up.y > kUpright, "up " + t.up);
        }
    }

    // The collectables on their own and the members of each group, which the group switches on only when
    // the camera comes near.
    void Collectables()
    {
        List<Transform> placed = new List<Transform>();
        foreach (Object o in FindObjectsOfType(typeof(PickupB)))
            if (((PickupB)o).group == null)
                placed.Add(((PickupB)o).transform);
        foreach (Object o in FindObjectsOfType(typeof(PickupC)))
            foreach (GameObject member in ((PickupC)o).children)
                placed.Add(member.transform);
        check.Equal("collectables", collectables, placed.Count);
        foreach (Transform t in placed)
            check.Near(t.name + " at " + t.position + " above the ground", RaycastUtil.CastDown(t.position) + kCollectableHeight, t.position.y, 0.02f);
    }

    // The foul lines keep their pivots on the ground; the ball spots, placed at their ball points, have
    // every vertex on the ground under it.
    void Markings()
    {
        Object[] lines = FindObjectsOfType(typeof(GroundSnap));
        check.Equal("foul lines", 10, lines.Length);
        foreach (Object o in lines)
        {
            Transform t = ((GroundSnap)o).transform;
            check.Near(t.name + " at " + t.position + " on the ground", RaycastUtil.CastDown(t.position), t.position.y, 0.01f);
        }
        Object[] spots = FindObjectsOfType(typeof(MeshDeformer));
        check.Equal("ball spots", 10, spots.Length);
        foreach (Object o in spots)
        {
            MeshDeformer spot = (MeshDeformer)o;
            Transform t = spot.transform;
            Vector3 under = spot.target.position;
            check.Near(t.name + " at its ball point", new Vector3(under.x, 0, under.z), new Vector3(t.position.x, 0, t.position.z), 0.01f);
            int off = 0;
            foreach (Vector3 v in ((MeshFilter)t.GetComponent(typeof(MeshFilter))).mesh.vertices)
            {
                Vector3 w = t.TransformPoint(v);
                if (Mathf.Abs(RaycastUtil.CastDown(w) - w.y) > 0.01f)
                    off++;
            }
            check.True(t.name + " draped", off == 0, off + " vertices off the ground");
        }
    }

    // The hover power-up's pad: a collider off the ground layer, on a built-in plane (10 m wide) scaled
    // narrower than the ball.
    void HoverPad()
    {
        PlimboBall ball = (PlimboBall)FindObjectOfType(typeof(PlimboBall));
        BallHoverParticle holder = ball && ball.hoverPrefab ? (BallHoverParticle)ball.hoverPrefab.GetComponent(typeof(BallHoverParticle)) : null;
        GameObject pad = holder ? holder.planePrefab : null;
        check.True("hover pad", pad && pad.GetComponent(typeof(BoxCollider)) && pad.layer != 10, pad ? pad.name : "none");
        if (pad)
        {
            Vector3 scale = pad.transform.localScale;
            check.True("hover pad narrower than the ball", Mathf.Max(scale.x, scale.z) * 10.0f < 1.0f, "scale " + scale);
        }
    }

    // A ray from above the middle of every lane triangle finds the ground there, on the surface the lane
    // shows (its collider's own mesh leaves out rows and columns, within 2 cm where a banked turn twists
    // the lane); the middle, and a ball flying high above it, lie within the course's bounds, and far
    // below it lies outside them.
    void Lanes()
    {
        CourseBounds bounds = (CourseBounds)FindObjectOfType(typeof(CourseBounds));
        check.True("course bounds", bounds != null, "none");
        int rays = 0, missed = 0, off = 0, outside = 0;
        foreach (Object o in FindObjectsOfType(typeof(MeshCollider)))
        {
            MeshCollider lane = (MeshCollider)o;
            if (lane.gameObject.layer != 10)
                continue;
            Mesh mesh = ((MeshFilter)lane.GetComponent(typeof(MeshFilter))).sharedMesh;
            Vector3[] v = mesh.vertices;
            int[] triangles = mesh.triangles;
            for (int i = 0; i < triangles.Length; i += 3)
            {
                Vector3 middle = lane.transform.TransformPoint((v[triangles[i]] + v[triangles[i + 1]] + v[triangles[i + 2]]) / 3.0f);
                RaycastHit hit;
                rays++;
                if (!Physics.Raycast(middle + Vector3.up * 3.0f, Vector3.down, out hit, 4.0f, kGroundMask))
                    missed++;
                else if (Mathf.Abs(hit.point.y - middle.y) > 0.02f)
                    off++;
                if (bounds != null && (!bounds.Inside(middle) || !bounds.Inside(middle + Vector3.up * 30.0f) ||
                                       bounds.Inside(middle + Vector3.down * 80.0f)))
                    outside++;
            }
        }
        check.True("lane rays", rays > 0 && missed == 0, missed + " of " + rays + " missed the ground");
        check.True("lane surface", off == 0, off + " of " + rays + " hit the ground off the lane's surface");
        check.True("lanes within the bounds", rays > 0 && outside == 0, outside + " of " + rays + " lane points misplaced");
    }
}
