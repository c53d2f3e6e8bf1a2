// The step that ground-following movers share: sit at a target plus an offset, optionally at a height
// above the ground under the target (or a ground height given), optionally never more than a cap above
// that ground.
using KreloEngine;

public static class GroundFollow
{
    public static void Apply(Transform self, Transform target, Vector3 offset, float height, bool snapToGround,
                             bool limitHeight, float maxHeight)
    {
        float ground = snapToGround || limitHeight ? RaycastUtil.CastDown(target.position) : 0.0f;
        ApplyOver(ground, self, target, offset, height, snapToGround, limitHeight, maxHeight);
    }

    public static void ApplyOver(float ground, Transform self, Transform target, Vector3 offset, float height,
                                 bool snapToGround, bool limitHeight, float maxHeight)
    {
        self.position = target.position + offset;
        if (snapToGround)
            SetHeight(self, ground + height);
        if (limitHeight && self.position.y - (ground + height) > maxHeight)
            SetHeight(self, ground + height + maxHeight);
    }

    public static void SetHeight(Transform self, float y)
    {
        Vector3 p = self.position;
        p.y = y;
        self.position = p;
    }
}
