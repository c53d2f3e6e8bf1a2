// Spreads copies of a level object evenly in time along the path of the SplineController on its own game
// object when it starts, optionally standing them on the ground and gathering them into a collectable
// group, then removes the path object.
using KreloEngine;

public class SplinePlacer : MonoBehaviour
{
    public ObjectBase prefab;
    public PickupC groupPrefab;
    public int count = 5;
    public bool snapToGround = true;
    public float groundOffset = 0.5f;

    void Start()
    {
        SplineController controller = (SplineController)GetComponent(typeof(SplineController));
        // A count of 0 or less places nothing; the path object goes all the same.
        if (count > 0)
            Place(controller);
        if (controller != null)
            controller.DestroyPath();
    }

    void Place(SplineController controller)
    {
        float step = controller.travelTime / count;
        PickupC group = null;
        if (groupPrefab != null)
            group = (PickupC)Instantiate(groupPrefab);
        for (int i = 0; i < count; i++)
        {
            Vector3 p = controller.PositionAt(i * step);
            ObjectBase placed = (ObjectBase)Instantiate(prefab, p, Quaternion.identity);
            if (snapToGround)
            {
                Vector3 at = placed.transform.position;
                at.y = RaycastUtil.CastDown(at) + groundOffset;
                placed.transform.position = at;
            }
            if (group == null)
                continue;
            if (i == 0)
                group.transform.position = placed.transform.position;
            placed.transform.parent = group.transform;
            placed.group = group;
            placed.watching = false;
            group.memberCount++;
        }
    }

    void Main() { }
}
