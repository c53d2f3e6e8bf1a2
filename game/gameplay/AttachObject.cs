// Wraps its object, once, in a new parent that switches it on and off by camera distance.
using KreloEngine;

public class AttachObject : MonoBehaviour
{
    public string parentName = GameTexts.AttachedParentName;
    public float activeDistance = 100.0f;
    public float checkInterval = 1.0f;

    void Update()
    {
        // 1. The new parent, 2. its distance switch, 3. placed here with this object below it.
        GameObject holder = new GameObject(parentName);
        ParentDistBase dist = (ParentDistBase)holder.AddComponent(typeof(ParentDistBase).Name);
        dist.activeDistance = activeDistance;
        dist.checkInterval = checkInterval;
        holder.transform.position = transform.position;
        transform.parent = holder.transform;
        // 4. Done.
        Destroy(this);
    }
}
