// The step that ground-following movers share: sit at a target plus an offset, optionally at a height
// above the ground under the target, optionally never more than a cap above that ground.
using KreloEngine;

public static class GroundFollow
{
    public static void Apply(Transform self, Transform target, Vector3 offset, float height, bool snapToGround,
                             bool limitHeight, float maxHeight)
    {
        self.position = target.position + offset;
        if (snapToGround)
            SetHeight(self, RaycastUtil.CastDown(target.position) + height);
        if (limitHeight)
        {
            float ground = RaycastUtil.CastDown(target.position) + height;
            if (self.position.y - ground > maxHeight)
                SetHeight(self, ground + maxHeight);
        }
    }

    public static void SetHeight(Transform self, float y)
    {
        Vector3 p = self.position;
        p.y = y;
        self.position = p;
    }
}
