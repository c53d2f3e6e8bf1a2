// A collectable group: the objects placed below it count as its members. This holds the member count
// that the spline placer raises; completing the group comes with the pickups.
using KreloEngine;

public class PickupC : MonoBehaviour
{
    public int memberCount;
}
