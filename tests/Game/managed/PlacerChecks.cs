// The spline placer: four objects around a closed path gathered into a group, a count of 0 that places
// nothing, and the path objects gone a frame later.
using KreloEngine;

public class PlacerChecks : MonoBehaviour
{
    GameCheck check = new GameCheck("placer");
    SplineController m_Grouped, m_Empty;
    Vector3[] m_Expected = new Vector3[4];
    PickupC m_GroupTemplate;
    ObjectBase m_Template;
    int m_Frame;

    SplineController NewPath(string name, GameObject root, ObjectBase prefab, PickupC group, int count)
    {
        GameObject holder = new GameObject(name);
        SplineController controller = (SplineController)holder.AddComponent(typeof(SplineController));
        controller.nodeRoot = root;
        controller.hideNodes = false;
        controller.nodeTransforms = controller.CollectNodes();
        controller.Follow();
        SplinePlacer placer = (SplinePlacer)holder.AddComponent(typeof(SplinePlacer));
        placer.prefab = prefab;
        placer.groupPrefab = group;
        placer.count = count;
        placer.snapToGround = false;
        return controller;
    }

    void Start()
    {
        GameObject root = new GameObject("path");
        Vector3[] corners = { new Vector3(0, 1, 0), new Vector3(8, 1, 0), new Vector3(8, 1, 8), new Vector3(0, 1, 8) };
        for (int k = 0; k < corners.Length; k++)
        {
            GameObject node = new GameObject("Node" + k);
            node.transform.parent = root.transform;
            node.transform.position = corners[k];
        }
        m_Template = (ObjectBase)new GameObject("coin").AddComponent(typeof(ObjectBase));
        m_GroupTemplate = (PickupC)new GameObject("coins").AddComponent(typeof(PickupC));
        m_Grouped = NewPath("grouped path", root, m_Template, m_GroupTemplate, 4);
        for (int i = 0; i < 4; i++)
            m_Expected[i] = m_Grouped.PositionAt(2.5f * i);
        check.Near("path times are the corners", corners[1], m_Expected[1], 1e-4f);
        m_Empty = NewPath("empty path", root, m_Template, null, 0);
    }

    void Update()
    {
        if (++m_Frame != 3)
            return;
        check.True("grouped path removed", m_Grouped == null, "still there");
        check.True("empty path removed", m_Empty == null, "still there");
        Object[] groups = FindObjectsOfType(typeof(PickupC));
        PickupC group = null;
        foreach (Object found in groups)
            if (found != m_GroupTemplate)
                group = (PickupC)found;
        check.True("one group made", groups.Length == 2 && group != null, groups.Length + " groups");
        Object[] placed = FindObjectsOfType(typeof(ObjectBase));
        check.Equal("objects placed (and the template)", 5, placed.Length);
        if (group != null)
        {
            check.Equal("members", 4, group.memberCount);
            check.Equal("children", 4, group.transform.childCount);
            check.Near("group at the first object", m_Expected[0], group.transform.position, 1e-4f);
            int matched = 0;
            foreach (Object found in placed)
            {
                ObjectBase o = (ObjectBase)found;
                if (o == m_Template)
                    continue;
                check.True("in the group", o.group == group && !o.watching && o.transform.parent == group.transform, o.name);
                for (int i = 0; i < 4; i++)
                    if ((o.transform.position - m_Expected[i]).magnitude < 1e-3f)
                        matched++;
            }
            check.Equal("at the path times", 4, matched);
        }
        check.Done();
    }
}
