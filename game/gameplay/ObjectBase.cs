// Base of the course's pickups and scripted objects. This holds the fields that the spline placer sets
// on the objects it spreads along a path; the distance switching and collecting come with the pickups.
using KreloEngine;

public class ObjectBase : MonoBehaviour
{
    public PickupC group;
    public bool watching = true;
}
