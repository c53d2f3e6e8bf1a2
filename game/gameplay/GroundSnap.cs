// Keeps its object's pivot on the ground every frame.
using KreloEngine;

public class GroundSnap : MonoBehaviour
{
    void Update() { GroundFollow.SetHeight(transform, RaycastUtil.CastDown(transform.position)); }
}
